// The bounded input of a stream port: the caller writes, the demuxer's
// reader takes what is there and waits when it is empty. Each write's time
// is kept, so the reader learns how far behind the newest data it is.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

class StreamBuffer {
 public:
  void SetCapacity(size_t bytes);
  // False, writing nothing, when the bytes do not fit now.
  bool Write(const uint8_t* data, size_t length);
  // Up to length bytes; waits for some. 0 once interrupted.
  size_t Read(uint8_t* out, size_t length);
  void Clear();
  // Wakes a waiting reader and makes reads answer 0 until Resume.
  void Interrupt();
  void Resume();
  size_t Size() const;
  // How long before the newest write the bytes read last were written (0
  // before anything was read).
  std::chrono::milliseconds Behind() const;

 private:
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  using Clock = std::chrono::steady_clock;
  std::deque<uint8_t> m_bytes;
  // The writes whose bytes are not all read yet: bytes left and time.
  struct Written {
    size_t left;
    Clock::time_point at;
  };
  std::deque<Written> m_writes;
  Clock::time_point m_newest{};
  Clock::time_point m_lastRead{};
  size_t m_capacity = 0;
  bool m_interrupted = false;
};
