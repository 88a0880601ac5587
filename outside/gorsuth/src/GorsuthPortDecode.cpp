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
// Pictures kept for backward steps and backward play: those shown before
// the current one, and those stepped back over. More are decoded again.
constexpr size_t kShownKept = 64;
// The longest wait between two pictures of backward play.
constexpr int64_t kBackwardPauseMs = 1000;
// Packets kept for a clip's start: a group of pictures of ten seconds at 30
// frames a second.
constexpr size_t kKeptPackets = 300;
// Packets read at most for one step, or for the group of pictures before one.
constexpr int kBackwardPackets = 2000;
// Tries, each from further back, to find a key frame before a picture.
constexpr int kBehindTries = 6;

int64_t NowMs() { return av_gettime_relative() / 1000; }

int64_t PtsMs(const AVFrame* frame, const AVStream* stream) {
  const int64_t pts = frame->best_effort_timestamp;
  return pts == AV_NOPTS_VALUE ? -1 : av_rescale_q(pts, stream->time_base, AVRational{1, 1000});
}

int64_t StreamTs(int64_t ms, const AVStream* stream) { return av_rescale_q(ms, AVRational{1, 1000}, stream->time_base); }

int64_t StartMs(const AVStream* stream) {
  return stream->start_time != AV_NOPTS_VALUE ? av_rescale_q(stream->start_time, stream->time_base, AVRational{1, 1000})
                                              : 0;
}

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
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bands = m_bandCallback != nullptr && m_realtime && m_source != Source::kFile &&
              m_openMode != DB33_TUVESK_STREAM_FILE;
  }
  m_bandsGiven = false;
  if (m_bands) {
    // Each band is drawn while the decoder's rows are still in the cache,
    // on one thread in the order the rows are decoded (slice threads
    // would hand them out at once from several).
    m_decoder->thread_count = 1;
    m_decoder->opaque = this;
    m_decoder->draw_horiz_band = OnBand;
    m_decoder->slice_flags = SLICE_FLAG_CODED_ORDER;
  }
  if (avcodec_open2(m_decoder, codec, nullptr) < 0) {
    avcodec_free_context(&m_decoder);
    return false;
  }
  return true;
}

void GorsuthPort::OnBand(AVCodecContext* decoder, const AVFrame* picture, int[], int top, int structure, int rows) {
  auto* port = static_cast<GorsuthPort*>(decoder->opaque);
  // Whole pictures in play order only: fields and reordered pictures are
  // drawn when they come out of the decoder.
  if (port == nullptr || picture == nullptr || structure != 3 /* a frame */ || decoder->has_b_frames != 0 ||
      (decoder->pix_fmt != AV_PIX_FMT_YUV420P && decoder->pix_fmt != AV_PIX_FMT_YUVJ420P))
    return;
  // The rows are the decoder's own, before the picture is cut to its shown
  // part: only a picture that loses nothing at its top or left lies where
  // it will be handed over.
  if (picture->crop_top != 0 || picture->crop_left != 0) return;
  // Until the decoder has handed out a picture, one that is not a key
  // picture may be decoded from pictures never received (a stream joined
  // after its key picture): the decoder keeps it back.
  if (decoder->frame_number == 0 && !port->m_keyPacket) return;
  const int height = decoder->height;
  rows = std::min(rows, height - top);
  if (top < 0 || rows <= 0 || decoder->width <= 0) return;
  const DB33_PICTURE_PLANES planes{{picture->data[0], picture->data[1], picture->data[2]},
                                   {picture->linesize[0], picture->linesize[1], picture->linesize[2]}};
  const DB33_FRAME_INFO info{decoder->width, height, 0, DB33_TUVESK_FRAME_YV12, 0};
  if (port->GiveBand(planes, info, top, rows)) port->m_bandsGiven = true;
}

bool GorsuthPort::GiveBand(const DB33_PICTURE_PLANES& planes, const DB33_FRAME_INFO& info, int top, int rows) {
  DB33_BAND_CALLBACK callback;
  void* user;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    callback = m_bandCallback;
    user = m_bandUser;
  }
  if (callback == nullptr) return false;
  callback(m_id, &planes, &info, top, rows, user);
  return true;
}

