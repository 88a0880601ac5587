// Which text the state tip shows for a point over a window's icon row.
#pragma once

#include <map>
#include <string>

#include "wall_layout/LayoutWndInfo.h"
#include "winapi/wintypes.h"

struct StateTip {
  static constexpr int kSlot = 24;

  // The text key (or, for named alarm levels, the GBK name; "" for none)
  // for the point (x, y) over a window at rect with that record. The slots
  // start at the rectangle's top-left + 2, one per kind present, 24 wide
  // with 2 between them.
  // Cruise cells have a lamp slot (without a tip) after the desktop one.
  static std::string Select(const LayoutWndInfo& wnd, const RECT& rect, int x, int y, int alarmMode,
                            const std::map<int, std::string>& alarmNames, bool& isKey, bool cruise = false);
};
