// One playback handle: decodes the stream data in the stream's codec and
// plays it while started.
#pragma once

#include <mutex>

#include "SoundDevices.h"
#include "orlinde/VoiceCodec.h"

namespace orlinde {

class PlayPort {
 public:
  explicit PlayPort(std::string device) : m_device(std::move(device)) {}

  int OpenStream(int codec);
  int StartPlay();
  int Input(const void* data, int length);
  void StopPlay();

 private:
  std::string m_device;
  std::mutex m_lock;  // calls come from the caller's and the gateway's threads
  VoiceDecoder m_decoder;
  bool m_streamOpen = false;
  bool m_playing = false;
  std::unique_ptr<SoundSink> m_sink;  // opened with the first decoded block
  bool m_sinkTried = false;
};

}  // namespace orlinde
