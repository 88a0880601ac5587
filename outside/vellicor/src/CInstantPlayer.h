// Instant playback of a live window: the last seconds of its stream played
// again, at their own pace, into the window the client gives for it. The
// stream is played as a file of its own, so that frame steps go either way.
#pragma once

#include <string>

#include "CCellVideo.h"
#include "DigitalZoom.h"
#include "winapi/windows.h"

class CInstantPlayer {
 public:
  CInstantPlayer() = default;
  ~CInstantPlayer();
  CInstantPlayer(const CInstantPlayer&) = delete;
  CInstantPlayer& operator=(const CInstantPlayer&) = delete;

  // Plays the blocks the live window received into `wnd`; false when there are none.
  bool Start(HWND wnd, CCellVideo::StreamBlocks blocks);
  // Plays again from `second` seconds after the first block.
  bool Seek(int second);
  // Writes the blocks into a file, remuxed (the container by the name's
  // ending), from their first key frame: false when nothing was written.
  bool Save(const std::string& path) const;
  // The seconds the blocks span.
  int Seconds() const;
  void Stop();
  void Pause(bool pause);
  // Pauses and shows the next picture, or the one before the picture shown.
  void Step(bool forward);
  // A record of the client's digital zoom (the whole picture again on each Start).
  void DigitalZoom(const DIGITAL_ZOOM_PARAM& record);
  bool IsPlaying() const { return m_port >= 0; }

 private:
  bool Play(size_t first);

  int m_port = -1;
  HWND m_wnd = 0;
  CDigitalZoom m_zoom;
  std::string m_file;  // the stream played, removed at the stop
  CCellVideo::StreamBlocks m_blocks;
};