void GorsuthPort::CloseDecoder() {
  avcodec_free_context(&m_decoder);
  m_videoStream = -1;
}

void GorsuthPort::Run() {
  AVFormatContext* input = OpenInput();
  // A reset while the first stream was being opened: what follows it is the stream.
  if (input == nullptr) input = OpenInputAfterReset();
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
  m_history = file;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_realtime = !file && m_openMode == DB33_TUVESK_STREAM_REALTIME;
  }
  m_leavingOut = false;
  AVPacket* packet = av_packet_alloc();
  while (packet != nullptr && !m_stopping) {
    const Step step = WaitWhilePaused();
    if (m_stopping) break;
    bool reverse;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      reverse = m_reverse;
    }
    if (file) ApplySeek(input);
    if (step == Step::kForward) {
      StepForward(input, packet);
      continue;
    }
    if (step == Step::kBackward) {
      StepBack(input, packet, false);
      continue;
    }
    bool more;
    if (reverse) {
      more = StepBack(input, packet, true);
    } else if (!m_ahead.empty()) {
      more = ShowAhead(input->streams[m_videoStream], true);
    } else {
      if (m_reposition) Reposition(input);
      more = Demux(input, packet);
    }
    if (more) continue;
    if (!file && m_inputReset && !m_stopping) {
      // What is input after the reset is a stream of its own.
      input = ReopenInput(input);
      if (input == nullptr) break;
      continue;
    }
    if (!file) break;
    // A file at its end (or start, backward) waits for a move, a step or a stop.
    std::unique_lock<std::mutex> lock(m_mutex);
    m_wake.wait(lock, [&] { return m_stopping || m_seekMs >= 0 || m_reverse != reverse || !m_steps.empty(); });
  }
  av_packet_free(&packet);
  ForgetStream();
  if (input != nullptr) CloseInput(input, file);
}

void GorsuthPort::ForgetStream() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    ForgetKept();
  }
  ForgetShown();
  CloseDecoder();
}

void GorsuthPort::CloseInput(AVFormatContext*& input, bool file) {
  AVIOContext* io = file ? nullptr : input->pb;
  avformat_close_input(&input);
  if (io != nullptr) {
    av_freep(&io->buffer);
    avio_context_free(&io);
  }
}

AVFormatContext* GorsuthPort::ReopenInput(AVFormatContext* input) {
  CloseInput(input, false);
  // The decoder is opened again from the next stream's own parameters; its
  // first pictures are held back as after the first open until a key picture.
  ForgetStream();
  m_paceBasePts = AV_NOPTS_VALUE;
  m_leavingOut = false;
  return OpenInputAfterReset();
}

AVFormatContext* GorsuthPort::OpenInputAfterReset() {
  while (m_inputReset && !m_stopping) {
    {
      // Together, so that a reset meanwhile is seen whole, before or after.
      std::lock_guard<std::mutex> lock(m_mutex);
      m_inputReset = false;
      m_input.Resume();
    }
    // A stop that came meanwhile may have found the input not yet resumed.
    if (m_stopping) return nullptr;
    // Another reset ends this open: the stream is what follows that one.
    if (AVFormatContext* input = OpenInput()) return input;
  }
  return nullptr;
}

GorsuthPort::Step GorsuthPort::WaitWhilePaused() {
  std::unique_lock<std::mutex> lock(m_mutex);
  if (!m_paused && m_steps.empty()) return Step::kNone;
  m_wake.wait(lock, [this] { return !m_paused || m_stopping || !m_steps.empty(); });
  m_paceBasePts = AV_NOPTS_VALUE;
  if (m_steps.empty()) return Step::kNone;
  const bool forward = m_steps.front();
  m_steps.pop_front();
  return forward ? Step::kForward : Step::kBackward;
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
  // The pictures kept are of the place left; steps count from the new one.
  ForgetShown();
  const int64_t at = (start / 1000) + target;
  m_lastPtsMs = at;
  m_lastStale = true;
  m_frontierMs = at - 1;
  m_reposition = false;
  m_skipThroughMs = AV_NOPTS_VALUE;
}

