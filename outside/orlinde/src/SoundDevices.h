// Where captured sound comes from and played sound goes: ALSA devices or
// files, chosen by the setting of orlinde.h.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orlinde {

// The device setting: "file" or an ALSA device name.
std::string SoundDeviceSetting();

class SoundSource {
 public:
  virtual ~SoundSource() = default;
  virtual bool Open(int rate) = 0;
  // Fills `samples` with the next mono samples; false at the end of the
  // sound or once `stop` is set.
  virtual bool Read(std::vector<int16_t>& samples, const std::atomic<bool>& stop) = 0;
};

class SoundSink {
 public:
  virtual ~SoundSink() = default;
  virtual bool Open(int rate) = 0;
  virtual void Write(const std::vector<int16_t>& samples) = 0;
  virtual void Close() = 0;
};

std::unique_ptr<SoundSource> MakeSoundSource(const std::string& device);
std::unique_ptr<SoundSink> MakeSoundSink(const std::string& device);

}  // namespace orlinde
