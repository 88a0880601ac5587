// One port of the player library: a source (the caller's stream through a
// bounded buffer, or a file), a decoding thread that demuxes, decodes, paces,
// draws and hands out pictures, and the last picture for captures.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ClipWriter.h"
#include "StreamBuffer.h"
#include "WindowPainter.h"
#include "gorsuth/gorsuth.h"

class GorsuthPort {
 public:
  explicit GorsuthPort(int32_t id) : m_id(id) {}
  ~GorsuthPort();
  GorsuthPort(const GorsuthPort&) = delete;
  GorsuthPort& operator=(const GorsuthPort&) = delete;

  int32_t LastError() const { return m_error; }
  // Each returns true on success, else false with the last error set.
  bool SetOpenMode(int32_t mode);
  bool OpenStream(const uint8_t* head, uint32_t headSize, uint32_t bufferSize);
  bool Input(const uint8_t* data, uint32_t length);
  bool CloseStream();
  bool ResetBuffer();
  bool OpenFile(const char* name);
  bool CloseFile();
  uint32_t FileSeconds();
  uint32_t PlayedSeconds() const { return static_cast<uint32_t>(m_playedMs / 1000); }
  bool SetPlayedMs(uint32_t ms);
  bool Play(uint32_t window);
  void Stop();
  bool Refresh();
  bool SetShownPart(const ShownPart& part);
  bool ChangeSpeed(bool faster);
  bool Reverse();
  bool StepFrame(bool forward);
  void SetKeyFramesOnly(bool on) { m_keyFramesOnly = on; }
  void SetDelayLimit(uint32_t ms) { m_delayLimitMs = ms; }
  void SetDropCallback(DB33_DROP_CALLBACK callback, void* user);
  bool Pause(bool pause);
  void SetDecodeCallback(DB33_DECODE_CALLBACK callback, void* user);
  void SetPlanesCallback(DB33_PLANES_CALLBACK callback, void* user);
  void SetBandCallback(DB33_BAND_CALLBACK callback, void* user);
  void SetFileRefCallback(DB33_FILE_REF_CALLBACK callback, void* user);
  bool PictureSize(int32_t* width, int32_t* height);
  bool Picture(bool bmp, uint8_t* buffer, uint32_t size, uint32_t* length);
  int32_t Decoded() const { return m_decoded; }
  bool StartClip(const char* name);
  bool StopClip();

 private:
  enum class Source { kNone, kStream, kFile };
  enum class Step { kNone, kForward, kBackward };
  // A picture shown before, with its time in the stream.
  struct Shown {
    AVFrame* frame;
    int64_t ptsMs;
  };

  bool Fail(int32_t error);
  static int ReadInput(void* self, uint8_t* buffer, int size);
  static int Interrupted(void* self);
  AVFormatContext* OpenInput();
  static void CloseInput(AVFormatContext*& input, bool file);
  // After a reset of the input: the demuxer and decoder of the stream
  // before closed, and the input opened again; none when stopping.
  AVFormatContext* ReopenInput(AVFormatContext* input);
  // What the port kept of the stream it decoded goes, with its decoder.
  void ForgetStream();
  // The input opened for what follows the last reset; none when stopping
  // or when no reset is pending.
  AVFormatContext* OpenInputAfterReset();
  void Run();
  bool Demux(AVFormatContext* input, AVPacket* packet);
  // Waits while paused; a frame step asked for meanwhile ends the wait.
  Step WaitWhilePaused();
  // One picture back: from those shown before, or (files) decoded from the
  // key frame before the picture shown. paced: backward play at its speed.
  bool StepBack(AVFormatContext* input, AVPacket* packet, bool paced);
  // One picture on: one stepped back over, or the next one decoded.
  bool StepForward(AVFormatContext* input, AVPacket* packet);
  bool ShowAhead(const AVStream* stream, bool paced);
  // The pictures from the key frame before the one shown up to it.
  bool DecodeBehind(AVFormatContext* input, AVPacket* packet);
  // Back to where forward decoding left off after the demuxer was moved.
  void Reposition(AVFormatContext* input);
  void ApplySeek(AVFormatContext* input);
  void Decode(AVFormatContext* input, const AVPacket* packet);
  // A real-time stream's picture left out because decoding fell behind.
  bool LeaveOut(const AVPacket* packet);
  void Keep(const AVPacket* packet, const AVStream* stream);
  void ForgetKept();
  void ForgetShown();
  // A picture decoded in play order.
  void Show(AVFrame* frame, const AVStream* stream);
  // Draws and hands out a picture; keepCurrent: the picture shown until
  // now goes to those a backward step shows.
  void Present(AVFrame* frame, const AVStream* stream, int64_t ptsMs, bool keepCurrent);
  void KeepBehind(AVFrame* frame, int64_t ptsMs);
  AVFrame* CurrentCopy();
  void Pace(int64_t ptsMs);
  bool SleepFor(int64_t ms);
  bool OpenDecoder(const AVStream* stream);
  // The decoder's rows of a picture as they become final.
  static void OnBand(AVCodecContext* decoder, const AVFrame* picture, int offset[], int top, int structure,
                     int rows);
  // Hands rows of a picture to the band callback; false when none is set.
  bool GiveBand(const DB33_PICTURE_PLANES& planes, const DB33_FRAME_INFO& info, int top, int rows);
  void CloseDecoder();

