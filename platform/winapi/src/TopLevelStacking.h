// The z-order of top-level windows, as the desktop keeps it: topmost windows
// above the others, and every owned window above its owner. An owner that
// moves takes its owned windows along (raising or activating it raises them
// with it); an owned window asked to go below its owner stops right above it.
// The X stacking follows this order (FollowStackingOnDisplay, X11Display.h).
#pragma once

#include "MessageHub.h"

namespace winapi {

// Moves top-level `hwnd` where SetWindowPos's `insertAfter` asks. Hub mutex held.
void RestackTopLevelLocked(CMessageHub& hub, HWND hwnd, HWND insertAfter);

// Puts every owned window back above its owner, and the topmost windows
// above the others; an owned window of a topmost owner becomes topmost.
// After an owned top-level window was inserted. Hub mutex held.
void KeepOwnedAboveOwnersLocked(CMessageHub& hub);

}  // namespace winapi
