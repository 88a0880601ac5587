// The directory of windows shared by every process of one user's session
// (Session.h): an index file ("window-index-3", named after its layout)
// that the first process to need it creates, in the session's folder inside
// one only that user can reach (UserFolder.h). Window handles are allocated
// from it, so they are unique across the processes of the session, and
// every window is entered with its owner, so another process of the session
// can find it, test it and reach it; windows of other sessions are out of
// its sight.
//
// A handle names its slot (and the slot's reuse count), so finding, changing
// and removing an entry look at one slot. Free slots form a list; the index
// grows when none is left, so no number of windows of one program can stop
// the others. Each process that enters windows holds a record of its own,
// kept alive by an open-file-description lock on the record's byte of the
// file: the kernel drops it the moment the process ends, so an entry counts
// only while its owner's lock stands (no /proc look-up per window), and the
// slots of ended processes are reclaimed when their record is reused or the
// free list runs dry. A process forked from one that used the directory
// takes a record of its own on first use.
//
// The windows another process can find with FindWindow (top-level, not
// message-only) are also chained by the hashes of their class (in lower
// case), their title and the two together, one chain per bucket kept in
// slot order, so a look-up walks the few windows that share its bucket and
// still meets the first match in index order.
//
// Access is serialised with flock on the file, which a dying process drops
// by itself, plus a mutex for the threads of this process.
#pragma once

#include <optional>
#include <string>

#include "winapi/wintypes.h"

namespace winapi {

struct DirectoryEntry {
  HWND hwnd = 0;
  DWORD processId = 0;
  DWORD threadId = 0;
  bool topLevel = false;
  bool messageOnly = false;
  HWND parent = 0;  // what GetParent gives: a child's parent, a pop-up's owner
  std::string className;
  std::string title;
};

class CWindowDirectory {
 public:
  static CWindowDirectory& Instance();

  // False when the shared folder cannot be used safely; the layer then
  // works within this process only.
  bool Available() const { return fd_ >= 0; }
  const std::string& Folder() const { return folder_; }

  // A handle unique among the live windows of every process, entered for
  // this process at once; 0 when the index cannot grow any more.
  HWND Allocate(const DirectoryEntry& entry);
  void Update(HWND hwnd, const DirectoryEntry& entry);
  void Remove(HWND hwnd);
  // The entry of a live window of any process.
  std::optional<DirectoryEntry> Find(HWND hwnd);
  // The first live top-level window of another process, in index order,
  // whose class (without regard to ASCII case) and title (byte for byte)
  // are those given; a null name matches any. Message-only windows are
  // never found. 0 for none.
  HWND FindOtherTopLevel(const char* className, const char* title);

  struct Header;
  struct Slot;

 private:
  CWindowDirectory();
  class Lock;
  void ReopenAfterFork();
  bool MapLocked();
  bool JoinLocked();
  bool RecordAliveLocked(uint32_t record) const;
  void FreeSlotsOfLocked(uint32_t record);
  bool ReclaimLocked();
  bool GrowLocked();
  Slot* SlotOfLocked(HWND hwnd);
  DirectoryEntry EntryOfLocked(const Slot& slot) const;
  void FillLocked(Slot& slot, const DirectoryEntry& entry);
  void LinkLocked(uint32_t index);
  void UnlinkLocked(uint32_t index);
  void FreeLocked(uint32_t index);

  std::string folder_;
  int fd_ = -1;
  Header* header_ = nullptr;
  size_t mapped_ = 0;
  DWORD ownPid_ = 0;      // the process that joined; a fork joins again
  uint32_t ownRecord_ = 0;  // 1-based; 0 before joining
};

}  // namespace winapi
