// The display monitors the layer reports. One 1920 x 1080 monitor by default
// (work area without a 40-pixel task bar at the bottom); tests and the display
// side replace the set. The first monitor is the primary one.
#pragma once

#include "winapi/wintypes.h"

// count 1 to 16; workAreas may be null (each work area is then its monitor).
BOOL SetMonitorSet(const RECT* monitors, const RECT* workAreas, int count);
