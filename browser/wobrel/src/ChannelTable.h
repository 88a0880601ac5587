// The process's 1000 channel slots. A write holds its slot's record for its
// whole length, so a slot freed meanwhile is closed only after the write.
#pragma once

#include <array>
#include <memory>
#include <mutex>

#include "ChannelSlot.h"
#include "wobrel/Wobrel.h"

class ChannelTable {
 public:
  static ChannelTable& Instance();

  int Take();
  void Free(unsigned index);
  // The slot's record, or null for an index out of range or an empty slot.
  std::shared_ptr<ChannelSlot> Get(unsigned index);

 private:
  std::mutex lock_;
  std::array<std::shared_ptr<ChannelSlot>, wobrel::kSlotCount> slots_;
};
