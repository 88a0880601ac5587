// A local record file played in a playback cell (command 10): the player
// library opens the file and draws it into the cell's window; the position
// is reported whenever its second changes.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "DigitalZoom.h"
#include "winapi/windows.h"

struct DB33_FRAME_INFO;
struct DB33_PICTURE_PLANES;

class CLocalFilePlayer {
 public:
  CLocalFilePlayer() = default;
  ~CLocalFilePlayer();
  CLocalFilePlayer(const CLocalFilePlayer&) = delete;
  CLocalFilePlayer& operator=(const CLocalFilePlayer&) = delete;

  // Called on the decoding thread with the played second: it must not wait.
  void SetPositionHandler(std::function<void(int second)> handler) { m_onPosition = std::move(handler); }
  // The file's length in seconds, or -1 when it cannot be played.
  int Open(const std::string& path, HWND wnd);
  void Close();
  bool IsOpen() const { return m_port >= 0; }
  void Seek(int second);
  void Pause(bool pause);
  // Speed index 0..6: 1/8 to 8 times.
  void Speed(int index);
  // Pauses and shows the next picture, or the one before the picture shown.
  void Step(bool forward);

  // A record of the client's digital zoom (the whole picture again on each Open).
  void DigitalZoom(const DIGITAL_ZOOM_PARAM& record);

  // The picture decoded last, at the file's size, as a JPEG or BMP file.
  bool Capture(const std::string& path, bool bmp, int& width, int& height);
  // The file's stream from the key frame before the picture shown into a
  // clip file, not re-encoded, as it plays on. Once the clip file holds
  // about maxBytes (0: no limit), the clip-full handler is called once, on
  // the decoding thread: it must not wait.
  bool StartClip(const std::string& path, int64_t maxBytes);
  void SetClipFullHandler(std::function<void()> handler) { m_onClipFull = std::move(handler); }
  // Ends the clip file: false when nothing went into it.
  bool StopClip();

 private:
  static void OnDecoded(int32_t port, const DB33_PICTURE_PLANES* planes, const DB33_FRAME_INFO* info, void* user);
  // Tells the clip-full handler once the clip file reached its limit.
  void CheckClipSize();

  int32_t m_port = -1;
  HWND m_wnd = 0;
  CDigitalZoom m_zoom;
  std::atomic<int> m_reported{-1};
  std::function<void(int)> m_onPosition;
  std::mutex m_clipLock;  // the clip's file, read on the decoding thread
  std::string m_clipPath;
  int64_t m_clipLimit = 0;
  std::atomic<bool> m_clipFullSent{false};
  std::function<void()> m_onClipFull;
};
