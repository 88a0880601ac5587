// The start line the client gives a worker:
// "CustomCmdLine=1;ProcessKey=%d;CheckName=%s_%d;MsgHWnd=%d".
#pragma once

#include <string>

#include "winapi/wintypes.h"

struct VELLICOR_START_LINE {
  int processKey = 0;
  std::string checkName;
  HWND clientWnd = 0;  // where the worker registers and beats
};

// False when the line lacks "CustomCmdLine=1", the key or the window, or
// one of them is not a decimal number.
bool ParseStartLine(const std::string& line, VELLICOR_START_LINE& out);
