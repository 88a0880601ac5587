// The decoder of one live window: the media blocks of the plug-in go into a
// player port, and every decoded picture is drawn into the client's video
// window, scaled to its client area (or, with the digital zoom, the chosen
// part of the picture scaled to it).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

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

  bool Open(HWND videoWnd);
  // Stops decoding; the window keeps the last picture.
  void Close();
  void Input(const void* data, int length);
  bool IsOpen() const { return m_port >= 0; }
  HWND Window() const { return m_wnd; }

  // The current picture at the stream's size as a JPEG or BMP file.
  bool Capture(const std::string& path, bool bmp, int& width, int& height);
  // The stream from its next key frame into a file, not re-encoded.
  bool StartClip(const std::string& path);
  bool StopClip();
  // The part of the picture to draw, in picture pixels; an empty rectangle
  // draws the whole picture.
  void SetZoom(const RECT& region);
  // Brightness, contrast and saturation applied to the drawn picture, each
  // 0..100 with 50 for the picture as it is.
  void SetPictureParams(int brightness, int contrast, int saturation);

 private:
  static void OnDecoded(int32_t port, const char* buffer, int32_t size, const DB33_FRAME_INFO* info, void* user,
                        int32_t reserved);
  void Draw(const uint8_t* yv12, int width, int height);

  int m_port = -1;
  HWND m_wnd = 0;
  std::mutex m_drawLock;  // the decoding thread's drawing state
  SwsContext* m_scaler = nullptr;
  RECT m_zoom{};
  int m_brightness = 50, m_contrast = 50, m_saturation = 50;
  bool m_paramsChanged = false;
  int m_width = 0, m_height = 0;
  std::string m_bits;
  std::function<void(int, int)> m_onSize;
  std::atomic<bool> m_clipping{false};
  int m_dropped = 0;
};
