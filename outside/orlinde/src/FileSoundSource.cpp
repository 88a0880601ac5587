/*
 * Plays a file as a microphone: Open loads the whole sound and starts the clock, and Read holds
 * each block back until live sound would have delivered it.
 */
#include "FileSoundSource.h"

#include <algorithm>

#include "orlinde/VoiceCodec.h"

namespace orlinde {

bool FileSoundSource::Open(int rate) {
  m_sound.clear();
  m_position = 0;
  m_rate = rate;
  if (m_path.empty() || rate <= 0 || !ReadAudioFile(m_path, rate, m_sound)) return false;
  m_start = std::chrono::steady_clock::now();
  return true;
}

bool FileSoundSource::Read(std::vector<int16_t>& samples, const std::atomic<bool>& stop) {
  if (m_position >= m_sound.size()) return false;
  // A block is due once the time it lasts has passed since the start.
  const size_t end = m_position + samples.size();
  // At 8000 Hz, the second block of 160 samples ends at 320 and is due after 40 ms. Counting from
  // the start keeps delays from adding up.
  const auto due = m_start + std::chrono::microseconds(static_cast<int64_t>(end) * 1000000 / m_rate);
  {
    std::unique_lock<std::mutex> hold(m_lock);
    while (!stop && std::chrono::steady_clock::now() < due) {
      // Setting stop wakes nobody, so the wait is cut into slices of 20 ms.
      m_never.wait_until(hold, std::min(due, std::chrono::steady_clock::now() + std::chrono::milliseconds(20)));
    }
  }
  if (stop) return false;
  // The last block is padded with silence: with 100 samples left for a block of 160, 60 stay zero.
  std::fill(samples.begin(), samples.end(), 0);
  const size_t count = std::min(samples.size(), m_sound.size() - m_position);
  std::copy_n(m_sound.begin() + static_cast<std::ptrdiff_t>(m_position), count, samples.begin());
  m_position += samples.size();
  return true;
}

}  // namespace orlinde
