// The display monitors the layer reports: with DISPLAY set the X server's
// monitors (the primary first, work areas from the window manager); headless
// one 1920 x 1080 monitor (work area without a 40-pixel task bar at the
// bottom). A set given here replaces both until another is given or count 0
// gives the choice back to the display. The first monitor is the primary one.
#pragma once

#include "winapi/wintypes.h"

// count 1 to 16; workAreas may be null (each work area is then its monitor).
// count 0 (monitors null): the display's set, or the headless one, again.
BOOL SetMonitorSet(const RECT* monitors, const RECT* workAreas, int count);
