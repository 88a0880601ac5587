// The compact player's borderless geometry: which edges a press grabs, the
// rectangle a resize gives, and the area of the outline window.
#pragma once

#include <vector>

#include "winapi/wintypes.h"

// Within this many pixels of an edge a press resizes instead of moving.
constexpr int kMiniEdgeGrip = 5;
// Monitors after this many are left out of the table.
constexpr int kMiniMaxMonitors = 5;

struct MINI_EDGE_FLAGS {
  bool left = false;
  bool top = false;
  bool right = false;
  bool bottom = false;
  bool Any() const { return left || top || right || bottom; }
};

MINI_EDGE_FLAGS EdgesAt(POINT cursor, const RECT& window);
// The cursor shape for the edges (IDC_SIZE...), or null for none.
LPCSTR SizeCursorOf(const MINI_EDGE_FLAGS& edges);
// The resized rectangle for the cursor's movement since the press; 0 (with
// the stored rectangle) when no edge is grabbed.
int CalcResizeRect(const RECT& stored, const MINI_EDGE_FLAGS& edges, int dx, int dy, int minWidth, int minHeight,
                   RECT& out);
// The full areas of the display monitors, in the order the system reports
// them, at most kMiniMaxMonitors.
std::vector<RECT> MiniMonitorTable();
// The smallest rectangle holding every monitor of the table, so monitors
// left of or above the primary one are covered too.
RECT OutlineArea(const std::vector<RECT>& monitors);
