/*
 * Picks files or ALSA devices for sound in both directions, guided by environment variables; the
 * objects are only built here, and opening them is left to the caller.
 */
#include "SoundDevices.h"

#include <alsa/asoundlib.h>

#include <cstdlib>

#include "AlsaSoundSink.h"
#include "AlsaSoundSource.h"
#include "FileSoundSource.h"
#include "WavFileSink.h"

namespace orlinde {

std::string SoundDeviceSetting() {
  const char* setting = std::getenv("KAVREL_SOUND_DEVICE");
  if (setting != nullptr && *setting != '\0') return setting;
  int card = -1;
  // The search starts from -1, and card stays -1 on a machine without a sound card.
  return snd_card_next(&card) == 0 && card >= 0 ? "default" : "file";
}

std::unique_ptr<SoundSource> MakeSoundSource(const std::string& device) {
  if (device == "file") {
    const char* path = std::getenv("KAVREL_SOUND_CAPTURE_FILE");
    // A std::string must not be built from null, so an unset variable is replaced here.
    return std::make_unique<FileSoundSource>(path != nullptr ? path : "");
  }
  return std::make_unique<AlsaSoundSource>(device);
}

std::unique_ptr<SoundSink> MakeSoundSink(const std::string& device) {
  if (device == "file") {
    const char* path = std::getenv("KAVREL_SOUND_PLAYBACK_FILE");
    return std::make_unique<WavFileSink>(path != nullptr ? path : "");
  }
  return std::make_unique<AlsaSoundSink>(device);
}

}  // namespace orlinde
