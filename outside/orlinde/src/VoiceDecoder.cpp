/*
 * Turns encoded voice data into mono 16-bit samples with FFmpeg. Open looks up the codec by number
 * and builds the state that the Decode calls share. Decode cuts the data into packets where the
 * codec has a parser, and AppendSamples converts each decoded frame. The parser and codec keep
 * data between calls, so one decoder serves one stream, fed in order.
 */
#include "VoiceContext.h"
#include "orlinde/VoiceCodec.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace orlinde {

namespace {

// The first channel of a decoded frame as 16-bit samples.
void AppendSamples(const AVFrame* frame, std::vector<int16_t>& out) {
  // A missing channel count is taken as mono; a step of 0 would read the first sample over and
  // over.
  const int channels = frame->ch_layout.nb_channels > 0 ? frame->ch_layout.nb_channels : 1;
  const auto format = static_cast<AVSampleFormat>(frame->format);
  const bool planar = av_sample_fmt_is_planar(format) != 0;
  // Packed stereo alternates left and right, so left sample 3 is at index 6. Planar data has the
  // first channel alone in data[0], at index 3.
  const int step = planar ? 1 : channels;
  for (int i = 0; i < frame->nb_samples; ++i) {
    const int at = i * step;
    int value = 0;
    // Planar formats are mapped to their packed names, so one case serves both layouts.
    switch (av_get_packed_sample_fmt(format)) {
      case AV_SAMPLE_FMT_S16: value = reinterpret_cast<const int16_t*>(frame->data[0])[at]; break;
      case AV_SAMPLE_FMT_S32: value = reinterpret_cast<const int32_t*>(frame->data[0])[at] >> 16; break;
      case AV_SAMPLE_FMT_FLT: value = static_cast<int>(reinterpret_cast<const float*>(frame->data[0])[at] * 32767.0f); break;
      case AV_SAMPLE_FMT_DBL: value = static_cast<int>(reinterpret_cast<const double*>(frame->data[0])[at] * 32767.0); break;
      // Unsigned 8-bit sound is centred on 128: 128 becomes 0 and 255 becomes 32512.
      case AV_SAMPLE_FMT_U8: value = (frame->data[0][at] - 128) << 8; break;
      default: break;
    }
    // Floating-point sound may go past full scale: 1.2 gives 39320, which is held at 32767 instead
    // of wrapping in the cast.
    if (value > 32767) value = 32767;
    if (value < -32768) value = -32768;
    out.push_back(static_cast<int16_t>(value));
  }
}

}  // namespace

// Owns the FFmpeg objects, which are thus also freed when Open gives up halfway.
struct VoiceDecoder::State {
  ~State() {
    av_frame_free(&frame);
    av_packet_free(&packet);
    if (parser != nullptr) av_parser_close(parser);
    avcodec_free_context(&context);
  }
  AVCodecContext* context = nullptr;
  AVCodecParserContext* parser = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
};

// Constructor and destructor are defined here because unique_ptr needs the complete State to
// delete it.
VoiceDecoder::VoiceDecoder() = default;
VoiceDecoder::~VoiceDecoder() = default;

bool VoiceDecoder::Open(int codecNumber) {
  // The old state goes first, so after a failed Open the decoder is closed and Decode answers
  // false.
  m_state.reset();
  const VoiceCodecInfo* format = FindVoiceCodec(codecNumber);
  const AVCodec* codec = format != nullptr ? avcodec_find_decoder(static_cast<AVCodecID>(format->codecId)) : nullptr;
  if (codec == nullptr) return false;
  auto state = std::make_unique<State>();
  state->context = NewVoiceContext(*format, codec);
  AVCodecContext* c = state->context;
  // Raw G.726 data does not tell its code size, so it is set before opening: 32000 / 8000 = 4 bits
  // per sample.
  if (format->codecId == AV_CODEC_ID_ADPCM_G726) c->bits_per_coded_sample = format->bitRate / format->sampleRate;
  if (avcodec_open2(c, codec, nullptr) < 0) return false;
  // Frame-based codecs are cut into their frames whatever the data's cuts.
  state->parser = av_parser_init(format->codecId);
  state->frame = av_frame_alloc();
  state->packet = av_packet_alloc();
  m_state = std::move(state);
  return true;
}

// The decoder may correct the context's rate from the stream itself, so the value is most reliable
// after the first decoded frame.
int VoiceDecoder::SampleRate() const { return m_state ? m_state->context->sample_rate : 0; }

bool VoiceDecoder::Decode(const void* data, size_t length, std::vector<int16_t>& out) {
  if (!m_state || data == nullptr) return false;
  State& s = *m_state;
  const auto* bytes = static_cast<const uint8_t*>(data);
  // A rejected packet makes the result false, but later packets are still decoded, so out may grow
  // even then.
  bool ok = true;
  auto decodePacket = [&](const uint8_t* p, int n) {
    s.packet->data = const_cast<uint8_t*>(p);
    s.packet->size = n;
    if (avcodec_send_packet(s.context, s.packet) < 0) {
      ok = false;
      return;
    }
    while (avcodec_receive_frame(s.context, s.frame) == 0) AppendSamples(s.frame, out);
  };
  // Without a parser, as for PCM, the data of one call goes to the decoder as one packet.
  if (s.parser == nullptr) {
    decodePacket(bytes, static_cast<int>(length));
    return ok;
  }
  while (length > 0) {
    uint8_t* packet = nullptr;
    int packetSize = 0;
    const int used = av_parser_parse2(s.parser, s.context, &packet, &packetSize, bytes, static_cast<int>(length),
                                      AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
    if (used < 0) return false;
    bytes += used;
    length -= static_cast<size_t>(used);
    // A size of 0 means that the frame is not complete yet; the parser keeps its bytes until more
    // data arrives.
    if (packetSize > 0) decodePacket(packet, packetSize);
  }
  return ok;
}

}  // namespace orlinde