bool GorsuthPort::Demux(AVFormatContext* input, AVPacket* packet) {
  // What the demuxer still holds of the input before a reset goes with it.
  if (m_inputReset || av_read_frame(input, packet) < 0) return false;
  if (m_inputReset) {
    av_packet_unref(packet);
    return false;
  }
  const AVStream* stream = input->streams[packet->stream_index];
  if (m_videoStream < 0 && stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
      stream->codecpar->codec_id != AV_CODEC_ID_NONE && OpenDecoder(stream))
    m_videoStream = packet->stream_index;
  if (packet->stream_index == m_videoStream) {
    // Decoded first, so a clip that begins at this key frame learns the
    // picture size from it. A picture left out still goes into a clip.
    if (!LeaveOut(packet)) Decode(input, packet);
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

void GorsuthPort::Decode(AVFormatContext* input, const AVPacket* packet) {
  if (m_decoder == nullptr) return;
  m_decoder->skip_frame = m_keyFramesOnly ? AVDISCARD_NONKEY : AVDISCARD_DEFAULT;
  m_keyPacket = (packet->flags & AV_PKT_FLAG_KEY) != 0;
  if (avcodec_send_packet(m_decoder, packet) < 0) return;
  AVFrame* frame = av_frame_alloc();
  while (frame != nullptr && avcodec_receive_frame(m_decoder, frame) == 0) {
    Show(frame, input->streams[m_videoStream]);
    av_frame_unref(frame);
  }
  av_frame_free(&frame);
}

// Behind by more than the limit, the port reads on without decoding (the
// reading itself is quick) until a key frame that came within half the
// limit, so that it goes on from the newest pictures with room to spare.
bool GorsuthPort::LeaveOut(const AVPacket* packet) {
  const int64_t limit = m_delayLimitMs;
  if (!m_realtime || limit <= 0 || m_decoder == nullptr) return false;
  const int64_t behind = m_input.Behind().count();
  if (!m_leavingOut) {
    if (behind <= limit) return false;
    m_leavingOut = true;
    m_leftOut = 0;
    m_leftBehindMs = behind;
  }
  if (!(packet->flags & AV_PKT_FLAG_KEY) || behind > limit / 2) {
    ++m_leftOut;
    return true;
  }
  m_leavingOut = false;
  avcodec_flush_buffers(m_decoder);
  DB33_DROP_CALLBACK callback;
  void* user;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    callback = m_dropCallback;
    user = m_dropUser;
  }
  if (callback != nullptr) callback(m_id, m_leftOut, static_cast<int32_t>(m_leftBehindMs), user);
  return false;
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
  const int64_t ptsMs = PtsMs(frame, stream);
  // After a move back to where forward decoding left off, the pictures up
  // to there were shown already.
  if (m_skipThroughMs != AV_NOPTS_VALUE) {
    if (ptsMs >= 0 && ptsMs <= m_skipThroughMs) return;
    m_skipThroughMs = AV_NOPTS_VALUE;
  }
  bool paced;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    paced = m_source == Source::kFile || m_openMode == DB33_TUVESK_STREAM_FILE;
  }
  if (paced && !m_stepping) {
    Pace(ptsMs);
    std::lock_guard<std::mutex> lock(m_mutex);
    // A move asked for while this picture waited for its time leaves it
    // behind: it is of the place left.
    if (m_seekMs >= 0) return;
    // A step on asked for meanwhile is this picture: it is the next one.
    // Shown as the step, it leaves none behind.
    if (m_paused && !m_steps.empty() && m_steps.front()) m_steps.pop_front();
  }
  if (ptsMs >= 0) m_frontierMs = ptsMs;
  Present(frame, stream, ptsMs, m_history);
}

AVFrame* GorsuthPort::CurrentCopy() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_last != nullptr && !m_lastStale ? av_frame_clone(m_last) : nullptr;
}

void GorsuthPort::KeepBehind(AVFrame* frame, int64_t ptsMs) {
  if (frame == nullptr) return;
  m_behind.push_back(Shown{frame, ptsMs});
  if (m_behind.size() > kShownKept) {
    av_frame_free(&m_behind.front().frame);
    m_behind.pop_front();
  }
}

