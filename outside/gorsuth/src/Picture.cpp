/*
 * Turns decoded frames into tightly packed YV12 bytes and into BMP and JPEG file images, with
 * libswscale for the pixel formats and libavcodec for the JPEG coding. ToYv12 goes through As420,
 * which converts only when the layout differs, while ToBmp and ToJpeg start from a fresh Convert
 * copy. No state is kept between calls, and the output vector is touched only once the conversion,
 * and for JPEG the encoding, has succeeded.
 */
#include "Picture.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cstring>

namespace picture {

namespace {

// The frame converted to format at its own size, in frames' planes.
AVFrame* Convert(const AVFrame* frame, AVPixelFormat format) {
  AVFrame* out = av_frame_alloc();
  if (out == nullptr) return nullptr;
  out->format = format;
  out->width = frame->width;
  out->height = frame->height;
  SwsContext* sws = sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                   frame->width, frame->height, format, SWS_BILINEAR, nullptr, nullptr, nullptr);
  // av_frame_get_buffer needs format, width and height set beforehand. Its rows may be padded, so
  // readers must step by linesize.
  if (sws == nullptr || av_frame_get_buffer(out, 0) < 0) {
    sws_freeContext(sws);
    av_frame_free(&out);
    return nullptr;
  }
  sws_scale(sws, frame->data, frame->linesize, 0, frame->height, out->data, out->linesize);
  sws_freeContext(sws);
  return out;
}

// Low byte first, as BMP headers need on any host: 54 is stored as 36 00 in hex.
void Put16(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  v[at] = x & 0xFF;
  v[at + 1] = (x >> 8) & 0xFF;
}

void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  Put16(v, at, x & 0xFFFF);
  Put16(v, at + 2, x >> 16);
}

}  // namespace

const AVFrame* As420(const AVFrame* frame, AVFrame*& converted) {
  // This also resets the pointer to null, so the caller can free it even when the frame itself is
  // returned. A picture returned from an earlier call with the same pointer is gone after this.
  av_frame_free(&converted);
  if (frame->format == AV_PIX_FMT_YUV420P || frame->format == AV_PIX_FMT_YUVJ420P) return frame;
  converted = Convert(frame, AV_PIX_FMT_YUV420P);
  return converted;
}

bool ToYv12(const AVFrame* frame, std::vector<uint8_t>& out) {
  AVFrame* converted = nullptr;
  const AVFrame* source = As420(frame, converted);
  if (source == nullptr) return false;
  // Odd sizes round the chroma up: 5 x 3 gives 3 x 2 chroma planes and 15 + 2 * 6 = 27 bytes.
  const int w = source->width, h = source->height, cw = (w + 1) / 2, ch = (h + 1) / 2;
  out.resize(static_cast<size_t>(w) * h + 2 * static_cast<size_t>(cw) * ch);
  uint8_t* at = out.data();
  // YV12 puts the V plane before the U plane.
  const int planes[3] = {0, 2, 1};
  for (int p : planes) {
    const int pw = p == 0 ? w : cw, ph = p == 0 ? h : ch;
    for (int y = 0; y < ph; ++y, at += pw) std::memcpy(at, source->data[p] + y * source->linesize[p], pw);
  }
  av_frame_free(&converted);
  return true;
}

bool ToBmp(const AVFrame* frame, std::vector<uint8_t>& out) {
  AVFrame* rgb = Convert(frame, AV_PIX_FMT_BGR24);
  if (rgb == nullptr) return false;
  const uint32_t w = frame->width, h = frame->height;
  // BMP rows fill whole groups of four bytes: 5 pixels take 15 bytes, padded to 16.
  const uint32_t stride = (w * 3 + 3) & ~3u;
  const uint32_t headers = 14 + 40;
  // The zero fill also sets the row padding and the header fields not written below, such as
  // compression (0 is uncompressed).
  out.assign(headers + stride * h, 0);
  out[0] = 'B';
  out[1] = 'M';
  Put32(out, 2, static_cast<uint32_t>(out.size()));
  Put32(out, 10, headers);
  Put32(out, 14, 40);
  Put32(out, 18, w);
  Put32(out, 22, h);  // positive: rows from the bottom up
  Put16(out, 26, 1);
  Put16(out, 28, 24);
  Put32(out, 34, stride * h);
  // The top row goes last: with h = 3, row 0 lands in slot 2.
  for (uint32_t y = 0; y < h; ++y)
    std::memcpy(out.data() + headers + (h - 1 - y) * stride, rgb->data[0] + y * rgb->linesize[0], w * 3);
  av_frame_free(&rgb);
  return true;
}

bool ToJpeg(const AVFrame* frame, std::vector<uint8_t>& out) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
  AVCodecContext* ctx = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
  // A copy is made even when the format already matches, because quality and pts are set on it and
  // the caller's frame is const.
  AVFrame* yuv = Convert(frame, AV_PIX_FMT_YUVJ420P);
  AVPacket* packet = av_packet_alloc();
  bool done = false;
  if (ctx != nullptr && yuv != nullptr && packet != nullptr) {
    ctx->width = frame->width;
    ctx->height = frame->height;
    ctx->pix_fmt = AV_PIX_FMT_YUVJ420P;
    ctx->time_base = AVRational{1, 25};
    // With this flag the encoder works at the fixed quantizer given in global_quality, in lambda
    // units, here 3.
    ctx->flags |= AV_CODEC_FLAG_QSCALE;
    ctx->global_quality = FF_QP2LAMBDA * 3;
    yuv->quality = ctx->global_quality;
    yuv->pts = 0;
    if (avcodec_open2(ctx, codec, nullptr) == 0 && avcodec_send_frame(ctx, yuv) == 0 &&
        avcodec_receive_packet(ctx, packet) == 0) {
      out.assign(packet->data, packet->data + packet->size);
      done = true;
    }
  }
  av_packet_free(&packet);
  av_frame_free(&yuv);
  avcodec_free_context(&ctx);
  return done;
}

}  // namespace picture
