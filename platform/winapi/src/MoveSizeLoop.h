// A window's move or size chosen from its system menu (SC_MOVE, SC_SIZE).
#pragma once

#include "winapi/wintypes.h"

namespace winapi {

// Hands the move or size to the display's window manager when one runs
// that takes it; otherwise runs the layer's own until it ends: the arrow
// keys move the window (or its bottom-right corner) kMoveSizeStep pixels a
// press, the pointer takes it along as far as it goes, Enter or a click
// keeps the new place, Esc puts the window back where it stood.
void MoveOrSizeWindow(HWND hwnd, bool size);

constexpr int kMoveSizeStep = 8;

}  // namespace winapi
