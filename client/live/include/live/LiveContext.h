// What the live windows ask of the running program: the main window, the
// compact-player setting and the launch request's app type.
#pragma once

#include "winapi/wintypes.h"

namespace live {

HWND MainWnd();
// The program runs the compact player, or the compact-player setting is on:
// the video window and the cells' bars hand the mouse on.
bool MiniUIEnabled();
// In compact mode a cell's bar hands the mouse to the main window, so the
// window is dragged by the bar: a skin press captures the mouse for the bar
// and becomes a button press, a skin click releases it and becomes a button
// release, a move stays a move.
void ForwardMiniUIMouse(HWND bar, UINT message);
bool EmbeddedInHost();
bool PelmoraApp();

}  // namespace live
