/*
 * Plays received stream blocks again from a temporary file, and can also remux them into a file to
 * keep. Start takes over the blocks, and both it and Seek go through Play, which writes the blocks
 * from a chosen one on into a new file and opens a player port on it. Stop gives back the port and
 * removes the file but leaves the blocks, so that Seek and Save still have them. Save works on a
 * port of its own, apart from the playback.
 */
#include "CInstantPlayer.h"

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "gorsuth/gorsuth.h"
#include "mirrel/mirrel.h"

namespace {

constexpr size_t kPiece = 256 * 1024;

}  // namespace

CInstantPlayer::~CInstantPlayer() { Stop(); }

// The zoom is reset here and not in Play, which Seek uses too.
bool CInstantPlayer::Start(HWND wnd, CCellVideo::StreamBlocks blocks) {
  Stop();
  m_wnd = wnd;
  m_zoom.Reset();
  m_blocks = std::move(blocks);
  return Play(0);
}

// Measured between arrival times and cut to whole seconds: 9.8 s gives 9.
int CInstantPlayer::Seconds() const {
  if (m_blocks.empty()) return 0;
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::seconds>(m_blocks.back().first - m_blocks.front().first).count());
}

bool CInstantPlayer::Seek(int second) {
  if (m_blocks.empty()) return false;
  // Playing goes on from the first block that arrived at or after this time: with blocks at 0, 0.4
  // and 1.1 s, second 1 picks the third. A time past the end picks the last block, a negative one
  // the first.
  const auto at = m_blocks.front().first + std::chrono::seconds(second);
  size_t first = 0;
  while (first + 1 < m_blocks.size() && m_blocks[first].first < at) ++first;
  Stop();
  return Play(first);
}

// Callers stop first, since m_port and m_file are overwritten here.
bool CInstantPlayer::Play(size_t first) {
  if (first >= m_blocks.size()) return false;
  std::string name = (std::filesystem::temp_directory_path() / "vellicor-instant-XXXXXX").string();
  // mkstemp creates the file and puts its real name into the string in place.
  const int fd = mkstemp(name.data());
  if (fd < 0) return false;
  bool written = true;
  for (size_t i = first; i < m_blocks.size() && written; ++i) {
    const std::string& block = m_blocks[i].second;
    written = write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size());
  }
  close(fd);
  // Set before the checks below, so that Stop removes the file when one of them fails.
  m_file = name;
  int32_t port = -1;
  if (!written || DB33_Tuvesk_GetPort(&port) == 0) {
    Stop();
    return false;
  }
  if (DB33_Tuvesk_OpenFile(port, name.c_str()) == 0 || DB33_Tuvesk_Play(port, m_wnd) == 0) {
    mirrel_write(5, "Vellicor", "<%d>\t<%s>,Instant playback port %d cannot open: %d", __LINE__,
                 "CInstantPlayer::Play", port, DB33_Tuvesk_GetLastError(port));
    // m_port is not set yet, so Stop would not give this port back.
    DB33_Tuvesk_CloseFile(port);
    DB33_Tuvesk_FreePort(port);
    Stop();
    return false;
  }
  m_port = port;
  // A seek plays from a port of its own: the zoom goes on.
  if (!m_zoom.Region().Whole()) ShowOnPort(m_port, m_zoom.Region());
  return true;
}

void CInstantPlayer::DigitalZoom(const DIGITAL_ZOOM_PARAM& record) {
  m_zoom.Apply(record);
  ShowOnPort(m_port, m_zoom.Region());
}

bool CInstantPlayer::Save(const std::string& path) const {
  if (m_blocks.empty()) return false;
  std::string stream;
  for (const auto& block : m_blocks) stream += block.second;
  int32_t port = -1;
  if (DB33_Tuvesk_GetPort(&port) == 0) return false;
  bool written = false;
  // The buffer has room for the whole stream and one piece more, as the loop below feeds
  // everything without waiting for the decoder. A step that fails skips the rest and leaves
  // written false.
  if (DB33_Tuvesk_SetStreamOpenMode(port, DB33_TUVESK_STREAM_REALTIME) != 0 &&
      DB33_Tuvesk_OpenStream(port, nullptr, 0, static_cast<uint32_t>(stream.size() + kPiece)) != 0 &&
      DB33_Tuvesk_Play(port, 0) != 0 && DB33_Tuvesk_StartClip(port, path.c_str()) != 0) {
    for (size_t at = 0; at < stream.size(); at += kPiece) {
      const size_t length = stream.size() - at < kPiece ? stream.size() - at : kPiece;
      DB33_Tuvesk_InputData(port, reinterpret_cast<const uint8_t*>(stream.data() + at), static_cast<uint32_t>(length));
    }
    // The player says nothing when its input is used up: it is, once no
    // picture has been added for a while (bounded in all).
    constexpr auto kQuiet = std::chrono::milliseconds(300);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int32_t decoded = -1;
    auto changed = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < limit && std::chrono::steady_clock::now() - changed < kQuiet) {
      const int32_t now = DB33_Tuvesk_GetSpecialData(port);
      if (now != decoded) {
        decoded = now;
        changed = std::chrono::steady_clock::now();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    written = DB33_Tuvesk_StopClip(port) != 0;
  }
  DB33_Tuvesk_Stop(port);
  DB33_Tuvesk_CloseStream(port);
  DB33_Tuvesk_FreePort(port);
  return written;
}

// May be called at any time, also twice: the port and the file name are cleared once given up. The
// error code keeps a failed removal from throwing, which matters as the destructor comes through
// here.
void CInstantPlayer::Stop() {
  if (m_port >= 0) {
    DB33_Tuvesk_Stop(m_port);
    DB33_Tuvesk_CloseFile(m_port);
    DB33_Tuvesk_FreePort(m_port);
    m_port = -1;
  }
  if (!m_file.empty()) {
    std::error_code ec;
    std::filesystem::remove(m_file, ec);
    m_file.clear();
  }
}

void CInstantPlayer::Pause(bool pause) {
  if (m_port >= 0) DB33_Tuvesk_Pause(m_port, pause ? 1 : 0);
}

void CInstantPlayer::Step(bool forward) {
  if (m_port >= 0) DB33_Tuvesk_StepFrame(m_port, forward ? 1 : 0);
}
