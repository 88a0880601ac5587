/*
 * Runs one capture as a thread that reads blocks, encodes them and passes each packet to the
 * callback. Register has to succeed before Start; Stop raises m_stop, joins the thread and frees
 * the source, after which both may be called again. These three calls exclude each other through
 * m_lock, while Run works without it.
 */
#include "CapturePort.h"

namespace orlinde {

int CapturePort::Register(int codec, ORLINDE_OutputDataCallBack callback, void* user) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (callback == nullptr) return ORLINDE_ERR_BAD_ARGUMENT;
  // The thread uses the encoder and callback, so they cannot change under it. A thread that ended
  // by itself stays joinable, so Stop is needed then too.
  if (m_thread.joinable()) return ORLINDE_ERR_STATE;
  if (!m_encoder.Open(codec)) return ORLINDE_ERR_CODEC;
  m_callback = callback;
  m_user = user;
  m_registered = true;
  return ORLINDE_ERR_NONE;
}

int CapturePort::Start() {
  std::lock_guard<std::mutex> hold(m_lock);
  if (!m_registered || m_thread.joinable()) return ORLINDE_ERR_STATE;
  m_source = MakeSoundSource(m_device);
  if (!m_source->Open(m_encoder.SampleRate())) {
    m_source.reset();
    return ORLINDE_ERR_DEVICE;
  }
  m_stop = false;
  m_thread = std::thread([this] { Run(); });
  return ORLINDE_ERR_NONE;
}

void CapturePort::Stop() {
  std::lock_guard<std::mutex> hold(m_lock);
  m_stop = true;
  if (m_thread.joinable()) m_thread.join();
  m_source.reset();
}

void CapturePort::Run() {
  std::vector<int16_t> block(static_cast<size_t>(m_encoder.FrameSamples()));
  while (m_source->Read(block, m_stop)) {
    for (const std::string& packet : m_encoder.Encode(block.data())) {
      if (m_stop) return;
      const ORLINDE_FRAME frame{packet.data(), static_cast<int32_t>(packet.size())};
      m_callback(&frame, m_user);
    }
  }
}

}  // namespace orlinde
