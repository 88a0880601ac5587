// The decoding thread of a port.
#include <algorithm>

#include "GorsuthPort.h"
#include "Picture.h"

extern "C" {
#include <libavutil/time.h>
}

namespace {

constexpr int kIoBufferSize = 32 * 1024;
// Enough of a stream to find MPEG-TS tables or a program stream's first
// packs without holding up the first picture.
constexpr int64_t kProbeBytes = 1 << 20;
// A jump in time stamps larger than this starts the pacing afresh.
constexpr int64_t kPaceJumpMs = 5000;
// Backward play shows one key frame for each second of the recording.
constexpr int64_t kBackwardStepMs = 1000;
// Packets kept for a clip's start: a group of pictures of ten seconds at 30
// frames a second.
constexpr size_t kKeptPackets = 300;
// Packets read at most to find the picture after a backward step.
constexpr int kBackwardPackets = 2000;

int64_t NowMs() { return av_gettime_relative() / 1000; }

}  // namespace

int GorsuthPort::ReadInput(void* self, uint8_t* buffer, int size) {
  auto* port = static_cast<GorsuthPort*>(self);
  const size_t n = port->m_input.Read(buffer, static_cast<size_t>(size));
  return n == 0 ? AVERROR_EOF : static_cast<int>(n);
}

int GorsuthPort::Interrupted(void* self) { return static_cast<GorsuthPort*>(self)->m_stopping ? 1 : 0; }

AVFormatContext* GorsuthPort::OpenInput() {
  AVFormatContext* input = avformat_alloc_context();
  if (input == nullptr) return nullptr;
  input->interrupt_callback.callback = Interrupted;
  input->interrupt_callback.opaque = this;
  std::string name;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    name = m_fileName;
  }
  if (name.empty()) {
    auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
    input->pb = avio_alloc_context(buffer, kIoBufferSize, 0, this, ReadInput, nullptr, nullptr);
    input->flags |= AVFMT_FLAG_CUSTOM_IO;
    input->probesize = kProbeBytes;
    AVIOContext* io = input->pb;
    if (io == nullptr || avformat_open_input(&input, nullptr, nullptr, nullptr) < 0) {
      // The library frees a context that failed but not the reader we gave it.
      if (io != nullptr) av_freep(&io->buffer);
      avio_context_free(&io);
      return nullptr;
    }
    return input;
  }
  if (avformat_open_input(&input, name.c_str(), nullptr, nullptr) < 0) return nullptr;
  if (avformat_find_stream_info(input, nullptr) < 0) {
    avformat_close_input(&input);
    return nullptr;
  }
  return input;
}

bool GorsuthPort::OpenDecoder(const AVStream* stream) {
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (codec == nullptr) return false;
  m_decoder = avcodec_alloc_context3(codec);
  if (m_decoder == nullptr || avcodec_parameters_to_context(m_decoder, stream->codecpar) < 0) {
    avcodec_free_context(&m_decoder);
    return false;
  }
  // Slices rather than frames in parallel: frame threads would hold each
  // picture back by a frame per thread.
  m_decoder->thread_count = 2;
  m_decoder->thread_type = FF_THREAD_SLICE;
  m_decoder->flags |= AV_CODEC_FLAG_LOW_DELAY;
  if (avcodec_open2(m_decoder, codec, nullptr) < 0) {
    avcodec_free_context(&m_decoder);
    return false;
  }
  return true;
}

void GorsuthPort::CloseDecoder() {
  avcodec_free_context(&m_decoder);
  m_videoStream = -1;
}

