// Instant playback of a live window: the last seconds of its stream played
// again, at their own pace, into the window the client gives for it.
#pragma once

#include <string>

#include "winapi/windows.h"

class CInstantPlayer {
 public:
  CInstantPlayer() = default;
  ~CInstantPlayer();
  CInstantPlayer(const CInstantPlayer&) = delete;
  CInstantPlayer& operator=(const CInstantPlayer&) = delete;

  // Plays `stream` (the bytes the live window received) into `wnd`.
  bool Start(HWND wnd, const std::string& stream);
  void Stop();
  void Pause(bool pause);
  bool IsPlaying() const { return m_port >= 0; }

 private:
  int m_port = -1;
};