void GorsuthPort::ForgetShown() {
  for (Shown& s : m_behind) av_frame_free(&s.frame);
  for (Shown& s : m_ahead) av_frame_free(&s.frame);
  m_behind.clear();
  m_ahead.clear();
}

void GorsuthPort::Present(AVFrame* frame, const AVStream* stream, int64_t ptsMs, bool keepCurrent) {
  if (keepCurrent && m_lastPtsMs != AV_NOPTS_VALUE) KeepBehind(CurrentCopy(), m_lastPtsMs);
  if (ptsMs >= 0) {
    if (m_firstPtsMs == AV_NOPTS_VALUE) m_firstPtsMs = ptsMs;
    m_playedMs = std::max<int64_t>(0, ptsMs - m_firstPtsMs);
  }
  m_lastPtsMs = ptsMs >= 0 ? ptsMs : AV_NOPTS_VALUE;
  ++m_decoded;
  DB33_DECODE_CALLBACK callback;
  void* user;
  DB33_PLANES_CALLBACK planesCallback;
  void* planesUser;
  uint32_t window;
  ShownPart part;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    callback = m_decodeCallback;
    user = m_decodeUser;
    planesCallback = m_planesCallback;
    planesUser = m_planesUser;
    window = m_window;
    part = m_part;
    m_lastStale = false;
    if (m_last == nullptr) m_last = av_frame_alloc();
    if (m_last != nullptr) {
      av_frame_unref(m_last);
      av_frame_ref(m_last, frame);
    }
  }
  const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
  const DB33_FRAME_INFO info{frame->width, frame->height, static_cast<int32_t>(std::max<int64_t>(0, ptsMs)),
                             DB33_TUVESK_FRAME_YV12, rate.den > 0 ? rate.num / rate.den : 0};
  if (planesCallback != nullptr) {
    // The decoder's own planes, unless its layout is another one.
    if (const AVFrame* planar = picture::As420(frame, m_converted)) {
      const DB33_PICTURE_PLANES planes{{planar->data[0], planar->data[1], planar->data[2]},
                                       {planar->linesize[0], planar->linesize[1], planar->linesize[2]}};
      // Concealment mended rows after their bands: the picture again, whole.
      const bool mended = frame->decode_error_flags != 0 || (frame->flags & AV_FRAME_FLAG_CORRUPT) != 0;
      if (m_bandsGiven && mended) GiveBand(planes, info, 0, frame->height);
      planesCallback(m_id, &planes, &info, planesUser);
    }
  }
  m_bandsGiven = false;
  if (callback != nullptr && picture::ToYv12(frame, m_yv12))
    callback(m_id, reinterpret_cast<const char*>(m_yv12.data()), static_cast<int32_t>(m_yv12.size()), &info, user, 0);
  if (window != 0) m_painter.Draw(window, frame, part);
}

bool GorsuthPort::ShowAhead(const AVStream* stream, bool paced) {
  if (m_ahead.empty()) return false;
  Shown next = m_ahead.front();
  m_ahead.pop_front();
  if (paced) Pace(next.ptsMs);
  Present(next.frame, stream, next.ptsMs, true);
  av_frame_free(&next.frame);
  return true;
}

bool GorsuthPort::StepForward(AVFormatContext* input, AVPacket* packet) {
  if (m_videoStream >= 0 && ShowAhead(input->streams[m_videoStream], false)) return true;
  if (m_reposition) Reposition(input);
  m_stepping = true;
  const int32_t before = m_decoded;
  for (int i = 0; i < kBackwardPackets && m_decoded == before && !m_stopping; ++i)
    if (!Demux(input, packet)) break;
  m_stepping = false;
  return m_decoded != before;
}

