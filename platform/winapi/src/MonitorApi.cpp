// Display monitors and the metrics that follow from them. With DISPLAY set
// they are the X server's; headless one 1920 x 1080 monitor; a set given by
// SetMonitorSet wins over both until it is given back.
#include <algorithm>
#include <climits>
#include <mutex>
#include <vector>

#include "X11Monitors.h"
#include "winapi/MonitorSet.h"
#include "winapi/winuser.h"

namespace {

// A handle is this base plus the monitor's position in the set: 0x00020001 for the first,
// 0x00020002 for the second. Zero therefore stays free to mean no monitor, and after the set
// changes a handle names whatever then stands at that position.
constexpr HMONITOR kFirstMonitor = 0x00020001;

using Monitor = winapi::MonitorArea;

// The work area ends at 1040, which leaves a strip of 40 pixels at the bottom of the screen.
const std::vector<Monitor> kHeadless{{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}};

struct MonitorSet {
  std::mutex mutex;
  std::vector<Monitor> monitors = kHeadless;
  bool given = false;  // by SetMonitorSet
};

// The set, brought up to date with the display unless one was given; the
// caller holds the lock.
MonitorSet& Current(MonitorSet& set) {
  // A false result puts the headless monitor back, so nothing from an earlier state of the display
  // lingers. A given set is left alone.
  if (!set.given && !winapi::X11CurrentMonitors(set.monitors)) set.monitors = kHeadless;
  return set;
}

MonitorSet& Set() {
  // Built on the first call and never destroyed, so the mutex stays valid for threads still
  // running while the process exits.
  static MonitorSet* set = new MonitorSet;
  return *set;
}

// Zero means the point lies inside. Right and bottom are exclusive, hence the + 1: x = 1920
// against a right edge of 1920 is one pixel away, not none.
int64_t DistanceSquared(const RECT& r, POINT pt) {
  int64_t dx = pt.x < r.left ? r.left - pt.x : pt.x >= r.right ? pt.x - r.right + 1 : 0;
  int64_t dy = pt.y < r.top ? r.top - pt.y : pt.y >= r.bottom ? pt.y - r.bottom + 1 : 0;
  return dx * dx + dy * dy;
}

int64_t OverlapArea(const RECT& a, const RECT& b) {
  RECT r;
  if (!IntersectRect(&r, &a, &b)) return 0;
  return static_cast<int64_t>(r.right - r.left) * (r.bottom - r.top);
}

HMONITOR HandleOf(size_t index) { return kFirstMonitor + static_cast<HMONITOR>(index); }

}  // namespace

// A null array with a count of 0 gives the choice back; otherwise 1 to 16 monitors are taken and
// the first becomes the primary one. Without work areas each monitor's whole rectangle serves as
// its own.
BOOL SetMonitorSet(const RECT* monitors, const RECT* workAreas, int count) {
  auto& set = Set();
  if (count == 0 && monitors == nullptr) {
    std::lock_guard<std::mutex> lock(set.mutex);
    set.given = false;
    // Holds only until the next query, when Current asks the display again.
    set.monitors = kHeadless;
    return TRUE;
  }
  if (monitors == nullptr || count < 1 || count > 16) return FALSE;
  std::lock_guard<std::mutex> lock(set.mutex);
  set.given = true;
  set.monitors.clear();
  for (int i = 0; i < count; ++i) set.monitors.push_back({monitors[i], workAreas ? workAreas[i] : monitors[i]});
  return TRUE;
}

