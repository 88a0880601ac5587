// Centring a window, as the window classes built on this layer do it.
#pragma once

#include "winapi/wintypes.h"

// Moves `hwnd` to the centre of `over`; with `over` 0, of its parent, and
// with no parent either, of the work area. A child window keeps its parent's
// client coordinates. Its size and z-order stay.
void CenterWindowOver(HWND hwnd, HWND over);
