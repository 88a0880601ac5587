// A pop-up menu resource of a skin.
#pragma once

#include <string>
#include <vector>

#include "winapi/wintypes.h"

struct SkinMenuItem {
  UINT id = 0;
  std::string text;
  bool enabled = true;
  bool separator = false;
};

class CSkinMenu {
 public:
  std::string name;
  std::vector<SkinMenuItem> items;
};