  const int32_t m_id;
  std::atomic<int32_t> m_error{DB33_TUVESK_ERR_NONE};

  std::mutex m_mutex;  // everything below that the decoding thread and the calls share
  std::condition_variable m_wake;
  Source m_source = Source::kNone;
  int32_t m_openMode = DB33_TUVESK_STREAM_REALTIME;
  std::string m_fileName;
  StreamBuffer m_input;
  std::vector<uint8_t> m_head;
  uint32_t m_window = 0;
  ShownPart m_part;
  bool m_paused = false;
  bool m_reverse = false;
  std::deque<bool> m_steps;  // frame steps asked for: true forward
  double m_speed = 1.0;
  int64_t m_seekMs = -1;
  DB33_DECODE_CALLBACK m_decodeCallback = nullptr;
  void* m_decodeUser = nullptr;
  DB33_PLANES_CALLBACK m_planesCallback = nullptr;
  void* m_planesUser = nullptr;
  DB33_BAND_CALLBACK m_bandCallback = nullptr;
  void* m_bandUser = nullptr;
  DB33_FILE_REF_CALLBACK m_fileRefCallback = nullptr;
  void* m_fileRefUser = nullptr;
  DB33_DROP_CALLBACK m_dropCallback = nullptr;
  void* m_dropUser = nullptr;
  AVFrame* m_last = nullptr;
  ClipWriter m_clip;
  bool m_clipFresh = false;  // opened, the packets since the last key frame not yet written
  std::deque<AVPacket*> m_sinceKey;  // the video packets from the last key frame on
  int64_t m_durationMs = 0;

  std::thread m_thread;
  std::atomic<bool> m_stopping{false};
  // The input was reset: the reader ends the stream before, and the
  // decoding thread reads what follows as a stream of its own.
  std::atomic<bool> m_inputReset{false};
  std::atomic<bool> m_keyFramesOnly{false};
  std::atomic<uint32_t> m_delayLimitMs{0};
  std::atomic<int64_t> m_playedMs{0};
  std::atomic<int32_t> m_decoded{0};

  // Only the decoding thread uses these.
  AVCodecContext* m_decoder = nullptr;
  int m_videoStream = -1;
  // The decoder hands out bands (the band callback was set when it opened),
  // and it did of the picture being decoded.
  bool m_bands = false;
  bool m_bandsGiven = false;
  bool m_keyPacket = false;  // the packet being decoded is marked a key picture
  int64_t m_firstPtsMs = AV_NOPTS_VALUE;
  int64_t m_paceBaseMs = 0;
  int64_t m_paceBasePts = AV_NOPTS_VALUE;
  double m_paceSpeed = 1.0;
  WindowPainter m_painter;
  std::vector<uint8_t> m_yv12;
  AVFrame* m_converted = nullptr;  // a picture of another layout, as 4:2:0 planes
  // Files: the pictures shown before the current one (oldest first) and
  // those a backward step went back over (next first).
  bool m_history = false;
  std::deque<Shown> m_behind;
  std::deque<Shown> m_ahead;
  int64_t m_lastPtsMs = AV_NOPTS_VALUE;  // of the picture shown
  bool m_lastStale = false;              // a move since it was shown
  // Forward decoding has shown the pictures up to this time; once the
  // demuxer was moved for a backward step it goes back there first.
  int64_t m_frontierMs = AV_NOPTS_VALUE;
  bool m_reposition = false;
  int64_t m_skipThroughMs = AV_NOPTS_VALUE;  // pictures up to it are not shown again
  bool m_stepping = false;
  // Real-time streams: pictures left out since decoding fell behind, and
  // how far behind it was then.
  bool m_realtime = false;
  bool m_leavingOut = false;
  int32_t m_leftOut = 0;
  int64_t m_leftBehindMs = 0;
};