void GorsuthPort::Run() {
  AVFormatContext* input = OpenInput();
  if (input == nullptr) {
    m_error = DB33_TUVESK_ERR_DECODE;
    return;
  }
  const bool file = !(input->flags & AVFMT_FLAG_CUSTOM_IO);
  m_firstPtsMs = file && input->start_time != AV_NOPTS_VALUE ? input->start_time / 1000 : AV_NOPTS_VALUE;
  m_paceBasePts = AV_NOPTS_VALUE;
  if (file) {
    DB33_FILE_REF_CALLBACK callback;
    void* user;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      callback = m_fileRefCallback;
      user = m_fileRefUser;
    }
    if (callback != nullptr) callback(m_id, user);
  }
  AVPacket* packet = av_packet_alloc();
  while (packet != nullptr && !m_stopping) {
    WaitWhilePaused();
    if (m_stopping) break;
    bool reverse;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      reverse = m_reverse;
    }
    if (file) ApplySeek(input);
    const bool more = reverse ? StepBackward(input, packet) : Demux(input, packet);
    if (more) continue;
    if (!file) break;
    // A file at its end (or start, backward) waits for a move or a stop.
    std::unique_lock<std::mutex> lock(m_mutex);
    m_wake.wait(lock, [&] { return m_stopping || m_seekMs >= 0 || m_reverse != reverse; });
  }
  av_packet_free(&packet);
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    ForgetKept();
  }
  CloseDecoder();
  AVIOContext* io = file ? nullptr : input->pb;
  avformat_close_input(&input);
  if (io != nullptr) {
    av_freep(&io->buffer);
    avio_context_free(&io);
  }
}

void GorsuthPort::WaitWhilePaused() {
  std::unique_lock<std::mutex> lock(m_mutex);
  if (!m_paused) return;
  m_wake.wait(lock, [this] { return !m_paused || m_stopping; });
  m_paceBasePts = AV_NOPTS_VALUE;
}

void GorsuthPort::ApplySeek(AVFormatContext* input) {
  int64_t target;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    target = m_seekMs;
    m_seekMs = -1;
  }
  if (target < 0) return;
  const int64_t start = input->start_time != AV_NOPTS_VALUE ? input->start_time : 0;
  av_seek_frame(input, -1, start + target * 1000, AVSEEK_FLAG_BACKWARD);
  if (m_decoder != nullptr) avcodec_flush_buffers(m_decoder);
  m_paceBasePts = AV_NOPTS_VALUE;
  m_playedMs = target;
}

bool GorsuthPort::Demux(AVFormatContext* input, AVPacket* packet) {
  if (av_read_frame(input, packet) < 0) return false;
  const AVStream* stream = input->streams[packet->stream_index];
  if (m_videoStream < 0 && stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
      stream->codecpar->codec_id != AV_CODEC_ID_NONE && OpenDecoder(stream))
    m_videoStream = packet->stream_index;
  if (packet->stream_index == m_videoStream) {
    // Decoded first, so a clip that begins at this key frame learns the
    // picture size from it.
    Decode(input, packet);
    Keep(packet, stream);
  }
  av_packet_unref(packet);
  return true;
}

// A clip begins with the last key frame before it was asked for, so it
// holds the moment of the request and can be decoded from its start.
void GorsuthPort::Keep(const AVPacket* packet, const AVStream* stream) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (packet->flags & AV_PKT_FLAG_KEY) ForgetKept();
  if (m_sinceKey.size() < kKeptPackets)
    if (AVPacket* copy = av_packet_clone(packet)) m_sinceKey.push_back(copy);
  if (m_clipFresh) {
    for (AVPacket* kept : m_sinceKey) m_clip.Write(kept, stream, m_decoder);
    m_clipFresh = false;
  } else {
    m_clip.Write(packet, stream, m_decoder);
  }
}

void GorsuthPort::ForgetKept() {
  for (AVPacket* kept : m_sinceKey) av_packet_free(&kept);
  m_sinceKey.clear();
}

