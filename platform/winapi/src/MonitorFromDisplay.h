// The display side's monitor: the screen the X server has, so that windows
// placed by the work area (notices sliding up at its bottom right, centred
// dialogs) land on the screen a person sees.
#pragma once

#include "winapi/wintypes.h"

namespace winapi {

// Replaces the default monitor with the display's screen and work area,
// unless the program chose its own set with SetMonitorSet.
void SetMonitorFromDisplay(const RECT& screen, const RECT& work);

}  // namespace winapi
