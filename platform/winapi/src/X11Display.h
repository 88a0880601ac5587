// Top-level windows on an X11 display, when DISPLAY names one.
#pragma once

#include "winapi/wintypes.h"

namespace winapi {

// Shows the painted area of a top-level window's canvas in its X11 window,
// making and mapping the X11 window on first use. Does nothing headless.
void ShowCanvasOnDisplay(HWND root, const RECT& area);

// Stacks the X11 windows of this process's top-level windows in the layer's
// z-order; a window of another client between them keeps its place. Called
// without the hub's mutex; does nothing while no display is connected.
void FollowStackingOnDisplay();

// Hands the keyboard move (or size) of a top-level window to the display's
// window manager (_NET_WM_MOVERESIZE to the root window). False when no
// manager that does so runs, or the window is not one it manages.
bool MoveSizeByWindowManager(HWND root, bool size);

// Where the display's pointer stands on the screen; false headless.
bool PointerOnDisplay(POINT* pt);

// Xlib writes to its socket with write(): a server that went away would end
// the program by SIGPIPE before Xlib's own error path could report it. Called
// before a connection is opened; a handler the program set stays.
void KeepBrokenPipeFromEndingTheProgram();

}  // namespace winapi
