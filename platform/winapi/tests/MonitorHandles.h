// The monitors EnumDisplayMonitors reports, in its order.
#pragma once

#include <vector>

#include "winapi/windows.h"

inline std::vector<HMONITOR> MonitorHandles() {
  std::vector<HMONITOR> handles;
  EnumDisplayMonitors(
      0, nullptr,
      [](HMONITOR m, uint32_t, LPRECT, LPARAM p) -> BOOL {
        reinterpret_cast<std::vector<HMONITOR>*>(p)->push_back(m);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&handles));
  return handles;
}
