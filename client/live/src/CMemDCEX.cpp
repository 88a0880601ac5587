/*
 * Buffers the drawing of one rectangle in a bitmap and copies it to the target when the object is
 * destroyed.
 */
#include "live/CMemDCEX.h"

#include "winapi/winuser.h"

CMemDCEX::CMemDCEX(CDC* target, const RECT& rect) { Init(target ? target->GetSafeHdc() : 0, rect); }

CMemDCEX::CMemDCEX(HDC target, const RECT& rect) { Init(target, rect); }

void CMemDCEX::Init(HDC target, const RECT& rect) {
  m_hTarget = target;
  m_rect = rect;
  Attach(::CreateCompatibleDC(target));
  m_bitmap = CreateCompatibleBitmap(target, rect.right - rect.left, rect.bottom - rect.top);
  m_oldBitmap = SelectObject(m_bitmap);
  // Callers keep the target's coordinates: with a rectangle starting at (100, 50), that point
  // lands on bitmap pixel (0, 0).
  SetViewportOrgEx(m_hDC, -rect.left, -rect.top, nullptr);
}

CMemDCEX::~CMemDCEX() {
  // With the origin back at zero the copy starts at the bitmap's corner.
  SetViewportOrgEx(m_hDC, 0, 0, nullptr);
  ::BitBlt(m_hTarget, m_rect.left, m_rect.top, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top, m_hDC, 0, 0,
           SRCCOPY);
  SelectObject(m_oldBitmap);
  DeleteObject(m_bitmap);
  ::DeleteDC(Detach());
}

BOOL CMemDCEX::PtVisible(int x, int y) const {
  return x >= m_rect.left && x < m_rect.right && y >= m_rect.top && y < m_rect.bottom;
}

BOOL CMemDCEX::RectVisible(const RECT* rect) const {
  if (!rect) return FALSE;
  RECT out;
  return IntersectRect(&out, rect, &m_rect);
}
