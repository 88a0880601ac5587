// Opens one of our windows to the messages other processes send it. The
// window layer drops every message from WM_USER up that another process
// sends or posts, unless the window admits it (winuser.h, message filter):
// such messages carry plain numbers, and a receiver that takes one of them
// for a pointer must never get it from outside. Only messages whose
// parameters the window reads as numbers belong in the list; which window
// admits what is listed in docs/window-messages.md.
#pragma once

#include <initializer_list>

#include "winapi/winuser.h"

inline void AdmitMessages(HWND hwnd, std::initializer_list<UINT> messages) {
  for (UINT message : messages) ChangeWindowMessageFilterEx(hwnd, message, MSGFLT_ALLOW, nullptr);
}
