/*
 * Feeds a whole recorded stream into one player port, which plays it into the window. m_port is
 * both the handle and the playing flag: Start sets it only after everything has opened, and Stop
 * puts it back to -1, so Stop and Pause do nothing in between.
 */
#include "CInstantPlayer.h"

#include "gorsuth/gorsuth.h"
#include "mirrel/mirrel.h"

namespace {

constexpr size_t kPiece = 256 * 1024;

}  // namespace

CInstantPlayer::~CInstantPlayer() { Stop(); }

bool CInstantPlayer::Start(HWND wnd, const std::string& stream) {
  Stop();
  if (stream.empty()) return false;
  int32_t port = -1;
  if (DB33_Tuvesk_GetPort(&port) == 0) return false;
  // The whole recording fits into the input buffer, so nothing waits for room.
  const uint32_t buffer = static_cast<uint32_t>(stream.size() + kPiece);
  if (DB33_Tuvesk_SetStreamOpenMode(port, DB33_TUVESK_STREAM_FILE) == 0 ||
      DB33_Tuvesk_OpenStream(port, nullptr, 0, buffer) == 0 || DB33_Tuvesk_Play(port, wnd) == 0) {
    mirrel_write(5, "Vellicor", "<%d>\t<%s>,Instant playback port %d cannot open: %d", __LINE__,
                 "CInstantPlayer::Start", port, DB33_Tuvesk_GetLastError(port));
    // The port is not in m_port yet, so Stop would not release it.
    DB33_Tuvesk_CloseStream(port);
    DB33_Tuvesk_FreePort(port);
    return false;
  }
  for (size_t at = 0; at < stream.size(); at += kPiece) {
    // The last piece is what remains: 600 KiB go in as 256, 256 and 88.
    const size_t length = stream.size() - at < kPiece ? stream.size() - at : kPiece;
    DB33_Tuvesk_InputData(port, reinterpret_cast<const uint8_t*>(stream.data() + at), static_cast<uint32_t>(length));
  }
  m_port = port;
  return true;
}

void CInstantPlayer::Stop() {
  if (m_port < 0) return;
  DB33_Tuvesk_Stop(m_port);
  DB33_Tuvesk_CloseStream(m_port);
  DB33_Tuvesk_FreePort(m_port);
  m_port = -1;
}

void CInstantPlayer::Pause(bool pause) {
  if (m_port >= 0) DB33_Tuvesk_Pause(m_port, pause ? 1 : 0);
}
