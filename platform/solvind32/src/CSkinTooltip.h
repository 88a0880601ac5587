// The tooltip of a control: a small pop-up beside the mouse once it rests
// over a control that has one, gone when the mouse moves on.
#pragma once

#include <string>

#include "winapi/windows.h"

class CSkinTooltip {
 public:
  // Shows `gbk` with its top left near the screen point; one per thread.
  static HWND Show(HWND owner, const std::string& gbk, POINT screen, HFONT font);
  static void Hide();
  static HWND Current();
};
