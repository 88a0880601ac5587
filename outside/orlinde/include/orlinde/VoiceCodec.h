// The voice codecs of the sound library, on FFmpeg: the codec numbers of
// orlinde.h with their sample rates. Mono 16-bit samples in and out.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orlinde {

struct VoiceCodecInfo {
  int number;
  int codecId;     // FFmpeg's AVCodecID
  int sampleRate;  // the rate its encoder needs
  int bitRate;     // 0: the encoder's own
};

// The codec of a number, or null for an unknown number.
const VoiceCodecInfo* FindVoiceCodec(int number);

// Encodes samples into frames; one frame is one packet of the codec (AAC
// frames carry an ADTS head so that they decode on their own).
class VoiceEncoder {
 public:
  VoiceEncoder();
  ~VoiceEncoder();
  VoiceEncoder(const VoiceEncoder&) = delete;
  VoiceEncoder& operator=(const VoiceEncoder&) = delete;

  bool Open(int codecNumber);
  int SampleRate() const;
  // Samples per frame the encoder takes.
  int FrameSamples() const;
  // Encodes one frame of FrameSamples() samples; the packets it gave.
  std::vector<std::string> Encode(const int16_t* samples);

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

// Decodes frames (or any cut of the codec's byte stream) into samples.
class VoiceDecoder {
 public:
  VoiceDecoder();
  ~VoiceDecoder();
  VoiceDecoder(const VoiceDecoder&) = delete;
  VoiceDecoder& operator=(const VoiceDecoder&) = delete;

  bool Open(int codecNumber);
  int SampleRate() const;
  // Appends the decoded samples; false when the data could not be decoded.
  bool Decode(const void* data, size_t length, std::vector<int16_t>& out);

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

// Reads an audio file of any format FFmpeg knows as mono samples at `rate`.
bool ReadAudioFile(const std::string& path, int rate, std::vector<int16_t>& out);

}  // namespace orlinde
