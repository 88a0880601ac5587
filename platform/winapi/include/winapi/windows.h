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
// Drawing is its own library; its declarations join when it is linked.
#if __has_include("winapi/gdi.h")
#include "winapi/gdi.h"
#endif
