/*
 * Plays one local file through a port of the player library and draws it into a window. Open takes
 * the port and Close gives it back; between them m_port is valid, and -1 marks that nothing is
 * open. The library calls OnDecoded for decoded pictures, and that callback drives both the
 * position reports and the clip size check, so neither advances while no pictures are decoded.
 */
#include "CLocalFilePlayer.h"

#include <filesystem>

#include "PortPicture.h"
#include "gorsuth/gorsuth.h"
#include "mirrel/mirrel.h"

CLocalFilePlayer::~CLocalFilePlayer() { Close(); }

// Returns the file's length as the library gives it, or -1. The callback is set before Play so the
// first pictures are not missed, and m_port is stored only after every step has succeeded.
int CLocalFilePlayer::Open(const std::string& path, HWND wnd) {
  Close();
  int32_t port = -1;
  if (DB33_Tuvesk_GetPort(&port) == 0) return -1;
  if (DB33_Tuvesk_OpenFile(port, path.c_str()) == 0 ||
      DB33_Tuvesk_SetDecPlanesCallBack(port, OnDecoded, this) == 0 || DB33_Tuvesk_Play(port, wnd) == 0) {
    mirrel_write(5, "Vellicor", "<%d>\t<%s>,File %s cannot be played: %d", __LINE__, "CLocalFilePlayer::Open",
                 path.c_str(), DB33_Tuvesk_GetLastError(port));
    DB33_Tuvesk_CloseFile(port);
    DB33_Tuvesk_FreePort(port);
    return -1;
  }
  m_port = port;
  m_wnd = wnd;
  m_zoom.Reset();
  m_reported = -1;
  return static_cast<int>(DB33_Tuvesk_GetFileTime(port));
}

void CLocalFilePlayer::DigitalZoom(const DIGITAL_ZOOM_PARAM& record) {
  m_zoom.Apply(record);
  ShowOnPort(m_port, m_zoom.Region());
}

// The clip is ended first, while the port is still valid, and m_port is cleared last. A second
// call returns at once.
void CLocalFilePlayer::Close() {
  if (m_port < 0) return;
  StopClip();
  DB33_Tuvesk_Stop(m_port);
  DB33_Tuvesk_CloseFile(m_port);
  DB33_Tuvesk_FreePort(m_port);
  m_port = -1;
}

void CLocalFilePlayer::OnDecoded(int32_t port, const DB33_PICTURE_PLANES*, const DB33_FRAME_INFO*, void* user) {
  auto* self = static_cast<CLocalFilePlayer*>(user);
  const int second = static_cast<int>(DB33_Tuvesk_GetPlayedTime(port));
  // Reports a second once, however many pictures fall into it; a seek backwards counts as a change
  // too.
  if (self->m_reported.exchange(second) != second && self->m_onPosition) self->m_onPosition(second);
  self->CheckClipSize();
}

// Copies path and limit under the lock, so the file query and the callback run without it. With a
// limit of 1000000, the first check that finds 1000000 bytes or more calls m_onClipFull, and the
// exchange keeps later ones silent. The clip itself is not stopped here.
void CLocalFilePlayer::CheckClipSize() {
  std::string path;
  int64_t limit = 0;
  {
    std::lock_guard<std::mutex> hold(m_clipLock);
    path = m_clipPath;
    limit = m_clipLimit;
  }
  if (path.empty() || limit <= 0 || m_clipFullSent) return;
  // With an error code, a file that cannot be queried skips this check instead of throwing.
  std::error_code ec;
  const std::uintmax_t written = std::filesystem::file_size(path, ec);
  if (!ec && static_cast<int64_t>(written) >= limit && !m_clipFullSent.exchange(true) && m_onClipFull) m_onClipFull();
}

bool CLocalFilePlayer::Capture(const std::string& path, bool bmp, int& width, int& height) {
  return SavePortPicture(m_port, path, bmp, width, height);
}

bool CLocalFilePlayer::StartClip(const std::string& path, int64_t maxBytes) {
  if (m_port < 0 || DB33_Tuvesk_StartClip(m_port, path.c_str()) == 0) return false;
  m_clipFullSent = false;
  std::lock_guard<std::mutex> hold(m_clipLock);
  m_clipPath = path;
  m_clipLimit = maxBytes;
  return true;
}

// Clearing the path first ends the size checks and makes a second call return false.
bool CLocalFilePlayer::StopClip() {
  {
    std::lock_guard<std::mutex> hold(m_clipLock);
    if (m_clipPath.empty()) return false;
    m_clipPath.clear();
  }
  return m_port >= 0 && DB33_Tuvesk_StopClip(m_port) != 0;
}

void CLocalFilePlayer::Seek(int second) {
  // The library takes milliseconds: second 90 becomes 90000.
  if (m_port >= 0 && second >= 0) DB33_Tuvesk_SetPlayedTimeEx(m_port, static_cast<uint32_t>(second) * 1000u);
}

void CLocalFilePlayer::Pause(bool pause) {
  if (m_port >= 0) DB33_Tuvesk_Pause(m_port, pause ? 1 : 0);
}

void CLocalFilePlayer::Step(bool forward) {
  if (m_port >= 0) DB33_Tuvesk_StepFrame(m_port, forward ? 1 : 0);
}

// Play goes back to normal speed; each Fast doubles it, each Slow halves it.
void CLocalFilePlayer::Speed(int index) {
  // Index 3 is normal speed: 5 runs Fast twice for four times the speed, 1 runs Slow twice for a
  // quarter. Play comes first because the steps would otherwise add to the speed already set.
  if (m_port < 0 || index < 0 || index > 6) return;
  DB33_Tuvesk_Play(m_port, m_wnd);
  for (int i = 3; i < index; ++i) DB33_Tuvesk_Fast(m_port);
  for (int i = index; i < 3; ++i) DB33_Tuvesk_Slow(m_port);
}
