/*
 * Turns blocks of mono 16-bit samples into encoded voice packets through FFmpeg. Open looks up the
 * codec number, prepares a context, a packet and one reusable frame, and stores them in m_state
 * only when every step has succeeded. Encode then takes exactly FrameSamples() samples a call,
 * puts them into that frame and returns the packets the encoder gives out, AAC ones behind an ADTS
 * head. Without a successful Open the two getters answer 0 and Encode returns nothing.
 */
#include <cstring>

#include "VoiceContext.h"
#include "orlinde/VoiceCodec.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace orlinde {

namespace {

// The position in the table is the index that ADTS stores in place of the rate. A rate outside the
// table is labelled as index 8, 16000 Hz.
int AdtsRateIndex(int rate) {
  static const int kRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000};
  for (int i = 0; i < 12; ++i) {
    if (kRates[i] == rate) return i;
  }
  return 8;
}

// The 7-byte ADTS head of one AAC-LC mono frame.
std::string AdtsHead(int rate, size_t payload) {
  // The length field counts the head too and is spread over bytes 3 to 5. A payload of 200 gives
  // 207: 0 in byte 3, 25 in byte 4, and the low bits 7 at the top of byte 5.
  const size_t length = payload + 7;
  const int rateIndex = AdtsRateIndex(rate);
  const int channels = 1;
  std::string head(7, '\0');
  head[0] = static_cast<char>(0xFF);
  head[1] = static_cast<char>(0xF1);
  head[2] = static_cast<char>((1 << 6) | (rateIndex << 2) | (channels >> 2));
  head[3] = static_cast<char>(((channels & 3) << 6) | ((length >> 11) & 3));
  head[4] = static_cast<char>((length >> 3) & 0xFF);
  head[5] = static_cast<char>(((length & 7) << 5) | 0x1F);
  head[6] = static_cast<char>(0xFC);
  return head;
}

}  // namespace

struct VoiceEncoder::State {
  // FFmpeg's free functions accept null pointers, so a State left half filled by a failed Open is
  // released correctly.
  ~State() {
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
  }
  AVCodecContext* context = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  int frameSamples = 0;
  bool adts = false;
};

VoiceEncoder::VoiceEncoder() = default;
VoiceEncoder::~VoiceEncoder() = default;

bool VoiceEncoder::Open(int codecNumber) {
  m_state.reset();
  const VoiceCodecInfo* format = FindVoiceCodec(codecNumber);
  const AVCodec* codec = format != nullptr ? avcodec_find_encoder(static_cast<AVCodecID>(format->codecId)) : nullptr;
  if (codec == nullptr) return false;
  auto state = std::make_unique<State>();
  state->context = NewVoiceContext(*format, codec);
  AVCodecContext* c = state->context;
  c->sample_fmt = format->codecId == AV_CODEC_ID_AAC ? AV_SAMPLE_FMT_FLTP : AV_SAMPLE_FMT_S16;
  if (format->bitRate != 0) c->bit_rate = format->bitRate;
  // 20 ms frames for the codecs that take any size.
  c->frame_size = format->sampleRate / 50;
  if (avcodec_open2(c, codec, nullptr) < 0) return false;
  // Opening may change frame_size: AAC sets its fixed 1024, PCM encoders set 0, and then 20 ms
  // applies again, 160 samples at 8000 Hz.
  state->frameSamples = c->frame_size > 0 ? c->frame_size : format->sampleRate / 50;
  state->frame = av_frame_alloc();
  state->packet = av_packet_alloc();
  // Format, sample count and channel layout must be set before av_frame_get_buffer, which sizes
  // the buffer from them.
  state->frame->format = c->sample_fmt;
  state->frame->nb_samples = state->frameSamples;
  state->frame->sample_rate = c->sample_rate;
  av_channel_layout_copy(&state->frame->ch_layout, &c->ch_layout);
  if (av_frame_get_buffer(state->frame, 0) < 0) return false;
  state->adts = format->codecId == AV_CODEC_ID_AAC;
  m_state = std::move(state);
  return true;
}

int VoiceEncoder::SampleRate() const { return m_state ? m_state->context->sample_rate : 0; }
int VoiceEncoder::FrameSamples() const { return m_state ? m_state->frameSamples : 0; }

std::vector<std::string> VoiceEncoder::Encode(const int16_t* samples) {
  std::vector<std::string> out;
  if (!m_state || samples == nullptr) return out;
  State& s = *m_state;
  // The encoder may still hold a reference to the last frame's buffer; this gives the frame a
  // buffer of its own before it is overwritten.
  if (av_frame_make_writable(s.frame) < 0) return out;
  if (s.context->sample_fmt == AV_SAMPLE_FMT_FLTP) {
    auto* plane = reinterpret_cast<float*>(s.frame->data[0]);
    // Scales to -1.0 up to just below 1.0: -32768 becomes -1.0 and 16384 becomes 0.5.
    for (int i = 0; i < s.frameSamples; ++i) plane[i] = samples[i] / 32768.0f;
  } else {
    std::memcpy(s.frame->data[0], samples, sizeof(int16_t) * static_cast<size_t>(s.frameSamples));
  }
  if (avcodec_send_frame(s.context, s.frame) < 0) return out;
  // One frame can yield no packet or several, because an encoder may hold samples back, so an
  // empty result is not by itself a failure.
  while (avcodec_receive_packet(s.context, s.packet) == 0) {
    std::string bytes(reinterpret_cast<const char*>(s.packet->data), static_cast<size_t>(s.packet->size));
    if (s.adts) bytes = AdtsHead(s.context->sample_rate, bytes.size()) + bytes;
    if (!bytes.empty()) out.push_back(std::move(bytes));
    av_packet_unref(s.packet);
  }
  return out;
}

}  // namespace orlinde
