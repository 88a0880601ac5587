// The off-screen canvases of top-level windows and what is told when one
// has been painted.
#pragma once

#include <cairo.h>

#include "winapi/wintypes.h"

namespace winapi {

// The canvas of a top-level window at its current client size, made or
// resized (keeping what it showed) on demand; referenced for the caller,
// who destroys the reference. Null for a window without a client area.
cairo_surface_t* AcquireCanvas(HWND root);

// Forgets the canvases of windows that are gone.
void DropDeadCanvases();

// A top-level window's canvas changed in `area` (client coordinates):
// shows it on the display and writes the debug snapshot when asked for.
void CanvasPainted(HWND root, const RECT& area);

// Where a window's client area lies on its top-level canvas and the part
// of it that its parents leave visible (canvas coordinates).
bool PlaceOnCanvas(HWND hwnd, HWND& root, POINT& origin, RECT& visible);

}  // namespace winapi