HMONITOR MonitorFromPoint(POINT pt, DWORD flags) {
  auto& set = Set();
  std::lock_guard<std::mutex> lock(set.mutex);
  Current(set);
  size_t best = 0;
  int64_t bestDistance = INT64_MAX;
  for (size_t i = 0; i < set.monitors.size(); ++i) {
    int64_t d = DistanceSquared(set.monitors[i].rect, pt);
    if (d == 0) return HandleOf(i);
    // The strict comparison gives a tie to the monitor listed first.
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  if (flags == MONITOR_DEFAULTTONEAREST) return HandleOf(best);
  return flags == MONITOR_DEFAULTTOPRIMARY ? HandleOf(0) : 0;
}

HMONITOR MonitorFromRect(const RECT* rect, DWORD flags) {
  if (rect == nullptr) return 0;
  {
    // This block ends before MonitorFromPoint is called, because that function takes the same
    // mutex, which is not recursive; holding it across the call would deadlock.
    auto& set = Set();
    std::lock_guard<std::mutex> lock(set.mutex);
    Current(set);
    size_t best = 0;
    int64_t bestArea = 0;
    for (size_t i = 0; i < set.monitors.size(); ++i) {
      int64_t area = OverlapArea(set.monitors[i].rect, *rect);
      // Starting from an area of 0, a monitor that merely touches the rectangle's edge is not
      // chosen, and of equal overlaps the first listed wins.
      if (area > bestArea) {
        bestArea = area;
        best = i;
      }
    }
    if (bestArea > 0) return HandleOf(best);
  }
  // Without an overlap the centre decides. An empty rectangle inside a monitor is still found this
  // way, since it has no area to compare but its centre lies inside.
  POINT centre{(rect->left + rect->right) / 2, (rect->top + rect->bottom) / 2};
  return MonitorFromPoint(centre, flags);
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
  RECT r;
  // A window without a rectangle has no nearest monitor, so every flag but MONITOR_DEFAULTTONULL
  // yields the primary one.
  if (!GetWindowRect(hwnd, &r)) return flags == MONITOR_DEFAULTTONULL ? 0 : HandleOf(0);
  return MonitorFromRect(&r, flags);
}

BOOL GetMonitorInfoA(HMONITOR monitor, LPMONITORINFO info) {
  // The caller sets cbSize beforehand; a larger structure is accepted, but only the three fields
  // below are written.
  if (info == nullptr || info->cbSize < sizeof(MONITORINFO)) return FALSE;
  auto& set = Set();
  std::lock_guard<std::mutex> lock(set.mutex);
  Current(set);
  // The lower bound is tested first so that the subtraction cannot go below zero.
  if (monitor < kFirstMonitor || monitor - kFirstMonitor >= set.monitors.size()) return FALSE;
  const Monitor& m = set.monitors[monitor - kFirstMonitor];
  info->rcMonitor = m.rect;
  info->rcWork = m.work;
  info->dwFlags = monitor == kFirstMonitor ? MONITORINFOF_PRIMARY : 0;
  return TRUE;
}

BOOL EnumDisplayMonitors(uint32_t hdc, const RECT* clip, MONITORENUMPROC proc, LPARAM param) {
  if (proc == nullptr) return FALSE;
  // The callback runs on a copy, with the lock released, so it may call the other monitor
  // functions, and a change it makes to the set does not disturb this loop.
  std::vector<Monitor> copy;
  {
    auto& set = Set();
    std::lock_guard<std::mutex> lock(set.mutex);
    copy = Current(set).monitors;
  }
  for (size_t i = 0; i < copy.size(); ++i) {
    RECT r = copy[i].rect;
    // With a clip the callback gets only the part of the monitor inside it, and monitors wholly
    // outside are skipped.
    if (clip != nullptr && !IntersectRect(&r, &r, clip)) continue;
    if (!proc(HandleOf(i), hdc, &r, param)) return FALSE;
  }
  return TRUE;
}

int GetSystemMetrics(int index) {
  auto& set = Set();
  std::lock_guard<std::mutex> lock(set.mutex);
  Current(set);
  const RECT& primary = set.monitors.front().rect;
  // Grows to the box around all monitors. Two of 1920 x 1080 side by side, the second starting at
  // x = 1920, give a virtual width of 3840 while SM_CXSCREEN stays 1920.
  RECT all = primary;
  for (const auto& m : set.monitors) UnionRect(&all, &all, &m.rect);
  switch (index) {
    case SM_CXSCREEN: return primary.right - primary.left;
    case SM_CYSCREEN: return primary.bottom - primary.top;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
    case SM_XVIRTUALSCREEN: return all.left;
    case SM_YVIRTUALSCREEN: return all.top;
    case SM_CXVIRTUALSCREEN: return all.right - all.left;
    case SM_CYVIRTUALSCREEN: return all.bottom - all.top;
    case SM_CMONITORS: return static_cast<int>(set.monitors.size());
    default: return 0;
  }
}

BOOL SystemParametersInfoA(UINT action, UINT, LPVOID pvParam, UINT) {
  if (action != SPI_GETWORKAREA || pvParam == nullptr) return FALSE;
  auto& set = Set();
  std::lock_guard<std::mutex> lock(set.mutex);
  *static_cast<RECT*>(pvParam) = Current(set).monitors.front().work;
  return TRUE;
}
