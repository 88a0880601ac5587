// The whole window layer in one include, as the calling code expects it.
#pragma once

#include "winapi/wintypes.h"
#include "winapi/winbase.h"
#include "winapi/winuser.h"
