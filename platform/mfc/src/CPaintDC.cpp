#include "mfc/CPaintDC.h"

CPaintDC::CPaintDC(CWnd* wnd) : hwnd_(wnd ? wnd->m_hWnd : 0) {
  ::GetClientRect(hwnd_, &m_ps.rcPaint);
  CreateCompatibleDC(nullptr);
  int w = m_ps.rcPaint.right > 0 ? m_ps.rcPaint.right : 1;
  int h = m_ps.rcPaint.bottom > 0 ? m_ps.rcPaint.bottom : 1;
  bitmap_ = CreateCompatibleBitmap(m_hDC, w, h);
  SelectObject(bitmap_);
  m_ps.hdc = m_hDC;
}

CPaintDC::~CPaintDC() {
  DeleteDC();
  if (bitmap_ != 0) DeleteObject(bitmap_);
  ::ValidateRect(hwnd_, nullptr);
}
