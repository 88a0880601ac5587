// A transparent layered window over the monitors: its owner paints into it
// through a callback, and every pixel of the key colour stays see-through.
#pragma once

#include "mfc/CWnd.h"

class CDesktopDrawWnd : public CWnd {
 public:
  using PaintProc = void (*)(HDC dc, void* context);
  static constexpr COLORREF kKeyColour = RGB(111, 111, 111);

  void SetPaintProc(PaintProc proc, void* context) {
    m_proc = proc;
    m_context = context;
  }
  BOOL CreateOver(const RECT& area);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  PaintProc m_proc = nullptr;
  void* m_context = nullptr;
};
