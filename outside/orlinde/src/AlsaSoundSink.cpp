/*
 * Plays mono 16-bit samples through blocking writes to an ALSA device, from an Open that sets the
 * rate to a Close that waits until the queued sound has been played.
 */
#include "AlsaSoundSink.h"

namespace orlinde {

bool AlsaSoundSink::Open(int rate) {
  // Closes the device of an earlier Open, whose handle would otherwise be overwritten and leak.
  Close();
  if (snd_pcm_open(&m_pcm, m_device.c_str(), SND_PCM_STREAM_PLAYBACK, 0) < 0) {
    m_pcm = nullptr;
    return false;
  }
  if (snd_pcm_set_params(m_pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, static_cast<unsigned>(rate),
                         1, 500000) != 0) {
    Close();
    return false;
  }
  return true;
}

void AlsaSoundSink::Write(const std::vector<int16_t>& samples) {
  if (m_pcm == nullptr) return;
  size_t done = 0;
  while (done < samples.size()) {
    const snd_pcm_sframes_t n = snd_pcm_writei(m_pcm, samples.data() + done, samples.size() - done);
    if (n < 0) {
      // An underrun between two blocks of a talk is normal; anything else drops the block.
      if (snd_pcm_recover(m_pcm, static_cast<int>(n), 1) < 0) return;
      continue;
    }
    // ALSA counts in frames; a mono frame is one sample, so n also moves the sample index.
    done += static_cast<size_t>(n);
  }
}

void AlsaSoundSink::Close() {
  if (m_pcm == nullptr) return;
  snd_pcm_drain(m_pcm);
  snd_pcm_close(m_pcm);
  m_pcm = nullptr;
}

}  // namespace orlinde
