#include "ChannelTable.h"

ChannelTable& ChannelTable::Instance() {
  static ChannelTable table;
  return table;
}

int ChannelTable::Take() {
  std::lock_guard guard(lock_);
  for (unsigned i = 0; i < slots_.size(); ++i) {
    if (slots_[i]) continue;
    // A slot whose objects cannot be made could never be written: it is
    // not handed out.
    slots_[i] = ChannelSlot::Make();
    return slots_[i] ? static_cast<int>(i) : -1;
  }
  return -1;
}

void ChannelTable::Free(unsigned index) {
  std::shared_ptr<ChannelSlot> released;
  {
    std::lock_guard guard(lock_);
    if (index >= slots_.size()) return;
    released.swap(slots_[index]);
  }
}

std::shared_ptr<ChannelSlot> ChannelTable::Get(unsigned index) {
  std::lock_guard guard(lock_);
  if (index >= slots_.size()) return nullptr;
  return slots_[index];
}
