// The drawing side of shared window surfaces (SurfaceShare.h): DCs over the
// surface of a window that another process owns.
#pragma once

#include "winapi/gdi.h"

namespace winapi {

// The process that owns `hwnd` when that is another live process, else 0.
DWORD ForeignOwner(HWND hwnd);

// A DC over the current surface of the foreign window; 0 when the window is
// gone, has no client area or its owner does not answer.
HDC ForeignWindowDc(HWND hwnd, DWORD owner);
// Ends drawing through `hdc` and tells the owner the surface changed; 0 when
// the window is gone meanwhile.
int ReleaseForeignDc(HWND hwnd, HDC hdc, DWORD owner);
// The client size of the foreign window as its owner has it now.
bool ForeignClientRect(HWND hwnd, DWORD owner, RECT* rect);

}  // namespace winapi
