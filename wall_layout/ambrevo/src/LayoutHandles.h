// The handle registry: the count of live handles, and what the first
// handle brings up and the last one takes down (GDI+).
#pragma once

#include "CLayoutWnd.h"

class CSkin;

class LayoutHandles {
 public:
  static void* Create(HWND parent, bool framed, const RECT* rect);
  static void Destroy(void** handle);
  // The layout window behind a handle, null for a null handle.
  static CLayoutWnd* Wnd(void* handle);
  static CLayoutWndBase* Base(void* handle) { return static_cast<CLayoutWndBase*>(handle); }
  // The engine's skin while a handle is alive, or null.
  static CSkin* Skin();
};
