// What the live windows ask of the running program: the main window, the
// compact-player setting and the launch request's app type.
#pragma once

#include "winapi/wintypes.h"

namespace live {

HWND MainWnd();
bool MiniUIEnabled();
bool EmbeddedInHost();
bool PelmoraApp();

}  // namespace live
