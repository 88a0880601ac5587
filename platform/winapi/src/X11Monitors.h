// The monitors of the X server DISPLAY names, for the monitor set of the
// window layer (MonitorApi.cpp).
#pragma once

#include <vector>

#include "winapi/wintypes.h"

namespace winapi {

struct MonitorArea {
  RECT rect;
  RECT work;
};

// The server's monitors, primary first, in root window coordinates (the
// coordinates X11 windows are placed in). False headless or while no server
// answers. The set is read again after the server reported a change.
bool X11CurrentMonitors(std::vector<MonitorArea>& monitors);

}  // namespace winapi
