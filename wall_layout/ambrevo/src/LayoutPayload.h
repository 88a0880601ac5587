// The payload of an owner notification. The current library posts a heap
// record {first, second} that the receiver frees; the earlier one packs the
// two into lParam (first in the high word, second in the low word: a grid
// window n gives n << 16, a cruise window gives key << 16 | index) and
// nothing is freed.
#pragma once

#include <cstdint>

#include "Ambrevo.h"
#include "LayoutVariant.h"

class LayoutPayload {
 public:
  static constexpr bool kOnHeap = !LayoutVariant::kEarlier;

  static LPARAM Make(int first, int second) {
    if (kOnHeap) return reinterpret_cast<LPARAM>(new LayoutNotifyRecord{first, second});
    const uint32_t packed = (static_cast<uint32_t>(first) << 16) | (static_cast<uint32_t>(second) & 0xFFFFu);
    return static_cast<LPARAM>(packed);
  }
  // A payload that was not delivered.
  static void Drop(LPARAM lParam) {
    if (kOnHeap) delete reinterpret_cast<LayoutNotifyRecord*>(lParam);
  }
};
