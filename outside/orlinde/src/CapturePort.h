// One capture handle: a thread that reads the source, encodes blocks of the
// encoder's frame size and hands each frame to the registered callback.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

#include "SoundDevices.h"
#include "orlinde/VoiceCodec.h"
#include "orlinde/orlinde.h"

namespace orlinde {

class CapturePort {
 public:
  explicit CapturePort(std::string device) : m_device(std::move(device)) {}
  ~CapturePort() { Stop(); }

  // An error number of orlinde.h; ORLINDE_ERR_NONE on success.
  int Register(int codec, ORLINDE_OutputDataCallBack callback, void* user);
  int Start();
  void Stop();

 private:
  void Run();

  std::string m_device;
  std::mutex m_lock;  // start and stop
  VoiceEncoder m_encoder;
  bool m_registered = false;
  ORLINDE_OutputDataCallBack m_callback = nullptr;
  void* m_user = nullptr;
  std::unique_ptr<SoundSource> m_source;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

}  // namespace orlinde
