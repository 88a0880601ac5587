// CPaintDC: the DC of one WM_PAINT of a window, between BeginPaint and
// EndPaint.
#pragma once

#include "mfc/CDC.h"
#include "mfc/CWnd.h"
#include "winapi/Canvas.h"

class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* wnd);
  ~CPaintDC() override;

  PAINTSTRUCT m_ps{};

 private:
  HWND hwnd_;
};
