// An ALSA capture device, mono 16-bit at the capture rate.
#pragma once

#include <alsa/asoundlib.h>

#include "SoundDevices.h"

namespace orlinde {

class AlsaSoundSource : public SoundSource {
 public:
  explicit AlsaSoundSource(std::string device) : m_device(std::move(device)) {}
  ~AlsaSoundSource() override;
  bool Open(int rate) override;
  bool Read(std::vector<int16_t>& samples, const std::atomic<bool>& stop) override;

 private:
  std::string m_device;
  snd_pcm_t* m_pcm = nullptr;
};

}  // namespace orlinde
