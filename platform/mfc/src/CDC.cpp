/*
 * Wraps a device context handle that is either borrowed through Attach or created here; owned_
 * records which, and DeleteDC, also run by the destructor, frees only a created one.
 */
#include "mfc/CDC.h"

CDC::~CDC() { DeleteDC(); }

BOOL CDC::Attach(HDC hdc) {
  if (m_hDC != 0 || hdc == 0) return FALSE;
  m_hDC = hdc;
  owned_ = false;
  return TRUE;
}

HDC CDC::Detach() {
  HDC hdc = m_hDC;
  m_hDC = 0;
  // Whoever takes the handle must now delete it if it was created here.
  owned_ = false;
  return hdc;
}

BOOL CDC::CreateCompatibleDC(CDC* dc) {
  if (m_hDC != 0) return FALSE;
  m_hDC = ::CreateCompatibleDC(dc ? dc->m_hDC : 0);
  owned_ = m_hDC != 0;
  return owned_;
}

BOOL CDC::DeleteDC() {
  if (m_hDC == 0) return FALSE;
  BOOL ok = owned_ ? ::DeleteDC(m_hDC) : TRUE;
  m_hDC = 0;
  owned_ = false;
  return ok;
}

void CDC::FillSolidRect(const RECT* rect, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  ::FillRect(m_hDC, rect, brush);
  DeleteObject(brush);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
  // Right and bottom are exclusive: x 10 with cx 5 fills columns 10 to 14.
  RECT r{x, y, x + cx, y + cy};
  FillSolidRect(&r, color);
}

POINT CDC::MoveTo(int x, int y) {
  POINT previous{};
  ::MoveToEx(m_hDC, x, y, &previous);
  return previous;
}

SIZE CDC::GetTextExtent(const CString& text) const {
  SIZE size{};
  ::GetTextExtentPoint32A(m_hDC, text, text.GetLength(), &size);
  return size;
}
