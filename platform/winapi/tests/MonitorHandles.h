// The monitors EnumDisplayMonitors reports, in its order, and a monitor set
// a test gives for its own time only.
#pragma once

#include <vector>

#include "winapi/MonitorSet.h"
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

// SetMonitorSet for the scope's life; then the display's (or the headless)
// set again, so the tests that follow meet the monitors they would alone.
class GivenMonitorSet {
 public:
  GivenMonitorSet(const RECT* monitors, const RECT* workAreas, int count)
      : given_(SetMonitorSet(monitors, workAreas, count) != FALSE) {}
  ~GivenMonitorSet() { SetMonitorSet(nullptr, nullptr, 0); }
  GivenMonitorSet(const GivenMonitorSet&) = delete;
  GivenMonitorSet& operator=(const GivenMonitorSet&) = delete;
  bool Given() const { return given_; }

 private:
  bool given_;
};