bool GorsuthPort::StepBack(AVFormatContext* input, AVPacket* packet, bool paced) {
  if (m_videoStream < 0) return false;
  if (m_behind.empty() && !(m_history && DecodeBehind(input, packet))) return false;
  Shown previous = m_behind.back();
  m_behind.pop_back();
  const int64_t from = m_lastPtsMs;
  if (AVFrame* current = CurrentCopy()) {
    m_ahead.push_front(Shown{current, m_lastPtsMs});
    if (m_ahead.size() > kShownKept) {
      // Forward decoding picks up after the newest picture still kept.
      av_frame_free(&m_ahead.back().frame);
      m_ahead.pop_back();
      m_frontierMs = m_ahead.back().ptsMs;
      m_reposition = true;
    }
  }
  if (paced && from != AV_NOPTS_VALUE) {
    double speed;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      speed = m_speed;
    }
    const int64_t wait = std::clamp<int64_t>(static_cast<int64_t>((from - previous.ptsMs) / speed), 0, kBackwardPauseMs);
    SleepFor(wait);
  }
  Present(previous.frame, input->streams[m_videoStream], previous.ptsMs, false);
  av_frame_free(&previous.frame);
  return true;
}

// Decodes from the key frame before the picture shown, keeping the pictures
// before it. A demuxer that finds only a key frame at or after it is asked
// again from further back.
bool GorsuthPort::DecodeBehind(AVFormatContext* input, AVPacket* packet) {
  const int64_t cursor = m_lastPtsMs;
  if (m_decoder == nullptr || cursor == AV_NOPTS_VALUE) return false;
  const AVStream* stream = input->streams[m_videoStream];
  const int64_t startMs = StartMs(stream);
  if (cursor <= startMs) return false;
  // Moving the demuxer: forward decoding goes back to where it was.
  m_reposition = true;
  m_decoder->skip_frame = AVDISCARD_DEFAULT;
  std::deque<Shown> found;
  AVFrame* frame = av_frame_alloc();
  int64_t back = 0;
  for (int attempt = 0; attempt < kBehindTries && found.empty() && frame != nullptr && !m_stopping; ++attempt) {
    const int64_t target = std::max(startMs, cursor - 1 - back);
    if (av_seek_frame(input, m_videoStream, StreamTs(target, stream), AVSEEK_FLAG_BACKWARD) < 0) break;
    avcodec_flush_buffers(m_decoder);
    bool key = false, past = false;
    for (int i = 0; i < kBackwardPackets && !past && !m_stopping; ++i) {
      const bool end = av_read_frame(input, packet) < 0;
      if (!end && packet->stream_index != m_videoStream) {
        av_packet_unref(packet);
        continue;
      }
      if (!end) key = key || (packet->flags & AV_PKT_FLAG_KEY) != 0;
      if (key || end) avcodec_send_packet(m_decoder, end ? nullptr : packet);
      if (!end) av_packet_unref(packet);
      while (avcodec_receive_frame(m_decoder, frame) == 0) {
        const int64_t ptsMs = PtsMs(frame, stream);
        if (ptsMs >= cursor) past = true;
        if (ptsMs >= 0 && ptsMs < cursor) {
          found.push_back(Shown{av_frame_clone(frame), ptsMs});
          if (found.size() > kShownKept) {
            av_frame_free(&found.front().frame);
            found.pop_front();
          }
        }
        av_frame_unref(frame);
      }
      if (end) break;
    }
    if (target == startMs) break;
    back = back == 0 ? 1000 : back * 2;
  }
  av_frame_free(&frame);
  for (Shown& s : found) KeepBehind(s.frame, s.ptsMs);
  return !m_behind.empty();
}

void GorsuthPort::Reposition(AVFormatContext* input) {
  m_reposition = false;
  if (m_frontierMs == AV_NOPTS_VALUE || m_videoStream < 0 || m_decoder == nullptr) return;
  const AVStream* stream = input->streams[m_videoStream];
  // From a little before, for demuxers that place a seek only roughly.
  av_seek_frame(input, m_videoStream, StreamTs(std::max(StartMs(stream), m_frontierMs - 1000), stream),
                AVSEEK_FLAG_BACKWARD);
  avcodec_flush_buffers(m_decoder);
  m_skipThroughMs = m_frontierMs;
  m_paceBasePts = AV_NOPTS_VALUE;
}
