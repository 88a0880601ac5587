#include "ChannelSlot.h"

#include <cstring>

#include "winapi/sharedmem.h"
#include "winapi/winbase.h"
#include "wobrel/Wobrel.h"

std::shared_ptr<ChannelSlot> ChannelSlot::Make() {
  std::shared_ptr<ChannelSlot> slot(new ChannelSlot);
  slot->mutex_ = CreateMutexA(nullptr, TRUE, wobrel::kMutexName);
  if (slot->mutex_ == 0) return nullptr;
  // Ownership is asked for only so that a new mutex starts consistent; an
  // existing one was not taken, and releasing it then just fails.
  ReleaseMutex(slot->mutex_);
  slot->mapping_ = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                      wobrel::kBlockSize, wobrel::kBlockName);
  if (slot->mapping_ == 0) return nullptr;
  slot->view_ = static_cast<char*>(MapViewOfFile(slot->mapping_, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  if (slot->view_ == nullptr) return nullptr;
  return slot;
}

ChannelSlot::~ChannelSlot() {
  if (view_ != nullptr) UnmapViewOfFile(view_);
  if (mapping_ != 0) CloseHandle(mapping_);
  if (mutex_ != 0) CloseHandle(mutex_);
}

bool ChannelSlot::Write(const char* text) const {
  HANDLE event = OpenEventA(EVENT_MODIFY_STATE, FALSE, wobrel::kEventName);
  if (event == 0) return false;
  DWORD waited = WaitForSingleObject(mutex_, wobrel::kMutexWaitMs);
  // An abandoned mutex is ours all the same: the block holds at worst a
  // half-written text, which this write replaces.
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    CloseHandle(event);
    return false;
  }
  size_t length = strnlen(text, wobrel::kMaxText);
  std::memcpy(view_, text, length);
  view_[length] = '\0';
  ReleaseMutex(mutex_);
  SetEvent(event);
  CloseHandle(event);
  return true;
}

bool ChannelSlot::Read(char* buffer, unsigned size, int* length) const {
  // The block always ends in a NUL of its own making, but another process
  // may not have put one there: never read past the block.
  size_t textLength = strnlen(view_, wobrel::kMaxText);
  if (length != nullptr) *length = static_cast<int>(textLength);
  if (buffer == nullptr || size == 0) return true;
  if (size < textLength) return false;
  std::memcpy(buffer, view_, textLength);
  return true;
}
