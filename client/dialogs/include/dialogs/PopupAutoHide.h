// The pop-ups' auto-hide: while shown, a 100 ms window timer (id 0) hides
// the window as soon as the cursor is outside it.
#pragma once

#include "winapi/windows.h"

constexpr UINT_PTR kAutoHideTimer = 0;

// For WM_SHOWWINDOW: starts the timer when shown, stops it when hidden.
void PopupAutoHide_OnShow(HWND hwnd, BOOL shown);
// For the timer's tick.
void PopupAutoHide_OnTick(HWND hwnd);
