// The tooltip of a control: a small pop-up beside the mouse once it rests
// over a control that has one, gone when the mouse moves on, on a click, and
// when its form's window or its control hides or goes.
#pragma once

#include <string>

#include "winapi/windows.h"

class CSkinTooltip {
 public:
  // Shows `gbk` with its top left near the screen point for a control of the
  // form on `owner`; one per thread.
  static HWND Show(HWND owner, const std::string& gbk, POINT screen, HFONT font);
  static void Hide();
  static HWND Current();
};
