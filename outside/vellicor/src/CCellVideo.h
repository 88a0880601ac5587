// The decoder of one live window: the media blocks of the plug-in go into a
// player port, and every decoded picture is drawn into the client's video
// window, scaled to its client area (or, with the digital zoom, the chosen
// part of the picture scaled to it).
#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "winapi/windows.h"

struct SwsContext;
struct DB33_FRAME_INFO;

class CCellVideo {
 public:
  CCellVideo() = default;
  ~CCellVideo();
  CCellVideo(const CCellVideo&) = delete;
  CCellVideo& operator=(const CCellVideo&) = delete;

  // Called on the decoding thread with a picture's size when the first
  // picture is drawn and whenever the size changes: it must not wait.
  void SetPictureSizeHandler(std::function<void(int width, int height)> handler);
  // Called on the decoding thread with the stream time stamp (ms) of every
  // picture drawn: it must not wait.
  void SetStampHandler(std::function<void(int stampMs)> handler) { m_onStamp = std::move(handler); }

  // Called on the decoding thread when pictures were dropped to keep a
  // live picture within the delay limit: how many, and how far behind the
  // stream decoding was. It must not wait.
  void SetDropHandler(std::function<void(int pictures, int behindMs)> handler) { m_onDrop = std::move(handler); }

  // delayLimitMs: a live stream, whose decoding drops to the newest key
  // frame once it falls this far behind the newest data (0: every picture
  // is drawn, however late: a playback, whose clock is the recording's).
  bool Open(HWND videoWnd, uint32_t delayLimitMs = 0);
  // Stops decoding; the window keeps the last picture.
  void Close();
  void Input(const void* data, int length);
  bool IsOpen() const { return m_port >= 0; }
  // The stream blocks of the last seconds (at most kRecentSeconds and
  // kRecentBytes), with the time each arrived.
  using StreamBlocks = std::deque<std::pair<std::chrono::steady_clock::time_point, std::string>>;
  StreamBlocks RecentStream() const;
  static constexpr int kRecentSeconds = 30;
  static constexpr size_t kRecentBytes = 8u << 20;
  HWND Window() const { return m_wnd; }

  // The current picture at the stream's size as a JPEG or BMP file.
  bool Capture(const std::string& path, bool bmp, int& width, int& height);
  // The stream from its next key frame into a file, not re-encoded. Once
  // about maxBytes of stream went into it (0: no limit), the clip-full
  // handler is called once, on the stream's thread: it must not wait.
  bool StartClip(const std::string& path, int64_t maxBytes);
  void SetClipFullHandler(std::function<void()> handler) { m_onClipFull = std::move(handler); }
  bool StopClip();
  // The part of the picture to draw, in picture pixels; an empty rectangle
  // draws the whole picture.
  void SetZoom(const RECT& region);
  // Brightness, contrast and saturation applied to the drawn picture, each
  // 0..100 with 50 for the picture as it is.
  void SetPictureParams(int brightness, int contrast, int saturation);
  // While held (a paused playback) decoded pictures are kept instead of
  // drawn, so that frame steps can show them one by one.
  void Hold(bool hold);
  // Draws the next kept picture; with none kept, the next picture decoded
  // is drawn. The count of pictures kept after it.
  size_t Step();
  // Keeps the last `count` pictures drawn, for backward steps.
  void KeepShown(size_t count);
  void ForgetShown();
  // While held: draws the picture drawn before the one shown, which the
  // next Step draws again; false when none is kept.
  bool StepBack();
  // Called on the decoding thread with the count kept whenever a picture
  // was kept: it must not wait.
  void SetKeptHandler(std::function<void(size_t kept)> handler) { m_onKept = std::move(handler); }
  // The corrected time stamp over the picture: it shows correctedTime as of
  // now and runs on from there; position 0 left, 1 top, 2 right, 3 bottom,
  // 4 top-left, 5 bottom-left, 6 top-right, 7 bottom-right.
  void SetTimeOverlay(bool enable, int64_t correctedTime, int position);

 private:
  static void OnDecoded(int32_t port, const char* buffer, int32_t size, const DB33_FRAME_INFO* info, void* user,
                        int32_t reserved);
  static void OnDropped(int32_t port, int32_t pictures, int32_t behindMs, void* user);
  void Draw(const uint8_t* yv12, int width, int height);
  // A held picture drawn: its size and stamp reported as when it was decoded.
  void Show(const uint8_t* yv12, int width, int height, int stamp);
  void DrawTimeOverlay(HDC dc, int width, int height) const;

  int m_port = -1;
  HWND m_wnd = 0;
  std::mutex m_drawLock;  // the decoding thread's drawing state
  SwsContext* m_scaler = nullptr;
  RECT m_zoom{};
  int m_brightness = 50, m_contrast = 50, m_saturation = 50;
  bool m_paramsChanged = false;
  int m_width = 0, m_height = 0;
  bool m_timeOverlay = false;
  int64_t m_timeOffset = 0;  // corrected minus real, seconds
  int m_timePosition = 5;
  std::string m_bits;
  std::function<void(int, int)> m_onSize;
  std::function<void(int)> m_onStamp;
  std::function<void(int, int)> m_onDrop;
  struct Picture {
    std::string yv12;
    int width, height, stamp;
  };
  std::mutex m_holdLock;  // the held pictures and the steps waiting
  bool m_held = false;
  int m_stepsWaiting = 0;
  std::deque<Picture> m_kept;
  size_t m_shownKept = 0;
  std::deque<Picture> m_behind;  // drawn before the current one, oldest first
  std::optional<Picture> m_current;
  std::function<void(size_t)> m_onKept;
  std::atomic<bool> m_clipping{false};
  std::atomic<bool> m_clipFullSent{false};
  int64_t m_clipLimit = 0;
  std::mutex m_clipLock;
  std::string m_clipPath;
  std::function<void()> m_onClipFull;
  mutable std::mutex m_recentLock;
  StreamBlocks m_recent;
  size_t m_recentSize = 0;
  int m_dropped = 0;
};
