#include "WindowDirectory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "Session.h"
#include "UserFolder.h"

namespace winapi {
namespace {

constexpr uint32_t kMagic = 0x4B575849;  // "KWXI"
constexpr uint32_t kVersion = 3;
// Each layout has a file of its own: programs of builds with another layout
// running side by side in the same folder never lay each other's index out
// afresh under the other's windows.
constexpr char kIndexFile[] = "/window-index-3";
constexpr uint32_t kMaxProcesses = 1024;
constexpr uint32_t kFirstCapacity = 1024;
// A handle is 0x00020002 + 2 * (reuse << kIndexBits | slot).
constexpr uint32_t kIndexBits = 20;
constexpr uint32_t kMaxCapacity = 1u << kIndexBits;
constexpr uint32_t kReuseLimit = 2047;  // keeps handles below 0xFFFF0000
constexpr HWND kFirstHandle = 0x00020002;
constexpr uint32_t kTopLevel = 1;
constexpr uint32_t kMessageOnly = 2;
constexpr uint32_t kIndexed = 4;  // in the chains of its keys
constexpr uint32_t kNoSlot = 0xFFFFFFFFu;
// The keys a window is found by: its class, its title, both.
enum Key : uint32_t { kClassKey, kTitleKey, kPairKey, kKeys };
constexpr uint32_t kBuckets = 4096;  // per key; a power of two
// Liveness bytes of the process records lie far beyond the file's data.
constexpr off_t kLiveBytes = off_t(1) << 40;

std::mutex& LocalMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

void CopyField(char* out, size_t width, const std::string& text) {
  size_t n = std::min(width - 1, text.size());
  std::memcpy(out, text.data(), n);
  std::memset(out + n, 0, width - n);
}

// Class names compare without regard to ASCII case, whatever the locale.
unsigned char AsciiLower(char c) {
  auto u = static_cast<unsigned char>(c);
  return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

// FNV-1a; class names hash in lower case, as they compare.
uint32_t HashOf(const char* text, size_t size, bool lowerCase) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < size; ++i) {
    h = (h ^ (lowerCase ? AsciiLower(text[i]) : static_cast<unsigned char>(text[i]))) * 16777619u;
  }
  return h;
}

uint32_t PairHash(uint32_t classHash, uint32_t titleHash) { return classHash * 0x9E3779B1u ^ titleHash; }

bool SameClass(const char* stored, size_t width, const char* wanted) {
  size_t n = strnlen(stored, width);
  if (std::strlen(wanted) != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (AsciiLower(stored[i]) != AsciiLower(wanted[i])) return false;
  }
  return true;
}

// Titles compare byte for byte: they are GBK texts.
bool SameTitle(const char* stored, size_t width, const char* wanted) {
  size_t n = strnlen(stored, width);
  return std::strlen(wanted) == n && std::memcmp(stored, wanted, n) == 0;
}

HWND HandleOf(uint32_t index, uint32_t reuse) { return kFirstHandle + 2 * ((reuse << kIndexBits) | index); }

bool Decode(HWND hwnd, uint32_t* index) {
  if (hwnd < kFirstHandle || ((hwnd - kFirstHandle) & 1) != 0) return false;
  *index = ((hwnd - kFirstHandle) / 2) & (kMaxCapacity - 1);
  return true;
}

}  // namespace

struct CWindowDirectory::Slot {
  uint32_t hwnd;  // 0 when free
  uint32_t record;  // owner's process record, 1-based
  uint32_t processId;
  uint32_t threadId;
  uint32_t flags;
  uint32_t reuse;
  uint32_t nextFree;
  uint32_t parent;  // GetParent's answer
  uint32_t keys[kKeys];  // hashes; a key's bucket is its low bits
  uint32_t next[kKeys];  // neighbours in each key's bucket ring
  uint32_t prev[kKeys];
  uint32_t reserved;
  char className[64];
  char title[256];
};
static_assert(sizeof(CWindowDirectory::Slot) == 392, "index entries have a fixed layout");
static_assert(offsetof(CWindowDirectory::Slot, className) == 72, "index entries have a fixed layout");

struct ProcessRecord {
  uint32_t pid;
  uint32_t inUse;
};

struct CWindowDirectory::Header {
  uint32_t magic;
  uint32_t version;
  uint32_t capacity;
  uint32_t freeHead;
  ProcessRecord processes[kMaxProcesses];
  uint32_t buckets[kKeys][kBuckets];  // first slot of each ring, kNoSlot for none
  Slot slots[1];  // `capacity` of them
};
static_assert(offsetof(CWindowDirectory::Header, slots) == 16 + 8 * kMaxProcesses + 4 * kKeys * kBuckets,
              "the index has a fixed layout");

