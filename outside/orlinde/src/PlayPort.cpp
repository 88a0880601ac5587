/*
 * Decodes stream data and plays it through a sink opened on demand. OpenStream has to succeed
 * before StartPlay, and StartPlay before Input. StopPlay closes the sink but keeps the stream
 * open, so StartPlay may follow directly. Every method holds m_lock, so the decoder is not
 * replaced during a decode.
 */
#include "PlayPort.h"

#include "orlinde/orlinde.h"

namespace orlinde {

int PlayPort::OpenStream(int codec) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_streamOpen = m_decoder.Open(codec);
  return m_streamOpen ? ORLINDE_ERR_NONE : ORLINDE_ERR_CODEC;
}

int PlayPort::StartPlay() {
  std::lock_guard<std::mutex> hold(m_lock);
  if (!m_streamOpen) return ORLINDE_ERR_STATE;
  m_playing = true;
  return ORLINDE_ERR_NONE;
}

int PlayPort::Input(const void* data, int length) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (data == nullptr || length <= 0) return ORLINDE_ERR_BAD_ARGUMENT;
  if (!m_playing) return ORLINDE_ERR_STATE;
  std::vector<int16_t> samples;
  if (!m_decoder.Decode(data, static_cast<size_t>(length), samples)) return ORLINDE_ERR_CODEC;
  if (!m_sinkTried && !samples.empty()) {
    // Set before the attempt, so that a device that fails to open is not tried again with each
    // block; StopPlay allows a new try.
    m_sinkTried = true;
    m_sink = MakeSoundSink(m_device);
    if (!m_sink->Open(m_decoder.SampleRate())) m_sink.reset();
  }
  // Data that gave no samples yet, such as part of a frame, needs no sink and is no error.
  if (!m_sink) return samples.empty() ? ORLINDE_ERR_NONE : ORLINDE_ERR_DEVICE;
  m_sink->Write(samples);
  return ORLINDE_ERR_NONE;
}

void PlayPort::StopPlay() {
  std::lock_guard<std::mutex> hold(m_lock);
  m_playing = false;
  if (m_sink) m_sink->Close();
  m_sink.reset();
  m_sinkTried = false;
}

}  // namespace orlinde
