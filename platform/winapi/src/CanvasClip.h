// What the clip styles take from a window's drawing area: WS_CLIPCHILDREN
// leaves out its visible children, WS_CLIPSIBLINGS (of the window or of any
// parent up to the top-level window) the visible siblings above it.
#pragma once

#include <vector>

#include "winapi/wintypes.h"

namespace winapi {

// Rectangles in the pixels of the top-level window's canvas.
std::vector<RECT> ClipStyleExclusions(HWND hwnd, HWND root);

// A window's children from the bottom of the z-order to the top: the order
// they paint in, so that the upper ones come out on top.
std::vector<HWND> ChildrenBottomUp(HWND parent);

}  // namespace winapi
