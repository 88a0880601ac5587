#include "orlinde/VoiceCodec.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

#include "VoiceContext.h"
#include "orlinde/orlinde.h"

namespace orlinde {

namespace {

// G.722 and MPEG-2 audio run at 16 kHz, which their encoders need; AAC
// takes the same rate. The telephone codecs run at 8 kHz.
const VoiceCodecInfo kCodecs[] = {
    {ORLINDE_CODEC_G711A, AV_CODEC_ID_PCM_ALAW, 8000, 0},
    {ORLINDE_CODEC_G711U, AV_CODEC_ID_PCM_MULAW, 8000, 0},
    {ORLINDE_CODEC_G722, AV_CODEC_ID_ADPCM_G722, 16000, 64000},
    {ORLINDE_CODEC_G726, AV_CODEC_ID_ADPCM_G726, 8000, 32000},
    {ORLINDE_CODEC_MPEG2, AV_CODEC_ID_MP2, 16000, 64000},
    {ORLINDE_CODEC_PCM, AV_CODEC_ID_PCM_S16LE, 8000, 0},
    {ORLINDE_CODEC_AAC, AV_CODEC_ID_AAC, 16000, 32000},
};

}  // namespace

const VoiceCodecInfo* FindVoiceCodec(int number) {
  // The codecs' statistics on closing are no news to the host's output.
  static const bool quiet = [] {
    av_log_set_level(AV_LOG_ERROR);
    return true;
  }();
  (void)quiet;
  for (const auto& codec : kCodecs) {
    if (codec.number == number) return &codec;
  }
  return nullptr;
}

AVCodecContext* NewVoiceContext(const VoiceCodecInfo& format, const AVCodec* codec) {
  AVCodecContext* context = avcodec_alloc_context3(codec);
  if (context == nullptr) return nullptr;
  context->sample_rate = format.sampleRate;
  av_channel_layout_default(&context->ch_layout, 1);
  return context;
}

}  // namespace orlinde
