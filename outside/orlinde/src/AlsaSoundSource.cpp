/*
 * Fills blocks of samples from an ALSA device opened in non-blocking mode, checking the stop flag
 * between short waits.
 */
#include "AlsaSoundSource.h"

namespace orlinde {

AlsaSoundSource::~AlsaSoundSource() {
  // The handle may be set even after a failed Open, when the device opened but refused the
  // parameters.
  if (m_pcm != nullptr) snd_pcm_close(m_pcm);
}

bool AlsaSoundSource::Open(int rate) {
  if (snd_pcm_open(&m_pcm, m_device.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK) < 0) {
    m_pcm = nullptr;
    return false;
  }
  // Half a second of latency at most.
  return snd_pcm_set_params(m_pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                            static_cast<unsigned>(rate), 1, 500000) == 0;
}

bool AlsaSoundSource::Read(std::vector<int16_t>& samples, const std::atomic<bool>& stop) {
  size_t filled = 0;
  while (filled < samples.size()) {
    if (stop) return false;
    // Waits in slices so that a stop is seen.
    if (snd_pcm_wait(m_pcm, 100) < 0) snd_pcm_prepare(m_pcm);
    // A read may bring less than asked: after 100 of 320 samples, the next one asks for 220.
    const snd_pcm_sframes_t got = snd_pcm_readi(m_pcm, samples.data() + filled, samples.size() - filled);
    // Nothing has arrived yet, so the loop goes back to the stop check.
    if (got == -EAGAIN) continue;
    if (got < 0) {
      // Overruns and suspends are recovered and reading goes on; another error ends the capture.
      if (snd_pcm_recover(m_pcm, static_cast<int>(got), 1) < 0) return false;
      continue;
    }
    filled += static_cast<size_t>(got);
  }
  return true;
}

}  // namespace orlinde