namespace {

size_t FileSize(uint32_t capacity) {
  return offsetof(CWindowDirectory::Header, slots) + size_t(capacity) * sizeof(CWindowDirectory::Slot);
}

// Takes (or, with F_UNLCK, tests) the liveness byte of a process record.
bool LiveByte(int fd, uint32_t record, short type, bool test) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = kLiveBytes + record;
  lock.l_len = 1;
  if (!test) return fcntl(fd, F_OFD_SETLK, &lock) == 0;
  // Nobody holding a conflicting lock means nobody lives behind it.
  return fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

}  // namespace

class CWindowDirectory::Lock {
 public:
  explicit Lock(CWindowDirectory& d) : local_(LocalMutex()), d_(d) {
    d_.ReopenAfterFork();
    flock(d_.fd_, LOCK_EX);
  }
  ~Lock() { flock(d_.fd_, LOCK_UN); }
  // The index as it stands (grown by another process meanwhile).
  bool Ready() { return d_.MapLocked(); }

 private:
  std::lock_guard<std::mutex> local_;
  CWindowDirectory& d_;
};

CWindowDirectory& CWindowDirectory::Instance() {
  static auto* directory = new CWindowDirectory;
  return *directory;
}

CWindowDirectory::CWindowDirectory() {
  // The folder must be ours and closed to others: it carries the sockets
  // that deliver messages into our windows. Each session has its own.
  folder_ = SessionFolder(UserFolder("KAVREL_WINAPI_DIR", "kavrel-winapi", {"/tmp"}));
  if (folder_.empty()) return;
  int fd = open((folder_ + kIndexFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  fd_ = fd;
  Lock lock(*this);
  if (!MapLocked()) {
    close(fd_);
    fd_ = -1;
  }
}

bool CWindowDirectory::MapLocked() {
  struct stat st {};
  if (fstat(fd_, &st) != 0) return false;
  if (static_cast<size_t>(st.st_size) < FileSize(kFirstCapacity)) {
    // New (or cut short): laid out afresh.
    if (ftruncate(fd_, 0) != 0 || ftruncate(fd_, static_cast<off_t>(FileSize(kFirstCapacity))) != 0) return false;
    st.st_size = static_cast<off_t>(FileSize(kFirstCapacity));
  }
  auto size = static_cast<size_t>(st.st_size);
  if (size != mapped_) {
    if (header_ != nullptr) munmap(header_, mapped_);
    void* map = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    header_ = map == MAP_FAILED ? nullptr : static_cast<Header*>(map);
    mapped_ = header_ != nullptr ? size : 0;
    if (header_ == nullptr) return false;
  }
  if (header_->magic != kMagic || header_->version != kVersion || FileSize(header_->capacity) > mapped_) {
    std::memset(header_, 0, mapped_);
    header_->magic = kMagic;
    header_->version = kVersion;
    header_->capacity = static_cast<uint32_t>((mapped_ - offsetof(Header, slots)) / sizeof(Slot));
    header_->freeHead = kNoSlot;
    std::memset(header_->buckets, 0xFF, sizeof(header_->buckets));
    for (uint32_t i = header_->capacity; i-- > 0;) {
      header_->slots[i].nextFree = header_->freeHead;
      header_->freeHead = i;
    }
  }
  return true;
}

void CWindowDirectory::ReopenAfterFork() {
  if (ownRecord_ == 0 || ownPid_ == static_cast<DWORD>(getpid())) return;
  // A forked child: the inherited descriptor shares the parent's locks (the
  // index lock and its liveness), so the child takes a description of its
  // own; closing its copy of the old one leaves the parent's locks alone.
  int fd = open((folder_ + kIndexFile).c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return;
  close(fd_);
  fd_ = fd;
  ownRecord_ = 0;
}

bool CWindowDirectory::JoinLocked() {
  auto pid = static_cast<DWORD>(getpid());
  if (ownRecord_ != 0) return true;
  for (uint32_t i = 0; i < kMaxProcesses; ++i) {
    ProcessRecord& r = header_->processes[i];
    if (r.inUse != 0 && RecordAliveLocked(i + 1)) continue;
    if (r.inUse != 0) FreeSlotsOfLocked(i + 1);  // left by a process that ended
    if (!LiveByte(fd_, i + 1, F_RDLCK, false)) continue;
    r.pid = pid;
    r.inUse = 1;
    ownRecord_ = i + 1;
    ownPid_ = pid;
    return true;
  }
  return false;
}

bool CWindowDirectory::RecordAliveLocked(uint32_t record) const {
  if (record == 0 || record > kMaxProcesses || header_->processes[record - 1].inUse == 0) return false;
  if (record == ownRecord_) return true;
  // The byte's lock goes with the last reference to its holder's open file,
  // which the kernel may drop a moment after the process itself has gone
  // (a mapping torn down later): a process that no longer exists keeps
  // nothing alive.
  const auto pid = static_cast<pid_t>(header_->processes[record - 1].pid);
  if (pid <= 0 || (kill(pid, 0) != 0 && errno == ESRCH)) return false;
  return LiveByte(fd_, record, F_WRLCK, true);
}

void CWindowDirectory::FreeSlotsOfLocked(uint32_t record) {
  for (uint32_t i = 0; i < header_->capacity; ++i) {
    const Slot& slot = header_->slots[i];
    if (slot.hwnd != 0 && slot.record == record) FreeLocked(i);
  }
  header_->processes[record - 1].inUse = 0;
}

void CWindowDirectory::FreeLocked(uint32_t index) {
  UnlinkLocked(index);
  Slot& slot = header_->slots[index];
  slot.hwnd = 0;
  slot.nextFree = header_->freeHead;
  header_->freeHead = index;
}

// Into each key's chain, among the slots in index order. A chain is a ring
// (the head's previous is the last), so a slot taken from the end of the
// index, as most new windows are, goes in at once.
void CWindowDirectory::LinkLocked(uint32_t index) {
  Slot& slot = header_->slots[index];
  for (uint32_t k = 0; k < kKeys; ++k) {
    uint32_t& head = header_->buckets[k][slot.keys[k] & (kBuckets - 1)];
    if (head == kNoSlot) {
      head = slot.next[k] = slot.prev[k] = index;
      continue;
    }
    // After the last slot of lower index; after the last of all when it
    // comes first.
    uint32_t before = header_->slots[head].prev[k];
    while (before > index && before != head) before = header_->slots[before].prev[k];
    bool first = before > index;
    if (first) before = header_->slots[head].prev[k];
    uint32_t after = header_->slots[before].next[k];
    slot.prev[k] = before;
    slot.next[k] = after;
    header_->slots[before].next[k] = index;
    header_->slots[after].prev[k] = index;
    if (first) head = index;
  }
  slot.flags |= kIndexed;
}

void CWindowDirectory::UnlinkLocked(uint32_t index) {
  Slot& slot = header_->slots[index];
  if (!(slot.flags & kIndexed)) return;
  for (uint32_t k = 0; k < kKeys; ++k) {
    uint32_t& head = header_->buckets[k][slot.keys[k] & (kBuckets - 1)];
    if (slot.next[k] == index) {
      head = kNoSlot;
      continue;
    }
    header_->slots[slot.prev[k]].next[k] = slot.next[k];
    header_->slots[slot.next[k]].prev[k] = slot.prev[k];
    if (head == index) head = slot.next[k];
  }
  slot.flags &= ~kIndexed;
}

// The entry's kind, parent and texts; linked when others may find it.
void CWindowDirectory::FillLocked(Slot& slot, const DirectoryEntry& entry) {
  auto index = static_cast<uint32_t>(&slot - header_->slots);
  UnlinkLocked(index);
  slot.flags = (entry.topLevel ? kTopLevel : 0) | (entry.messageOnly ? kMessageOnly : 0);
  slot.parent = entry.parent;
  CopyField(slot.className, sizeof(slot.className), entry.className);
  CopyField(slot.title, sizeof(slot.title), entry.title);
  slot.keys[kClassKey] = HashOf(slot.className, strnlen(slot.className, sizeof(slot.className)), true);
  slot.keys[kTitleKey] = HashOf(slot.title, strnlen(slot.title, sizeof(slot.title)), false);
  slot.keys[kPairKey] = PairHash(slot.keys[kClassKey], slot.keys[kTitleKey]);
  if (entry.topLevel && !entry.messageOnly) LinkLocked(index);
}

bool CWindowDirectory::ReclaimLocked() {
  bool any = false;
  for (uint32_t i = 0; i < kMaxProcesses; ++i) {
    if (header_->processes[i].inUse != 0 && !RecordAliveLocked(i + 1)) {
      FreeSlotsOfLocked(i + 1);
      any = true;
    }
  }
  return any && header_->freeHead != kNoSlot;
}

bool CWindowDirectory::GrowLocked() {
  uint32_t old = header_->capacity;
  if (old >= kMaxCapacity) return false;
  uint32_t grown = std::min(old * 2, kMaxCapacity);
  if (ftruncate(fd_, static_cast<off_t>(FileSize(grown))) != 0 || !MapLocked()) return false;
  for (uint32_t i = grown; i-- > old;) {
    header_->slots[i].nextFree = header_->freeHead;
    header_->freeHead = i;
  }
  header_->capacity = grown;
  return true;
}

CWindowDirectory::Slot* CWindowDirectory::SlotOfLocked(HWND hwnd) {
  uint32_t index = 0;
  if (!Decode(hwnd, &index) || index >= header_->capacity) return nullptr;
  Slot& slot = header_->slots[index];
  return slot.hwnd == hwnd ? &slot : nullptr;
}

DirectoryEntry CWindowDirectory::EntryOfLocked(const Slot& slot) const {
  DirectoryEntry e;
  e.hwnd = slot.hwnd;
  e.processId = slot.processId;
  e.threadId = slot.threadId;
  e.topLevel = (slot.flags & kTopLevel) != 0;
  e.messageOnly = (slot.flags & kMessageOnly) != 0;
  e.parent = slot.parent;
  e.className.assign(slot.className, strnlen(slot.className, sizeof(slot.className)));
  e.title.assign(slot.title, strnlen(slot.title, sizeof(slot.title)));
  return e;
}

HWND CWindowDirectory::Allocate(const DirectoryEntry& entry) {
  if (!Available()) return 0;
  Lock lock(*this);
  if (!lock.Ready() || !JoinLocked()) return 0;
  if (header_->freeHead == kNoSlot && !ReclaimLocked() && !GrowLocked()) return 0;
  uint32_t index = header_->freeHead;
  Slot& slot = header_->slots[index];
  header_->freeHead = slot.nextFree;
  slot.reuse = (slot.reuse + 1) % kReuseLimit;
  slot.hwnd = HandleOf(index, slot.reuse);
  slot.record = ownRecord_;
  slot.processId = ownPid_;
  slot.threadId = entry.threadId;
  slot.flags = 0;
  FillLocked(slot, entry);
  return slot.hwnd;
}

void CWindowDirectory::Update(HWND hwnd, const DirectoryEntry& entry) {
  if (!Available()) return;
  Lock lock(*this);
  if (!lock.Ready()) return;
  Slot* slot = SlotOfLocked(hwnd);
  if (slot == nullptr || slot->record != ownRecord_) return;
  FillLocked(*slot, entry);
}

void CWindowDirectory::Remove(HWND hwnd) {
  if (!Available()) return;
  Lock lock(*this);
  if (!lock.Ready()) return;
  Slot* slot = SlotOfLocked(hwnd);
  if (slot == nullptr || slot->record != ownRecord_) return;
  FreeLocked(static_cast<uint32_t>(slot - header_->slots));
}

std::optional<DirectoryEntry> CWindowDirectory::Find(HWND hwnd) {
  if (!Available() || hwnd == 0) return std::nullopt;
  Lock lock(*this);
  if (!lock.Ready()) return std::nullopt;
  Slot* slot = SlotOfLocked(hwnd);
  if (slot == nullptr || !RecordAliveLocked(slot->record)) return std::nullopt;
  return EntryOfLocked(*slot);
}

HWND CWindowDirectory::FindOtherTopLevel(const char* className, const char* title) {
  if (!Available()) return 0;
  Lock lock(*this);
  if (!lock.Ready()) return 0;
  auto matches = [&](const Slot& slot) {
    return slot.hwnd != 0 && (slot.flags & kIndexed) && slot.record != ownRecord_ &&
           (className == nullptr || SameClass(slot.className, sizeof(slot.className), className)) &&
           (title == nullptr || SameTitle(slot.title, sizeof(slot.title), title)) && RecordAliveLocked(slot.record);
  };
  if (className == nullptr && title == nullptr) {
    for (uint32_t i = 0; i < header_->capacity; ++i) {
      if (matches(header_->slots[i])) return header_->slots[i].hwnd;
    }
    return 0;
  }
  uint32_t classHash = className ? HashOf(className, std::strlen(className), true) : 0;
  uint32_t titleHash = title ? HashOf(title, std::strlen(title), false) : 0;
  Key key = className == nullptr ? kTitleKey : title == nullptr ? kClassKey : kPairKey;
  uint32_t hash = key == kClassKey ? classHash : key == kTitleKey ? titleHash : PairHash(classHash, titleHash);
  uint32_t head = header_->buckets[key][hash & (kBuckets - 1)];
  for (uint32_t i = head; i != kNoSlot;) {
    const Slot& slot = header_->slots[i];
    if (slot.keys[key] == hash && matches(slot)) return slot.hwnd;
    i = slot.next[key] == head ? kNoSlot : slot.next[key];
  }
  return 0;
}

}  // namespace winapi
