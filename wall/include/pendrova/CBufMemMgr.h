// Stream buffers of a wall playback: a queue of blocks between the
// re-packer's output and the push thread.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

struct RCD_DATA_BLOCK {
  uint32_t length = 0;
  int32_t type = 0;
  std::unique_ptr<uint8_t[]> data;

  RCD_DATA_BLOCK() = default;
  RCD_DATA_BLOCK(const RCD_DATA_BLOCK& other) { *this = other; }
  RCD_DATA_BLOCK& operator=(const RCD_DATA_BLOCK& other);
  RCD_DATA_BLOCK(RCD_DATA_BLOCK&&) = default;
  RCD_DATA_BLOCK& operator=(RCD_DATA_BLOCK&&) = default;
};

struct RCD_DATA_BUFFER {
  int32_t capacity = 0;
  int32_t used = 0;
  int32_t type = 0;
  uint8_t* data = nullptr;  // the caller's
};

class IRcdBuffer {
 public:
  static constexpr int kRefused = 0x100050B8;
  static constexpr int kEmpty = 0x100050B5;

  virtual ~IRcdBuffer() = default;
  virtual int InitBuffer(int id, int blockLimit, int ignored) = 0;
  virtual int WriteData(const void* data, int length, int type) = 0;
  virtual int ReadDataBatch(RCD_DATA_BUFFER* out, int count) = 0;
  virtual int ReadData(RCD_DATA_BLOCK* out) = 0;
  virtual int GetBufState(int* level) = 0;
  virtual int ResetBuffer() = 0;
};

class CBufMemMgr : public IRcdBuffer {
 public:
  int InitBuffer(int id, int blockLimit, int ignored) override;
  // Refused once more blocks than the limit are queued.
  int WriteData(const void* data, int length, int type) override;
  int ReadDataBatch(RCD_DATA_BUFFER* out, int count) override;
  int ReadData(RCD_DATA_BLOCK* out) override;
  // 0 empty, 1..5 by fifths of the limit, 6 at or over it.
  int GetBufState(int* level) override;
  int ResetBuffer() override;

 private:
  int32_t id_ = -1;
  uint32_t limit_ = 0;
  std::deque<RCD_DATA_BLOCK> blocks_;
  mutable std::mutex mutex_;
};
