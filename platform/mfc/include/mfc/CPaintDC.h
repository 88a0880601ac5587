// CPaintDC: the DC of one WM_PAINT of a window.
//
// The window is validated when the object goes. Drawing lands in an
// off-screen surface of the client's size; the window layer has no window
// surface yet to hand out instead.
#pragma once

#include "mfc/CDC.h"
#include "mfc/CWnd.h"

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
};

class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* wnd);
  ~CPaintDC() override;

  PAINTSTRUCT m_ps{};

 private:
  HWND hwnd_;
  HBITMAP bitmap_ = 0;
};
