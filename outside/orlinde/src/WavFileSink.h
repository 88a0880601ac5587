// Playback into a WAV file: mono 16-bit PCM at the stream's rate; the head's
// sizes are written when the file is closed.
#pragma once

#include <cstdio>

#include "SoundDevices.h"

namespace orlinde {

class WavFileSink : public SoundSink {
 public:
  explicit WavFileSink(std::string path) : m_path(std::move(path)) {}
  ~WavFileSink() override { Close(); }
  bool Open(int rate) override;
  void Write(const std::vector<int16_t>& samples) override;
  void Close() override;

 private:
  std::string m_path;
  std::FILE* m_file = nullptr;
  uint32_t m_bytes = 0;
  uint32_t m_rate = 0;
};

}  // namespace orlinde
