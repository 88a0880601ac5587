// Virtual-key codes of the snapshot and clip hot keys.
#pragma once

#include <cstdint>

struct HOTKEY_CONFIG_INFO {
  int32_t snapKey = 83;    // S
  int32_t recordKey = 82;  // R
};
