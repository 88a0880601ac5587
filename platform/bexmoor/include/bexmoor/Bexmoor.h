// The wall plug-in's message boxes and busy indicator.
#pragma once

#include "winapi/wintypes.h"

enum INFO_DIALOG_TYPE {
  INFO_DIALOG_NOTICE = 1,
  INFO_DIALOG_QUESTION = 2,
  INFO_DIALOG_WARNING = 5,
};

enum BUSY_WAIT_TYPE {
  BUSY_WAIT_NORMAL = 1,
};

using HBUSYWAIT = void*;

// Shows `text` (GBK) modally over `owner`: a question answers 1 for yes and
// 0 for no, a notice 1; closing the box answers 0.
int InfoCtrlShow(HWND owner, INFO_DIALOG_TYPE type, const char* text);
// Shows the busy indicator until HideBusyWait is given its handle.
HBUSYWAIT ShowBusyWait(BUSY_WAIT_TYPE type, const char* text);
void HideBusyWait(HBUSYWAIT handle);
