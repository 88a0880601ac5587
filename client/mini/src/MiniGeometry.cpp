/*
 * Does the arithmetic for resizing the compact player's window by its edges. EdgesAt turns a press
 * into edge flags, which SizeCursorOf maps to a cursor and CalcResizeRect to a new rectangle.
 * MiniMonitorTable and OutlineArea give the rectangle that bounds the monitors.
 */
#include "mini/MiniGeometry.h"

#include <algorithm>
#include <cstdlib>

#include "winapi/winuser.h"

MINI_EDGE_FLAGS EdgesAt(POINT cursor, const RECT& window) {
  MINI_EDGE_FLAGS e;
  e.left = std::abs(cursor.x - window.left) <= kMiniEdgeGrip;
  // Left wins over right, and top over bottom, so a window narrower than the grip cannot grab two
  // opposite edges at once.
  e.right = !e.left && std::abs(cursor.x - window.right) <= kMiniEdgeGrip;
  e.top = std::abs(cursor.y - window.top) <= kMiniEdgeGrip;
  e.bottom = !e.top && std::abs(cursor.y - window.bottom) <= kMiniEdgeGrip;
  return e;
}

LPCSTR SizeCursorOf(const MINI_EDGE_FLAGS& e) {
  if ((e.left && e.top) || (e.right && e.bottom)) return IDC_SIZENWSE;
  if ((e.right && e.top) || (e.left && e.bottom)) return IDC_SIZENESW;
  if (e.left || e.right) return IDC_SIZEWE;
  if (e.top || e.bottom) return IDC_SIZENS;
  return nullptr;
}

int CalcResizeRect(const RECT& s, const MINI_EDGE_FLAGS& e, int dx, int dy, int minWidth, int minHeight, RECT& out) {
  out = s;
  if (e.left) {
    // The opposite edge stays put when the minimum is hit: with 100..600, dx 150 and minimum 400,
    // 350 is too narrow, so left becomes 600 - 400 = 200.
    out.left = s.right - s.left - dx < minWidth ? s.right - minWidth : s.left + dx;
  }
  if (e.right) {
    out.right = s.right + dx - s.left < minWidth ? out.left + minWidth : s.right + dx;
  }
  if (e.top) {
    out.top = s.bottom - s.top - dy < minHeight ? s.bottom - minHeight : s.top + dy;
  }
  if (e.bottom) {
    out.bottom = s.bottom + dy - s.top < minHeight ? out.top + minHeight : s.bottom + dy;
  }
  return e.Any() ? 1 : 0;
}

namespace {

BOOL AddMonitor(HMONITOR monitor, uint32_t, LPRECT, LPARAM param) {
  auto* table = reinterpret_cast<std::vector<RECT>*>(param);
  // FALSE ends the enumeration, so monitors beyond the limit are dropped.
  if (table->size() >= static_cast<size_t>(kMiniMaxMonitors)) return FALSE;
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoA(monitor, &info)) table->push_back(info.rcMonitor);
  return TRUE;
}

}  // namespace

std::vector<RECT> MiniMonitorTable() {
  std::vector<RECT> table;
  EnumDisplayMonitors(0, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&table));
  return table;
}

RECT OutlineArea(const std::vector<RECT>& monitors) {
  if (monitors.empty()) return RECT{0, 0, 0, 0};
  RECT area = monitors.front();
  for (const RECT& m : monitors) {
    area.left = std::min(area.left, m.left);
    area.top = std::min(area.top, m.top);
    area.right = std::max(area.right, m.right);
    area.bottom = std::max(area.bottom, m.bottom);
  }
  return area;
}
