// The splice dialog for a small rectangle: at least 160 pixels wide and 30
// pixels taller than the cells, with the splice frame over the cells and
// the buttons below them.
#pragma once

#include "CSpliceWnd.h"

class CSpliceWndSmall : public CSpliceWnd {
 public:
  static constexpr int kMinWidth = 160;
  static constexpr int kStrip = 30;

  LPCSTR GetWindowClassName() const override { return "CSpliceWndSmall"; }
  bool Create(HWND parent, const RECT& rect) override;

 protected:
  const char* FormName() const override { return "SpliceWndSmall"; }
  void Arrange(int width, int height) override;

 private:
  RECT m_splice{0, 0, 0, 0};
};
