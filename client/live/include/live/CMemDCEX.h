// Double buffering for self-painted windows: everything drawn lands in a
// bitmap of the target rectangle's size, copied to the target DC whole when
// the object goes out of scope.
#pragma once

#include "mfc/CDC.h"

class CMemDCEX : public CDC {
 public:
  // `rect` has its origin at the window's client origin.
  CMemDCEX(CDC* target, const RECT& rect);
  CMemDCEX(HDC target, const RECT& rect);
  ~CMemDCEX() override;
  CMemDCEX(const CMemDCEX&) = delete;
  CMemDCEX& operator=(const CMemDCEX&) = delete;

  // Text and clipping act on the memory DC itself.
  BOOL PtVisible(int x, int y) const;
  BOOL RectVisible(const RECT* rect) const;
  BOOL ExtTextOut(int x, int y, UINT options, const RECT* rect, const CString& text) {
    return ::ExtTextOutA(m_hDC, x, y, options, rect, text, UINT(text.GetLength()), nullptr);
  }
  int DrawTextEx(const CString& text, RECT* rect, UINT format) { return DrawText(text, rect, format); }

 private:
  void Init(HDC target, const RECT& rect);

  HDC m_hTarget = 0;
  RECT m_rect{0, 0, 0, 0};
  HBITMAP m_bitmap = 0;
  HGDIOBJ m_oldBitmap = 0;
};
