// The sound library against real files and FFmpeg's codecs: every voice
// type carries a 1 kHz tone through encode and decode, file capture plays
// the prepared file as the microphone, and playback writes what it decodes
// into the output file.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "orlinde/VoiceCodec.h"
#include "orlinde/orlinde.h"
#include "testbed/ToneSignal.h"

namespace fs = std::filesystem;

namespace {

// A codec number and the sample rate its encoder must report once opened.
struct CodecCase {
  int codec;
  int rate;
};

const CodecCase kCodecs[] = {
    {ORLINDE_CODEC_G711A, 8000}, {ORLINDE_CODEC_G711U, 8000}, {ORLINDE_CODEC_G722, 16000},
    {ORLINDE_CODEC_G726, 8000},  {ORLINDE_CODEC_MPEG2, 16000}, {ORLINDE_CODEC_PCM, 8000},
    {ORLINDE_CODEC_AAC, 16000},
};

// A fresh directory for one test, removed with its contents when the test ends, even if an
// assertion leaves early.
class Folder {
 public:
  Folder() {
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a string literal.
    char pattern[] = "/tmp/orlinde-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~Folder() { fs::remove_all(path_); }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Shared between the capture callback and the waiting test; lock guards frames, and changed
// signals each addition.
struct Captured {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<std::string> frames;
};

void OnFrame(const ORLINDE_FRAME* frame, void* user) {
  auto* captured = static_cast<Captured*>(user);
  std::lock_guard<std::mutex> hold(captured->lock);
  // Copies the bytes, so the test does not depend on how long the library keeps the frame's data.
  captured->frames.emplace_back(static_cast<const char*>(frame->data), static_cast<size_t>(frame->length));
  captured->changed.notify_all();
}

// Registers and starts capture in the codec, waits for `count` frames, and
// releases the handle again.
void CaptureFrames(const ORLINDE_SOUNDCARD_INFO& card, int codec, size_t count, Captured& captured) {
  // A failed ASSERT returns from this helper only, and the calling test carries on with whatever
  // was captured.
  int32_t capture = -1;
  ASSERT_EQ(ORLINDE_OK, ORLINDE_CreateCaptureHandle(&capture, &card));
  ASSERT_EQ(ORLINDE_OK, ORLINDE_RegisterOutputDataCallBack(capture, codec, OnFrame, &captured));
  ASSERT_EQ(ORLINDE_OK, ORLINDE_StartCapture(capture));
  {
    std::unique_lock<std::mutex> hold(captured.lock);
    // The predicate also covers frames that arrived before the wait began, and more than count may
    // be there when it ends. The 20 seconds only keep a silent capture from hanging the test.
    ASSERT_TRUE(captured.changed.wait_for(hold, std::chrono::seconds(20), [&] { return captured.frames.size() >= count; }));
  }
  EXPECT_EQ(ORLINDE_OK, ORLINDE_StopCapture(capture));
  EXPECT_EQ(ORLINDE_OK, ORLINDE_ReleaseCaptureHandle(capture));
  // A released handle must be refused, with the error still readable under its old number.
  EXPECT_EQ(ORLINDE_FAIL, ORLINDE_StartCapture(capture));
  EXPECT_EQ(ORLINDE_ERR_BAD_HANDLE, ORLINDE_GetLastError(capture));
}

void PlayFrames(const ORLINDE_SOUNDCARD_INFO& card, int codec, const std::vector<std::string>& frames) {
  int32_t play = -1;
  ASSERT_EQ(ORLINDE_OK, ORLINDE_CreatePlayHandle(&play, &card));
  ASSERT_EQ(ORLINDE_OK, ORLINDE_OpenStream(play, codec));
  ASSERT_EQ(ORLINDE_OK, ORLINDE_StartPlay(play));
  for (const std::string& frame : frames) {
    EXPECT_EQ(ORLINDE_OK, ORLINDE_InputStreamData(play, frame.data(), static_cast<int32_t>(frame.size())));
  }
  // Callers read the output file only after these two calls, because the WAV head gets its final
  // sizes when the file is closed.
  EXPECT_EQ(ORLINDE_OK, ORLINDE_StopPlay(play));
  EXPECT_EQ(ORLINDE_OK, ORLINDE_ReleasePlayHandle(play));
}

// Uses EXPECT because ASSERT can't be used in a function that returns a value.
ORLINDE_SOUNDCARD_INFO FirstCard() {
  int32_t count = 0;
  EXPECT_EQ(ORLINDE_OK, ORLINDE_GetSoundCardNum(&count));
  ORLINDE_SOUNDCARD_INFO card{};
  EXPECT_EQ(ORLINDE_OK, ORLINDE_GetOneSoundCardInfo(1, &card));
  return card;
}

}  // namespace

TEST(OrlindeCodec, EveryVoiceTypeCarriesTheTone) {
  for (const CodecCase& c : kCodecs) {
    SCOPED_TRACE(c.codec);
    orlinde::VoiceEncoder encoder;
    orlinde::VoiceDecoder decoder;
    ASSERT_TRUE(encoder.Open(c.codec));
    ASSERT_TRUE(decoder.Open(c.codec));
    EXPECT_EQ(c.rate, encoder.SampleRate());
    // One second of tone. At 8000 Hz with 160 samples a frame, the loop below makes 50 encode
    // calls; a remainder shorter than a frame is left out.
    const auto tone = testbed::ToneSamples(1000, c.rate, 1.0);
    std::vector<int16_t> heard;
    const size_t frame = static_cast<size_t>(encoder.FrameSamples());
    for (size_t at = 0; at + frame <= tone.size(); at += frame) {
      for (const std::string& packet : encoder.Encode(tone.data() + at)) {
        ASSERT_TRUE(decoder.Decode(packet.data(), packet.size(), heard));
      }
    }
    // Decode has to append to heard for this to hold. Half the length is enough, since codecs may
    // keep samples back and nothing drains them at the end.
    EXPECT_GT(heard.size(), tone.size() / 2);
    // Measured at the decoder's own rate, so a wrong rate there shows up as a shifted frequency.
    EXPECT_NEAR(1000.0, testbed::ToneFrequency(heard, decoder.SampleRate()), 30.0);
  }
}

// Checks the measuring helper itself: if it gave 1000 for any input, the codec test would prove
// nothing. Silence must give exactly 0.
TEST(OrlindeCodec, TheFrequencyCheckTellsTonesApart) {
  for (double frequency : {300.0, 1000.0, 2500.0}) {
    EXPECT_NEAR(frequency, testbed::ToneFrequency(testbed::ToneSamples(frequency, 8000, 0.3), 8000), 5.0);
  }
  EXPECT_EQ(0.0, testbed::ToneFrequency(std::vector<int16_t>(800, 0), 8000));
}

TEST(OrlindeCodec, UnknownCodecNumbersAreRefused) {
  // Numbers that belong to no codec, including zero and a negative one; encoder and decoder must
  // agree on refusing them.
  for (int number : {0, 6, 8, 10, -1}) {
    orlinde::VoiceEncoder encoder;
    orlinde::VoiceDecoder decoder;
    EXPECT_FALSE(encoder.Open(number)) << number;
    EXPECT_FALSE(decoder.Open(number)) << number;
  }
}

TEST(OrlindeFiles, CaptureFromTheFileAndPlayIntoTheOutputFile) {
  Folder folder;
  const std::string input = folder / "talk.wav";
  const std::string output = folder / "heard.wav";
  // The input is at 44100 Hz while the codec works at 8000, so the capture path has to convert the
  // rate as well.
  ASSERT_TRUE(testbed::WriteWav(input, testbed::ToneSamples(1000, 44100, 0.6), 44100));
  setenv("KAVREL_SOUND_DEVICE", "file", 1);
  setenv("KAVREL_SOUND_CAPTURE_FILE", input.c_str(), 1);
  setenv("KAVREL_SOUND_PLAYBACK_FILE", output.c_str(), 1);
  // Has to follow the setenv calls, since the card's record is filled from the device setting in
  // force at that moment.
  const ORLINDE_SOUNDCARD_INFO card = FirstCard();
  EXPECT_STREQ("file", card.device);

  // 0.6 s at 20 ms a frame.
  Captured captured;
  CaptureFrames(card, ORLINDE_CODEC_G711U, 30, captured);
  PlayFrames(card, ORLINDE_CODEC_G711U, captured.frames);

  std::vector<int16_t> heard;
  int rate = 0;
  ASSERT_TRUE(testbed::ReadWav(output, heard, rate));
  EXPECT_EQ(8000, rate);
  // 30 frames of 160 samples make 4800; the limit leaves 800 samples, or 100 ms, of slack.
  EXPECT_GE(heard.size(), 4000u);
  EXPECT_NEAR(1000.0, testbed::ToneFrequency(heard, rate), 30.0);
}

// Walks through the failures in order on one handle: starting with nothing registered, registering
// an unknown codec, then starting with a valid codec but a missing file. The file is missed only
// at the start, so creating and registering succeed without it.
TEST(OrlindeFiles, CaptureFailsWithoutItsFileOrCodec) {
  setenv("KAVREL_SOUND_DEVICE", "file", 1);
  setenv("KAVREL_SOUND_CAPTURE_FILE", "/nonexistent/talk.wav", 1);
  const ORLINDE_SOUNDCARD_INFO card = FirstCard();
  int32_t capture = -1;
  ASSERT_EQ(ORLINDE_OK, ORLINDE_CreateCaptureHandle(&capture, &card));
  Captured captured;
  EXPECT_EQ(ORLINDE_FAIL, ORLINDE_StartCapture(capture));  // nothing registered
  EXPECT_EQ(ORLINDE_ERR_STATE, ORLINDE_GetLastError(capture));
  EXPECT_EQ(ORLINDE_FAIL, ORLINDE_RegisterOutputDataCallBack(capture, 6, OnFrame, &captured));
  EXPECT_EQ(ORLINDE_ERR_CODEC, ORLINDE_GetLastError(capture));
  ASSERT_EQ(ORLINDE_OK, ORLINDE_RegisterOutputDataCallBack(capture, ORLINDE_CODEC_PCM, OnFrame, &captured));
  EXPECT_EQ(ORLINDE_FAIL, ORLINDE_StartCapture(capture));
  EXPECT_EQ(ORLINDE_ERR_DEVICE, ORLINDE_GetLastError(capture));
  EXPECT_EQ(ORLINDE_OK, ORLINDE_ReleaseCaptureHandle(capture));
}

// ALSA's own "null" device stands for a sound card on machines without one.
TEST(OrlindeAlsa, NamedDeviceCapturesAndPlays) {
  // The last argument 1 overwrites the value an earlier test in the same process may have left.
  setenv("KAVREL_SOUND_DEVICE", "null", 1);
  const ORLINDE_SOUNDCARD_INFO card = FirstCard();
  EXPECT_STREQ("null", card.device);
  Captured captured;
  // Three frames are enough to show that data flows both ways; their content is not checked, as
  // this device supplies no tone.
  CaptureFrames(card, ORLINDE_CODEC_G711A, 3, captured);
  PlayFrames(card, ORLINDE_CODEC_G711A, captured.frames);
}
