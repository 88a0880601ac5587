/*
 * Queues stream blocks in arrival order between the thread that writes them and the one that reads
 * them. WriteData copies the caller's bytes into a block of its own at the tail; ReadData hands
 * out the head block, and ReadDataBatch packs several into one caller buffer. These calls,
 * GetBufState and ResetBuffer share one mutex. InitBuffer sets the limit without that lock, so it
 * belongs before the queue is shared.
 */
#include "pendrova/CBufMemMgr.h"

#include <cstring>

RCD_DATA_BLOCK& RCD_DATA_BLOCK::operator=(const RCD_DATA_BLOCK& other) {
  if (this == &other) return *this;
  length = other.length;
  type = other.type;
  data.reset();
  if (other.data != nullptr && other.length > 0) {
    data = std::make_unique<uint8_t[]>(other.length);
    std::memcpy(data.get(), other.data.get(), other.length);
  }
  return *this;
}

int CBufMemMgr::InitBuffer(int id, int blockLimit, int) {
  id_ = id;
  // A negative limit becomes 0 instead of wrapping to a huge unsigned value.
  limit_ = blockLimit < 0 ? 0 : static_cast<uint32_t>(blockLimit);
  return 0;
}

int CBufMemMgr::WriteData(const void* data, int length, int type) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (blocks_.size() > limit_) return kRefused;
  RCD_DATA_BLOCK block;
  block.type = type;
  if (data != nullptr && length > 0) {
    block.length = static_cast<uint32_t>(length);
    block.data = std::make_unique<uint8_t[]>(block.length);
    std::memcpy(block.data.get(), data, block.length);
  }
  blocks_.push_back(std::move(block));
  return 0;
}

int CBufMemMgr::ReadDataBatch(RCD_DATA_BUFFER* out, int count) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (blocks_.empty()) return kEmpty;
  while (!blocks_.empty() && count > 0) {
    const RCD_DATA_BLOCK& block = blocks_.front();
    // The comparison is strict and done in 64 bits: with capacity 100 and 60 used, a block of 39
    // fits and one of 40 does not. A block that does not fit stays at the head and the call still
    // returns 0, so the caller must look at used.
    const bool fits = out->data != nullptr && block.data != nullptr && block.length >= 1 &&
                      static_cast<int64_t>(block.length) + out->used < out->capacity;
    if (!fits) break;
    std::memcpy(out->data + out->used, block.data.get(), block.length);
    out->used += static_cast<int32_t>(block.length);
    out->type = block.type;
    // A type 1 block ends the batch, so out->type is still 1 on return and the blocks behind it
    // wait for the next call.
    const bool header = block.type == 1;
    blocks_.pop_front();
    --count;
    if (header) break;
  }
  return 0;
}

int CBufMemMgr::ReadData(RCD_DATA_BLOCK* out) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (blocks_.empty()) return kEmpty;
  *out = std::move(blocks_.front());
  blocks_.pop_front();
  return 0;
}

// The level rises in fifths of the limit. With a limit of 100, 19 blocks give 1, 20 give 2, 99
// give 5, and 100 or more give 6.
int CBufMemMgr::GetBufState(int* level) {
  std::lock_guard<std::mutex> guard(mutex_);
  const double n = static_cast<double>(blocks_.size());
  const double limit = static_cast<double>(limit_);
  if (blocks_.empty()) *level = 0;
  else if (n < 0.2 * limit) *level = 1;
  else if (n < 0.4 * limit) *level = 2;
  else if (n < 0.6 * limit) *level = 3;
  else if (n < 0.8 * limit) *level = 4;
  else if (n < limit) *level = 5;
  else *level = 6;
  return 0;
}

int CBufMemMgr::ResetBuffer() {
  std::lock_guard<std::mutex> guard(mutex_);
  blocks_.clear();
  return 0;
}
