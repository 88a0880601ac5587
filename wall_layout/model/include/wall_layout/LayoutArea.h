// An area of the grid: its own record and the unit cells it was merged from.
// A plain grid window has no members; a merged area lists the cells it
// covers, and its record holds the bounding rectangle and the smallest cell
// id (the head).
#pragma once

#include <vector>

#include "wall_layout/LayoutWndInfo.h"

struct LayoutArea {
  LayoutWndInfo info;
  std::vector<LayoutWndInfo> members;

  void Reset() {
    info.Reset();
    members.clear();
  }
};
