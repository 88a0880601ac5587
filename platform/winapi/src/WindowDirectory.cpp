#include "WindowDirectory.h"

#include "UserFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <mutex>

namespace winapi {
namespace {

constexpr uint32_t kMagic = 0x4B575744;  // "KWWD"
constexpr uint32_t kVersion = 1;
constexpr uint32_t kCapacity = 4096;
constexpr HWND kFirstHandle = 0x00020000;
constexpr HWND kLastHandle = 0xFFFF0000u;
constexpr uint32_t kTopLevel = 1;
constexpr uint32_t kMessageOnly = 2;

std::mutex& LocalMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

void CopyField(char* out, size_t width, const std::string& text) {
  size_t n = std::min(width - 1, text.size());
  std::memcpy(out, text.data(), n);
  std::memset(out + n, 0, width - n);
}


}  // namespace

struct CWindowDirectory::Slot {
  uint32_t hwnd;
  uint32_t processId;
  uint32_t threadId;
  uint32_t flags;
  uint64_t startTime;
  char className[64];
  char title[256];
};
static_assert(sizeof(CWindowDirectory::Slot) == 344, "directory entries have a fixed layout");

struct CWindowDirectory::Table {
  uint32_t magic;
  uint32_t version;
  uint32_t capacity;
  uint32_t nextHandle;
  Slot slots[kCapacity];
};
static_assert(offsetof(CWindowDirectory::Table, slots) == 16, "the table header is 16 bytes");

class CWindowDirectory::Lock {
 public:
  explicit Lock(int fd) : local_(LocalMutex()), fd_(fd) { flock(fd_, LOCK_EX); }
  ~Lock() { flock(fd_, LOCK_UN); }

