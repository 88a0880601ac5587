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

#include "DigitalZoom.h"
#include "winapi/windows.h"

struct SwsContext;
struct DB33_FRAME_INFO;
struct DB33_PICTURE_PLANES;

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

  // The steps from a start to its first picture drawn (a zero time: not seen).
  struct FirstPicture {
    std::chrono::steady_clock::time_point begun, data, keyFrame, decoded, drawn;
  };
  // Called on the decoding thread once the first picture since Open was
  // drawn: it must not wait.
  void SetFirstPictureHandler(std::function<void(const FirstPicture&)> handler) {
    m_onFirstPicture = std::move(handler);
  }

  // Called on the decoding thread when pictures were dropped to keep a
  // live picture within the delay limit: how many, and how far behind the
  // stream decoding was. It must not wait.
  void SetDropHandler(std::function<void(int pictures, int behindMs)> handler) { m_onDrop = std::move(handler); }

  // delayLimitMs: a live stream, whose decoding drops to the newest key
  // frame once it falls this far behind the newest data (0: every picture
  // is drawn, however late: a playback, whose clock is the recording's).
  // begun: when the start that opens the decoder was asked for, the zero
  // of the first picture's times.
  bool Open(HWND videoWnd, uint32_t delayLimitMs = 0,
            std::chrono::steady_clock::time_point begun = std::chrono::steady_clock::now());
  // Stops decoding; the window keeps the last picture.
  void Close();
  void Input(const void* data, int length);
  // The stream was stopped and is asked for again: what is input from now
  // on is read as a stream of its own, nothing of the one before (a picture
  // the stop cut short) decoded into its first pictures.
  void NewStream();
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
  // A record of the client's digital zoom: the part of the picture drawn
  // over the window from the next picture on (the whole picture again on
  // each Open); a held picture is drawn again with it.
  void DigitalZoom(const DIGITAL_ZOOM_PARAM& record);
  // Brightness, contrast and saturation applied to the drawn picture, each
  // -100..100 as the client's sliders give them, 0 for the picture as it is.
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
  // The stream time stamp of the picture shown, while pictures drawn are kept.
  std::optional<int> ShownStamp() const;
  // While held, the stream asked for again from earlier on brings the
  // pictures before the one shown: those kept for steps on are dropped, and
  // the pictures decoded from now on are gathered from the first whose stamp
  // is not after the one decoded before it (a stream asked for again starts
  // its stamps anew, or earlier; pictures of the stream before still coming
  // go on from theirs). False when not held.
  bool BeginRewind();
  // How far after the first gathered picture the picture shown is. At the
  // first picture from there on, the last one before it is drawn in place of
  // the one shown, those before that go behind it for steps back, and the
  // rest are kept for steps on as while held.
  void SetRewindBefore(int ms);
  // The rewind is given up: the pictures gathered go (Hold and ForgetShown
  // give it up too). So is a fetch ahead.
  void EndRewind();
  // While held, the stream asked for again from a time at or before the
  // picture after the last one known (the last kept, else the one shown)
  // brings the pictures that follow it. The pictures decoded from now on are
  // gathered as for a rewind; those up to the last one known are dropped,
  // the rest go after the kept ones for steps on, and steps that waited for
  // a picture draw them. Their stamps, and those of the pictures after them,
  // count on from the pictures before (SetAheadFirst), so that the stamps
  // of the pictures kept and drawn stay one stream's. The stamp of the last
  // picture known; none when not held or no picture is known.
  // resume: the picture after the one shown is wanted, the pictures kept go,
  // and from it on the pictures are drawn as they come, no longer held (a
  // Hold before that turns it into a fetch ahead of the picture shown).
  std::optional<int> BeginAhead(bool resume = false);
  // The stamp, counted as the pictures before, of the first picture of the
  // stream fetched ahead.
  void SetAheadFirst(int stamp);
  // Called once a fetch ahead ended, released when it was a resume's (the
  // pictures are drawn as they come from then on); on the decoding thread or
  // the one that set its first stamp: it must not wait.
  void SetAheadHandler(std::function<void(bool released)> handler) { m_onAhead = std::move(handler); }
  // A rewind or a fetch ahead still gathers pictures.
  bool Gathering() const;
  // While held, the stream was moved: the pictures still decoded of the
  // stream before are dropped, up to the first whose stamp is not after the
  // one decoded before it (a moved stream starts its stamps anew).
  void AwaitMovedStream();
  // Called once a rewind ended, with the stamp of the stream's first
  // picture, before its picture is drawn (drawn false: the stream brought
  // none before the one shown). On the decoding thread or the one that set
  // the rewind's place: it must not wait.
  void SetRewoundHandler(std::function<void(int firstStamp, bool drawn)> handler) {
    m_onRewound = std::move(handler);
  }
  // Called after that, once the rewind's picture is drawn and its stamp
  // told: what waited for the rewind goes on from here, so that a step back
  // it brings is drawn over the rewind's picture, never under it.
  void SetRewoundShownHandler(std::function<void()> handler) { m_onRewoundShown = std::move(handler); }
  // The corrected time stamp over the picture: it shows correctedTime as of
  // now and runs on from there; position 0 left, 1 top, 2 right, 3 bottom,
  // 4 top-left, 5 bottom-left, 6 top-right, 7 bottom-right.
  void SetTimeOverlay(bool enable, int64_t correctedTime, int position);

 private:
  // A 4:2:0 picture where it lies: the decoder's planes while it hands them
  // over, or a kept picture's.
  struct Planes {
    const uint8_t* plane[3];  // Y, U, V
    int pitch[3];
    int width, height;
    static Planes Of(const DB33_PICTURE_PLANES& planes, int width, int height);
  };
  // A picture kept past the decoder's callback: Y, V and U rows without padding.
  struct Picture {
    std::string yv12;
    int width, height, stamp;
    static Picture Copy(const Planes& from, int stamp);
    Planes View() const;
  };
  static void OnDecoded(int32_t port, const DB33_PICTURE_PLANES* planes, const DB33_FRAME_INFO* info, void* user);
  static void OnBand(int32_t port, const DB33_PICTURE_PLANES* planes, const DB33_FRAME_INFO* info, int32_t top,
                     int32_t rows, void* user);
  static void OnDropped(int32_t port, int32_t pictures, int32_t behindMs, void* user);
  // What a picture is scaled from (its rows every rowStep'th) and into.
  struct Scaling {
    int dstW = 0, dstH = 0;
    int rowStep = 1, rows = 0;
    const uint8_t* planes[3] = {};
    int strides[3] = {};
  };
  // Under the drawing lock: the picture's size told, the scaler made for
  // the window as it is; false when there is nothing to draw into.
  bool PrepareLocked(const Planes& picture, Scaling& scaling);
  void Draw(const Planes& picture);
  // A live picture drawn band by band while it is decoded, each band while
  // its rows are still in the cache: a band from the top begins the
  // picture, the others go on with it in order; anything else ends it
  // undrawn, and the picture is drawn whole when decoded.
  void DrawBand(const Planes& picture, int top, int rows);
  void EndBandLocked();
  void AfterDrawn();
  // A held picture drawn: its size and stamp reported as when it was decoded
  // (drawn: it is on the window already).
  void Show(const Planes& picture, int stamp, bool drawn = false);
  void DrawTimeOverlay(HDC dc, int width, int height) const;
  // Once the gathered pictures reach the one shown: the rewind's end, and
  // the picture to draw (none when the stream brought none before it).
  struct Rewound {
    bool ended = false;
    int firstStamp = 0;
    std::optional<Picture> draw;
    bool ahead = false;            // the end of a fetch ahead, not of a rewind
    bool released = false;         // a resume's: the hold ended
    std::deque<Picture> stepped;   // a fetch ahead's pictures for the steps that waited
  };
  Rewound SettleRewindLocked();
  void AfterRewind(Rewound rewound);

  int m_port = -1;
  HWND m_wnd = 0;
  std::mutex m_drawLock;  // the decoding thread's drawing state
  SwsContext* m_scaler = nullptr;
  CDigitalZoom m_zoom;
  int m_brightness = 0, m_contrast = 0, m_saturation = 0;
  bool m_paramsChanged = false;
  int m_width = 0, m_height = 0;
  bool m_timeOverlay = false;
  int64_t m_timeOffset = 0;  // corrected minus real, seconds
  int m_timePosition = 5;
  std::string m_bits;
  // Drawn by anything but the bands (their scaler is then in another place).
  unsigned m_drawCount = 0;
  struct BandDraw {
    bool active = false;
    const uint8_t* picture = nullptr;  // its luma plane
    int width = 0, height = 0;
    Scaling scaling;
    unsigned drawCount = 0;  // m_drawCount at its first band
    HDC dc = 0;
    uint8_t* out = nullptr;
    int outStride = 0;
    int given = 0;   // its rows given so far, from the top
    int scaled = 0;  // the scaler's rows (every rowStep'th) scaled so far
  };
  BandDraw m_band;
  const uint8_t* m_bandDrawn = nullptr;  // the picture the bands drew whole
  std::function<void(int, int)> m_onSize;
  std::function<void(int)> m_onStamp;
  std::function<void(int, int)> m_onDrop;
  mutable std::mutex m_holdLock;  // the held pictures and the steps waiting
  bool m_held = false;
  int m_stepsWaiting = 0;
  std::deque<Picture> m_kept;
  size_t m_shownKept = 0;
  std::deque<Picture> m_behind;  // drawn before the current one, oldest first
  std::optional<Picture> m_current;
  std::function<void(size_t)> m_onKept;
  int m_lastDecoded = -1;  // the stamp of the picture decoded last
  bool m_rewinding = false;
  bool m_rewindFound = false;  // the stream asked for again brought its first picture
  int m_rewindFirst = 0;       // its stamp
  int m_rewindBefore = -1;     // ms from it to the picture shown; -1 not known yet
  std::deque<Picture> m_gathered;
  bool m_ahead = false;       // the pictures gathered are fetched ahead
  bool m_aheadKnown = false;  // m_aheadFirst is set
  bool m_aheadRelease = false;  // the hold ends at the picture fetched ahead
  int m_aheadFirst = 0;       // the stamp the fetched stream's first picture counts as
  int m_aheadAfter = 0;       // the stamp of the last picture known before the fetch
  int m_stampShift = 0;       // added to the stamps of the stream fetched ahead
  bool m_awaitMoved = false;
  std::function<void(bool)> m_onAhead;  // the pictures of the stream before a move are dropped
  std::function<void(int, bool)> m_onRewound;
  std::function<void()> m_onRewoundShown;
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
  // The first picture's steps, on the steady clock (0: not yet).
  std::chrono::steady_clock::time_point m_begun;
  std::atomic<int64_t> m_firstData{0}, m_firstKey{0}, m_firstDecoded{0};
  std::atomic<bool> m_firstDrawn{false};
  std::function<void(const FirstPicture&)> m_onFirstPicture;
};
