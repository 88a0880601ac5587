// A cycle plan of one layout: name and value are kept whole, the window list
// carries the numbered windows, the preview list is kept whole.
#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "wall_layout/CyclePlanEntry.h"

struct CyclePlanInfo {
  std::string name;
  int32_t value = -1;
  std::list<CyclePlanEntry> entries;
  std::list<CyclePlanEntry> preview;
};