 private:
  std::lock_guard<std::mutex> local_;
  int fd_;
};

CWindowDirectory& CWindowDirectory::Instance() {
  static auto* directory = new CWindowDirectory;
  return *directory;
}

CWindowDirectory::CWindowDirectory() {
  ownPid_ = static_cast<DWORD>(getpid());
  ownStart_ = StartTimeOf(ownPid_);
  // The folder must be ours and closed to others: it carries the sockets
  // that deliver messages into our windows.
  folder_ = UserFolder("KAVREL_WINAPI_DIR", "kavrel-winapi", {"/tmp"});
  if (folder_.empty()) return;
  std::string path = folder_ + "/windows";
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  flock(fd, LOCK_EX);
  struct stat st{};
  fstat(fd, &st);
  bool fresh = static_cast<size_t>(st.st_size) < sizeof(Table);
  if (fresh && ftruncate(fd, sizeof(Table)) != 0) {
    flock(fd, LOCK_UN);
    close(fd);
    return;
  }
  void* map = mmap(nullptr, sizeof(Table), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (map == MAP_FAILED) {
    flock(fd, LOCK_UN);
    close(fd);
    return;
  }
  auto* table = static_cast<Table*>(map);
  if (fresh || table->magic != kMagic || table->version != kVersion) {
    std::memset(table, 0, sizeof(Table));
    table->magic = kMagic;
    table->version = kVersion;
    table->capacity = kCapacity;
    table->nextHandle = kFirstHandle;
  }
  flock(fd, LOCK_UN);
  fd_ = fd;
  table_ = table;
}

uint64_t CWindowDirectory::StartTimeOf(DWORD pid) {
  // Read with plain calls: this runs on every look-up of a foreign window.
  char path[32];
  std::snprintf(path, sizeof(path), "/proc/%u/stat", pid);
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char buffer[1024];
  ssize_t n = read(fd, buffer, sizeof(buffer) - 1);
  close(fd);
  if (n <= 0) return 0;
  buffer[n] = '\0';
  const char* p = std::strrchr(buffer, ')');
  if (p == nullptr || p[1] != ' ') return 0;
  p += 2;
  // The state is field 3; a process that has ended but is not reaped yet
  // owns no windows any more.
  if (*p == 'Z' || *p == 'X') return 0;
  // starttime is field 22.
  for (int field = 3; field < 22 && p != nullptr; ++field) {
    p = std::strchr(p, ' ');
    if (p != nullptr) ++p;
  }
  return p != nullptr ? std::strtoull(p, nullptr, 10) : 0;
}

bool CWindowDirectory::ProcessAlive(DWORD pid, uint64_t startTime) {
  uint64_t now = StartTimeOf(pid);
  return now != 0 && now == startTime;
}

bool CWindowDirectory::SlotAlive(const Slot& slot) const {
  if (slot.hwnd == 0) return false;
  if (slot.processId == ownPid_) return slot.startTime == ownStart_;
  return ProcessAlive(slot.processId, slot.startTime);
}

CWindowDirectory::Slot* CWindowDirectory::FindSlot(HWND hwnd) {
  for (auto& slot : table_->slots) {
    if (slot.hwnd == hwnd) return &slot;
  }
  return nullptr;
}

HWND CWindowDirectory::Allocate(const DirectoryEntry& entry) {
  if (table_ == nullptr) return 0;
  Lock lock(fd_);
  Slot* free = nullptr;
  for (auto& slot : table_->slots) {
    if (slot.hwnd != 0 && !SlotAlive(slot)) slot.hwnd = 0;  // its process has ended
    if (slot.hwnd == 0 && free == nullptr) free = &slot;
  }
  if (free == nullptr) return 0;
  HWND hwnd;
  do {
    table_->nextHandle += 2;
    if (table_->nextHandle < kFirstHandle || table_->nextHandle >= kLastHandle) table_->nextHandle = kFirstHandle;
    hwnd = table_->nextHandle;
  } while (FindSlot(hwnd) != nullptr);
  free->hwnd = hwnd;
  free->processId = ownPid_;
  free->threadId = entry.threadId;
  free->startTime = ownStart_;
  free->flags = (entry.topLevel ? kTopLevel : 0) | (entry.messageOnly ? kMessageOnly : 0);
  CopyField(free->className, sizeof(free->className), entry.className);
  CopyField(free->title, sizeof(free->title), entry.title);
  return hwnd;
}

void CWindowDirectory::Update(HWND hwnd, const DirectoryEntry& entry) {
  if (table_ == nullptr) return;
  Lock lock(fd_);
  Slot* slot = FindSlot(hwnd);
  if (slot == nullptr || slot->processId != ownPid_) return;
  slot->flags = (entry.topLevel ? kTopLevel : 0) | (entry.messageOnly ? kMessageOnly : 0);
  CopyField(slot->title, sizeof(slot->title), entry.title);
}

void CWindowDirectory::Remove(HWND hwnd) {
  if (table_ == nullptr) return;
  Lock lock(fd_);
  Slot* slot = FindSlot(hwnd);
  if (slot != nullptr && slot->processId == ownPid_) std::memset(slot, 0, sizeof(*slot));
}

std::optional<DirectoryEntry> CWindowDirectory::Find(HWND hwnd) {
  if (table_ == nullptr || hwnd == 0) return std::nullopt;
  Lock lock(fd_);
  Slot* slot = FindSlot(hwnd);
  if (slot == nullptr || !SlotAlive(*slot)) return std::nullopt;
  DirectoryEntry e;
  e.hwnd = slot->hwnd;
  e.processId = slot->processId;
  e.threadId = slot->threadId;
  e.topLevel = (slot->flags & kTopLevel) != 0;
  e.messageOnly = (slot->flags & kMessageOnly) != 0;
  e.className.assign(slot->className, strnlen(slot->className, sizeof(slot->className)));
  e.title.assign(slot->title, strnlen(slot->title, sizeof(slot->title)));
  return e;
}

std::vector<DirectoryEntry> CWindowDirectory::OtherTopLevel() {
  std::vector<DirectoryEntry> out;
  if (table_ == nullptr) return out;
  Lock lock(fd_);
  for (auto& slot : table_->slots) {
    if (slot.hwnd == 0 || slot.processId == ownPid_ || !(slot.flags & kTopLevel) || !SlotAlive(slot)) continue;
    DirectoryEntry e;
    e.hwnd = slot.hwnd;
    e.processId = slot.processId;
    e.threadId = slot.threadId;
    e.topLevel = true;
    e.messageOnly = (slot.flags & kMessageOnly) != 0;
    e.className.assign(slot.className, strnlen(slot.className, sizeof(slot.className)));
    e.title.assign(slot.title, strnlen(slot.title, sizeof(slot.title)));
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace winapi
