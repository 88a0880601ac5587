// A plug-in's record for the debug tool: a DEBUG_MSG_INFO sent to the tool's
// window by WM_COPYDATA, its texts turned into code page 936.
#pragma once

#include <string>

#include "winapi/wintypes.h"

// Nothing is sent when `wnd` is not a window.
void SendDebugRecord(HWND wnd, int level, int code, const std::string& text, const std::string& detail);
