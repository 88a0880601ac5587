// One process's handles to the channel's mutex and block, with the block
// mapped whole. Made complete or not at all.
#pragma once

#include <memory>

#include "winapi/kernel.h"

class ChannelSlot {
 public:
  // Null when the mutex, the block or its view cannot be made.
  static std::shared_ptr<ChannelSlot> Make();
  ~ChannelSlot();
  ChannelSlot(const ChannelSlot&) = delete;
  ChannelSlot& operator=(const ChannelSlot&) = delete;

  bool Write(const char* text) const;
  bool Read(char* buffer, unsigned size, int* length) const;

 private:
  ChannelSlot() = default;
  HANDLE mutex_ = 0;
  HANDLE mapping_ = 0;
  char* view_ = nullptr;
};
