// The prepared audio file as a microphone: its samples at the capture rate,
// handed out in real time, once.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "SoundDevices.h"

namespace orlinde {

class FileSoundSource : public SoundSource {
 public:
  explicit FileSoundSource(std::string path) : m_path(std::move(path)) {}
  bool Open(int rate) override;
  bool Read(std::vector<int16_t>& samples, const std::atomic<bool>& stop) override;

 private:
  std::string m_path;
  std::vector<int16_t> m_sound;
  size_t m_position = 0;
  int m_rate = 0;
  std::chrono::steady_clock::time_point m_start;
  std::mutex m_lock;
  std::condition_variable m_never;  // paces the reads; nothing signals it
};

}  // namespace orlinde
