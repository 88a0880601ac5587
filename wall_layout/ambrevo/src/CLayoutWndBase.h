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
};
