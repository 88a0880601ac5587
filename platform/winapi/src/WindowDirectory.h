// The directory of windows shared by every process of one user: a table in a
// file that the first process to need it creates, in a folder only that user
// can reach (KAVREL_WINAPI_DIR, else $XDG_RUNTIME_DIR/kavrel-winapi, else
// /tmp/kavrel-winapi-<uid>). Window handles are allocated from it, so they
// are unique across the processes, and every window is entered with its
// owner, so another process can find it, test it and reach it. An entry
// whose process has ended counts as gone (the table is swept lazily).
//
// Access is serialised with flock on the table file, which a dying process
// drops by itself, plus a mutex for the threads of this process.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "winapi/wintypes.h"

namespace winapi {

struct DirectoryEntry {
  HWND hwnd = 0;
  DWORD processId = 0;
  DWORD threadId = 0;
  bool topLevel = false;
  bool messageOnly = false;
  std::string className;
  std::string title;
};

class CWindowDirectory {
 public:
  static CWindowDirectory& Instance();

  // False when the shared folder cannot be used safely; the layer then
  // works within this process only.
  bool Available() const { return table_ != nullptr; }
  const std::string& Folder() const { return folder_; }

  // A handle unique among the live windows of every process, entered for
  // this process at once; 0 when the table is full.
  HWND Allocate(const DirectoryEntry& entry);
  void Update(HWND hwnd, const DirectoryEntry& entry);
  void Remove(HWND hwnd);
  // The entry of a live window of any process.
  std::optional<DirectoryEntry> Find(HWND hwnd);
  // Live top-level windows of other processes, in table order.
  std::vector<DirectoryEntry> OtherTopLevel();

  static bool ProcessAlive(DWORD pid, uint64_t startTime);
  static uint64_t StartTimeOf(DWORD pid);

 public:
  struct Table;
  struct Slot;

 private:
  CWindowDirectory();
  class Lock;
  Slot* FindSlot(HWND hwnd);
  bool SlotAlive(const Slot& slot) const;

  std::string folder_;
  int fd_ = -1;
  Table* table_ = nullptr;
  uint64_t ownStart_ = 0;
  DWORD ownPid_ = 0;
};

}  // namespace winapi
