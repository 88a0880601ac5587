// CDC: a device context of the drawing layer with the members callers use.
#pragma once

#include "mfc/CString.h"
#include "winapi/gdi.h"

class CDC {
 public:
  CDC() = default;
  virtual ~CDC();
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  HDC m_hDC = 0;
  HDC GetSafeHdc() const { return m_hDC; }
  operator HDC() const { return m_hDC; }  // NOLINT

  BOOL Attach(HDC hdc);
  HDC Detach();
  // A memory DC compatible with dc (or with the screen for null); deleted
  // by DeleteDC or the destructor.
  BOOL CreateCompatibleDC(CDC* dc);
  BOOL DeleteDC();

  HGDIOBJ SelectObject(HGDIOBJ obj) { return ::SelectObject(m_hDC, obj); }
  COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
  COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
  int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
  void FillSolidRect(const RECT* rect, COLORREF color);
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
  void FillRect(const RECT* rect, HBRUSH brush) { ::FillRect(m_hDC, rect, brush); }
  void FrameRect(const RECT* rect, HBRUSH brush) { ::FrameRect(m_hDC, rect, brush); }
  BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
  POINT MoveTo(int x, int y);
  BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
  // The text and clipping calls are virtual, as a DC class that draws
  // elsewhere (a memory DC over a window) turns them to its own DC.
  virtual BOOL PtVisible(int x, int y) const { return ::PtVisible(m_hDC, x, y); }
  virtual BOOL RectVisible(const RECT* rect) const { return ::RectVisible(m_hDC, rect); }
  virtual BOOL TextOut(int x, int y, LPCSTR text, int count) { return ::TextOutA(m_hDC, x, y, text, count); }
  BOOL TextOut(int x, int y, const CString& text) { return TextOut(x, y, text, text.GetLength()); }
  virtual BOOL ExtTextOut(int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const int* dx) {
    return ::ExtTextOutA(m_hDC, x, y, options, rect, text, count, dx);
  }
  virtual SIZE TabbedTextOut(int x, int y, LPCSTR text, int count, int tabCount, const int* tabStops, int origin) {
    LONG r = ::TabbedTextOutA(m_hDC, x, y, text, count, tabCount, tabStops, origin);
    return SIZE{LOWORD(r), HIWORD(r)};
  }
  virtual int DrawText(LPCSTR text, int count, RECT* rect, UINT format) {
    return ::DrawTextA(m_hDC, text, count, rect, format);
  }
  int DrawText(const CString& text, RECT* rect, UINT format) { return DrawText(text, text.GetLength(), rect, format); }
  virtual int DrawTextEx(LPSTR text, int count, RECT* rect, UINT format, LPDRAWTEXTPARAMS params) {
    return ::DrawTextExA(m_hDC, text, count, rect, format, params);
  }
  virtual BOOL GrayString(HBRUSH brush, GRAYSTRINGPROC proc, LPARAM data, int count, int x, int y, int w, int h) {
    return ::GrayStringA(m_hDC, brush, proc, data, count, x, y, w, h);
  }
  virtual int Escape(int escape, int count, LPCSTR in, void* out) { return ::Escape(m_hDC, escape, count, in, out); }
  SIZE GetTextExtent(const CString& text) const;
  BOOL BitBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, DWORD rop) {
    return ::BitBlt(m_hDC, x, y, w, h, src ? src->m_hDC : 0, sx, sy, rop);
  }

 private:
  bool owned_ = false;
};
