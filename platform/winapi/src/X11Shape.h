// Layered windows on X11: the colour key cut out of the window's shape, the
// opacity asked of a compositing display.
#pragma once

#include <X11/Xlib.h>

#include "winapi/wintypes.h"

namespace winapi {

// After the window's canvas reached the display.
void X11ShowLayeredLook(Display* dpy, Window win, HWND root);

}  // namespace winapi
