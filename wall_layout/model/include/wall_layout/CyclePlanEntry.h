// One numbered window of a cycle plan. In the model's lists the window is a
// grid window or sub-cell id and sub is -1; the layout window also stores
// cruise cells (window = cruise key, sub = cell id).
#pragma once

#include <cstdint>

struct CyclePlanEntry {
  int32_t number = -1;
  int32_t window = -1;
  int32_t sub = -1;
};
static_assert(sizeof(CyclePlanEntry) == 12);

inline bool operator==(const CyclePlanEntry& a, const CyclePlanEntry& b) {
  return a.number == b.number && a.window == b.window && a.sub == b.sub;
}
