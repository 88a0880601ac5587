/*
 * Ties a paint cycle to the object's lifetime: BeginPaint on construction, then Detach and
 * EndPaint on destruction.
 */
#include "mfc/CPaintDC.h"

CPaintDC::CPaintDC(CWnd* wnd) : hwnd_(wnd ? wnd->m_hWnd : 0) { Attach(BeginPaint(hwnd_, &m_ps)); }

CPaintDC::~CPaintDC() {
  Detach();
  EndPaint(hwnd_, &m_ps);
}
