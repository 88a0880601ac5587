// Reads a prepared audio file for file capture: any format FFmpeg opens,
// mixed to mono and resampled to the capture rate.
#include "orlinde/VoiceCodec.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

namespace orlinde {

namespace {

// Owns the FFmpeg objects of one read, so that each early return of ReadAudioFile frees them. The
// free functions accept members that are still null.
struct Reader {
  ~Reader() {
    swr_free(&resampler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
  }
  AVFormatContext* format = nullptr;
  AVCodecContext* decoder = nullptr;
  SwrContext* resampler = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
};

// Resamples one decoded frame and appends the result; a null frame drains what the resampler still
// holds.
bool Convert(Reader& r, const AVFrame* in, std::vector<int16_t>& out) {
  // An upper bound that includes samples held back from earlier frames. 1024 samples at 48000 Hz
  // give about 171 at 8000 Hz.
  const int room = swr_get_out_samples(r.resampler, in != nullptr ? in->nb_samples : 0);
  if (room <= 0) return true;
  std::vector<int16_t> buffer(static_cast<size_t>(room));
  auto* target = reinterpret_cast<uint8_t*>(buffer.data());
  // extended_data reaches every channel plane, even with more than eight planar channels, where
  // data is too short.
  const int made = swr_convert(r.resampler, &target, room, in != nullptr ? const_cast<const uint8_t**>(in->extended_data) : nullptr,
                               in != nullptr ? in->nb_samples : 0);
  if (made < 0) return false;
  // Fewer samples than the bound may be made, so the unused tail of the buffer is left out.
  out.insert(out.end(), buffer.begin(), buffer.begin() + made);
  return true;
}

}  // namespace

// Samples are appended to out, which may already hold part of the sound when the result is false.
bool ReadAudioFile(const std::string& path, int rate, std::vector<int16_t>& out) {
  Reader r;
  if (avformat_open_input(&r.format, path.c_str(), nullptr, nullptr) < 0) return false;
  if (avformat_find_stream_info(r.format, nullptr) < 0) return false;
  const AVCodec* codec = nullptr;
  const int stream = av_find_best_stream(r.format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
  if (stream < 0 || codec == nullptr) return false;
  r.decoder = avcodec_alloc_context3(codec);
  if (avcodec_parameters_to_context(r.decoder, r.format->streams[stream]->codecpar) < 0 ||
      avcodec_open2(r.decoder, codec, nullptr) < 0) {
    return false;
  }
  AVChannelLayout mono;
  av_channel_layout_default(&mono, 1);
  if (swr_alloc_set_opts2(&r.resampler, &mono, AV_SAMPLE_FMT_S16, rate, &r.decoder->ch_layout, r.decoder->sample_fmt,
                          r.decoder->sample_rate, 0, nullptr) < 0 ||
      swr_init(r.resampler) < 0) {
    return false;
  }
  r.frame = av_frame_alloc();
  r.packet = av_packet_alloc();
  while (av_read_frame(r.format, r.packet) >= 0) {
    // Packets of other streams, such as video, are skipped, and so is a packet the decoder
    // rejects.
    if (r.packet->stream_index == stream && avcodec_send_packet(r.decoder, r.packet) >= 0) {
      // One packet may give no frame or several, so frames are taken until the decoder has no
      // more.
      while (avcodec_receive_frame(r.decoder, r.frame) == 0) {
        if (!Convert(r, r.frame, out)) return false;
      }
    }
    // Releases the packet's buffer before the next read reuses the packet; this is needed for
    // skipped packets too.
    av_packet_unref(r.packet);
  }
  // A null packet tells the decoder that the input has ended, so that it gives out the frames it
  // delayed.
  avcodec_send_packet(r.decoder, nullptr);
  while (avcodec_receive_frame(r.decoder, r.frame) == 0) {
    if (!Convert(r, r.frame, out)) return false;
  }
  // The resampler's filter holds back a few samples; without this call the end of the sound would
  // be missing.
  return Convert(r, nullptr, out);
}

}  // namespace orlinde
