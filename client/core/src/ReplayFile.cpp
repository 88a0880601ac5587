/*
 * Moves a replay record between processes through a file that serves one read. FillReplaySession
 * copies the launch data into the session block, WriteReplayFile stores the record with its
 * secrets blanked, and ReadReplayFile loads it and deletes the file. The record is written as raw
 * bytes, so writer and reader must share the same struct layout.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "codepage/codepage.h"
#include "core/ReplayFileInfo.h"

void FillReplaySession(REPLAY_SESSION_BLOCK& out, const LAUNCH_PLATFORM_DATA& in) {
  // Reset first, so fields not copied below keep nothing of an earlier session.
  out = REPLAY_SESSION_BLOCK{};
  codepage::CopyField(out.storageAddress, in.storageAddress);
  out.storagePort = in.storagePort;
  codepage::CopyField(out.storageUser, in.storageUser);
  codepage::CopyField(out.wsAddress, in.wsAddress);
  out.wsPort = in.wsPort;
  codepage::CopyField(out.platformUser, in.platformUser);
  codepage::CopyField(out.platformData, in.platformData);
  codepage::CopyField(out.archiveCode, in.archiveCode);
}

int ReadReplayFile(const std::string& path, REPLAY_FILE_INFO& out) {
  FILE* file = std::fopen(path.c_str(), "rb+");
  if (file == nullptr) return 0;
  // The bytes are read in place: a short file overwrites only its part.
  const size_t got = std::fread(&out, 1, sizeof out, file);
  (void)got;
  std::fclose(file);
  std::remove(path.c_str());
  return 1;
}

int WriteReplayFile(const std::string& path, const REPLAY_FILE_INFO& in) {
  if (in.windowCount == 0) return 0;
  // The blanking below works on a copy, because the caller still needs its own passwords and
  // tickets.
  auto record = std::make_unique<REPLAY_FILE_INFO>(in);
  std::memset(record->session.storagePassword, 0, sizeof record->session.storagePassword);
  std::memset(record->session.storageToken, 0, sizeof record->session.storageToken);
  for (REPLAY_CELL_ENTRY& entry : record->entries) {
    std::memset(entry.camera.ticket, 0, sizeof entry.camera.ticket);
    std::memset(entry.camera.loginName, 0, sizeof entry.camera.loginName);
    std::memset(entry.camera.loginPassword, 0, sizeof entry.camera.loginPassword);
  }
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return 0;
  ::fchmod(fd, 0600);  // an older file may have been made with wider rights
  FILE* file = ::fdopen(fd, "wb+");
  if (file == nullptr) {
    ::close(fd);
    // fdopen takes over fd only on success, so the failure path closes it itself.
    return 0;
  }
  const bool written = std::fwrite(record.get(), sizeof *record, 1, file) == 1;
  // fclose comes first in the test so that it runs even after a failed write; it also reports
  // errors from flushing.
  return std::fclose(file) == 0 && written ? 1 : 0;
}
