/*
 * Writes the full bounds of the monitor nearest to a point, or to the cursor when point is null;
 * on failure out stays unchanged.
 */
#include "core/SystemHelpers.h"

#include "winapi/winuser.h"

void GetMonitorRect(RECT& out, const POINT* point) {
  POINT at{};
  if (point != nullptr) {
    at = *point;
  } else if (!GetCursorPos(&at)) {
    return;
  }
  HMONITOR monitor = MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (monitor == 0 || !GetMonitorInfoA(monitor, &info)) return;
  out = info.rcMonitor;
}
