// An ALSA playback device, mono 16-bit at the stream's rate.
#pragma once

#include <alsa/asoundlib.h>

#include "SoundDevices.h"

namespace orlinde {

class AlsaSoundSink : public SoundSink {
 public:
  explicit AlsaSoundSink(std::string device) : m_device(std::move(device)) {}
  ~AlsaSoundSink() override { Close(); }
  bool Open(int rate) override;
  void Write(const std::vector<int16_t>& samples) override;
  void Close() override;

 private:
  std::string m_device;
  snd_pcm_t* m_pcm = nullptr;
};

}  // namespace orlinde
