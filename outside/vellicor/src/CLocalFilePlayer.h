// A local record file played in a playback cell (command 10): the player
// library opens the file and draws it into the cell's window; the position
// is reported whenever its second changes.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "winapi/windows.h"

struct DB33_FRAME_INFO;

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

 private:
  static void OnDecoded(int32_t port, const char* buffer, int32_t size, const DB33_FRAME_INFO* info, void* user,
                        int32_t reserved);

  int32_t m_port = -1;
  HWND m_wnd = 0;
  std::atomic<int> m_reported{-1};
  std::function<void(int)> m_onPosition;
};
