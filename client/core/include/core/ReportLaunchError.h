// Launch errors shown as notices of the main dialog.
#pragma once

#include <string>

#include "winapi/wintypes.h"

// The main dialog's window, set when it is created and cleared (0) when it
// goes; launch errors are dropped while there is none.
void SetMainDialogWindow(HWND window);
HWND GetMainDialogWindow();

// Sends "\n\n错误:" + text to the main dialog as WM_COPYDATA (wParam 10,
// dwData 10) whose payload holds the address of the text: the call stays
// inside the process, and the text lives until the send returns.
void ReportLaunchError(const std::string& text);

// The text a WM_COPYDATA 10 from ReportLaunchError refers to.
const char* LaunchErrorTextOf(const void* copyDataPayload);