bool GorsuthPort::StepBackward(AVFormatContext* input, AVPacket* packet) {
  const int64_t target = m_playedMs - kBackwardStepMs;
  if (target < 0 || m_decoder == nullptr) return false;
  const int64_t start = input->start_time != AV_NOPTS_VALUE ? input->start_time : 0;
  if (av_seek_frame(input, -1, start + target * 1000, AVSEEK_FLAG_BACKWARD) < 0) return false;
  avcodec_flush_buffers(m_decoder);
  const int32_t before = m_decoded;
  for (int i = 0; i < kBackwardPackets && m_decoded == before && !m_stopping; ++i) {
    if (av_read_frame(input, packet) < 0) return false;
    if (packet->stream_index == m_videoStream) Decode(input, packet);
    av_packet_unref(packet);
  }
  double speed;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    speed = m_speed;
  }
  SleepFor(static_cast<int64_t>(kBackwardStepMs / speed));
  return true;
}

void GorsuthPort::Decode(AVFormatContext* input, const AVPacket* packet) {
  if (m_decoder == nullptr) return;
  m_decoder->skip_frame = m_keyFramesOnly ? AVDISCARD_NONKEY : AVDISCARD_DEFAULT;
  if (avcodec_send_packet(m_decoder, packet) < 0) return;
  AVFrame* frame = av_frame_alloc();
  while (frame != nullptr && avcodec_receive_frame(m_decoder, frame) == 0) {
    Show(frame, input->streams[m_videoStream]);
    av_frame_unref(frame);
  }
  av_frame_free(&frame);
}

bool GorsuthPort::SleepFor(int64_t ms) {
  std::unique_lock<std::mutex> lock(m_mutex);
  return !m_wake.wait_for(lock, std::chrono::milliseconds(ms),
                          [this] { return m_stopping || m_seekMs >= 0 || m_paused; });
}

void GorsuthPort::Pace(int64_t ptsMs) {
  double speed;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    speed = m_reverse ? 0 : m_speed;
  }
  if (ptsMs < 0 || speed <= 0) return;
  const int64_t now = NowMs();
  if (m_paceBasePts == AV_NOPTS_VALUE || speed != m_paceSpeed || ptsMs < m_paceBasePts ||
      (ptsMs - m_paceBasePts) / speed > (now - m_paceBaseMs) + kPaceJumpMs) {
    m_paceBaseMs = now;
    m_paceBasePts = ptsMs;
    m_paceSpeed = speed;
    return;
  }
  const int64_t due = m_paceBaseMs + static_cast<int64_t>((ptsMs - m_paceBasePts) / speed);
  if (due > now) SleepFor(due - now);
}

void GorsuthPort::Show(AVFrame* frame, const AVStream* stream) {
  const int64_t pts = frame->best_effort_timestamp;
  const int64_t ptsMs = pts == AV_NOPTS_VALUE ? -1 : av_rescale_q(pts, stream->time_base, AVRational{1, 1000});
  bool paced;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    paced = m_source == Source::kFile || m_openMode == DB33_TUVESK_STREAM_FILE;
  }
  if (paced) Pace(ptsMs);
  if (ptsMs >= 0) {
    if (m_firstPtsMs == AV_NOPTS_VALUE) m_firstPtsMs = ptsMs;
    m_playedMs = std::max<int64_t>(0, ptsMs - m_firstPtsMs);
  }
  ++m_decoded;
  DB33_DECODE_CALLBACK callback;
  void* user;
  uint32_t window;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    callback = m_decodeCallback;
    user = m_decodeUser;
    window = m_window;
    if (m_last == nullptr) m_last = av_frame_alloc();
    if (m_last != nullptr) {
      av_frame_unref(m_last);
      av_frame_ref(m_last, frame);
    }
  }
  if (callback != nullptr && picture::ToYv12(frame, m_yv12)) {
    const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    DB33_FRAME_INFO info{frame->width, frame->height, static_cast<int32_t>(std::max<int64_t>(0, ptsMs)),
                         DB33_TUVESK_FRAME_YV12, rate.den > 0 ? rate.num / rate.den : 0};
    callback(m_id, reinterpret_cast<const char*>(m_yv12.data()), static_cast<int32_t>(m_yv12.size()), &info, user, 0);
  }
  if (window != 0) m_painter.Draw(window, frame);
}
