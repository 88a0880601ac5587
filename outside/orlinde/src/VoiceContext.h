// A codec context of a voice codec: its rate, one channel.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "orlinde/VoiceCodec.h"

namespace orlinde {

AVCodecContext* NewVoiceContext(const VoiceCodecInfo& format, const AVCodec* codec);

}  // namespace orlinde
