// What a layout handle is: an unframed layout window, or a frame hosting
// one. Every export reaches the layout window through GetLayoutWnd.
#pragma once

#include "grisholt/CWndBase.h"

class CLayoutWnd;

class CLayoutWndBase : public CWndBase {
 public:
  virtual bool Create(HWND parent, const RECT* rect) = 0;
  virtual CLayoutWnd* GetLayoutWnd() = 0;
  virtual void Refresh() = 0;
  virtual bool SetWndPos(int x, int y, int width, int height) = 0;
  virtual bool GetWndPos(int* x, int* y, int* width, int* height) = 0;

 protected:
  // Writes this window's top-left corner in the owner's client coordinates
  // (screen coordinates without an owner) and the given size.
  void ReportPos(HWND owner, const RECT& sized, int* x, int* y, int* width, int* height) const {
    RECT r;
    GetWindowRect(r);
    POINT p{r.left, r.top};
    if (owner) ::ScreenToClient(owner, &p);
    if (x) *x = p.x;
    if (y) *y = p.y;
    if (width) *width = sized.right - sized.left;
    if (height) *height = sized.bottom - sized.top;
  }
};
