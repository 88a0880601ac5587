// The whole window layer in one include, as the calling code expects it.
#pragma once

#include "winapi/wintypes.h"
#include "winapi/winbase.h"
#include "winapi/kernel.h"
#include "winapi/module.h"
#include "winapi/process.h"
#include "winapi/registry.h"
#include "winapi/sharedmem.h"
#include "winapi/winuser.h"
#include "winapi/menu.h"
#include "winapi/gdi.h"
#include "winapi/Resource.h"
#include "winapi/Canvas.h"
