// Named kernel objects as lock-guarded files in the user's object folder.
#include "KernelNamedObject.h"

#include "Session.h"
#include "UserFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

#include "winapi/kernel.h"

namespace {

// Lock bytes (ranges of the file, independent of its contents).
constexpr off_t kGuardByte = 0;
constexpr off_t kLifetimeByte = 1;
constexpr off_t kOwnershipByte = 2;

bool LockByte(int fd, off_t byte, short type, bool wait) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  for (;;) {
    if (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0) return true;
    if (errno != EINTR) return false;
  }
}

// Object names become file names: letters, digits, "_", "-" and "." stay;
// every other byte is written %XX. Over-long names keep a prefix and a hash.
std::string EncodeName(const char* kind, const char* name) {
  static const char* hex = "0123456789ABCDEF";
  std::string encoded;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p != 0; ++p) {
    unsigned char c = *p;
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '_' || c == '-' || c == '.';
    if (plain) {
      encoded += static_cast<char>(c);
    } else {
      encoded += '%';
      encoded += hex[c >> 4];
      encoded += hex[c & 15];
    }
  }
  if (encoded.size() > 180) {
    uint64_t hash = 1469598103934665603ull;
    for (const char* p = name; *p != 0; ++p) hash = (hash ^ static_cast<unsigned char>(*p)) * 1099511628211ull;
    char tail[20];
    snprintf(tail, sizeof tail, "~%016llx", static_cast<unsigned long long>(hash));
    encoded = encoded.substr(0, 160) + tail;
  }
  return std::string(kind) + "." + encoded;
}

// "Global\" names are shared by every session of the user, all others
// (with "Local\" or without a prefix) are the session's own.
const char* StripSessionPrefix(const char* name, bool* global) {
  *global = strncmp(name, "Global\\", 7) == 0;
  if (*global) return name + 7;
  if (strncmp(name, "Local\\", 6) == 0) return name + 6;
  return name;
}

// Opens the object file and takes its guard, making sure the file is still
// the one the name gives (the last holder of an object unlinks it under the
// guard). -1 with errno on failure.
int OpenGuarded(const std::string& path, bool create) {
  int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0);
  for (;;) {
    int fd = open(path.c_str(), flags, 0600);
    if (fd < 0) return -1;
    LockByte(fd, kGuardByte, F_WRLCK, true);
    struct stat byName {}, byFd {};
    if (stat(path.c_str(), &byName) == 0 && fstat(fd, &byFd) == 0 && byName.st_ino == byFd.st_ino &&
        byName.st_dev == byFd.st_dev) {
      return fd;
    }
    close(fd);
    if (!create) {
      errno = ENOENT;
      return -1;
    }
  }
}

// Removes, once per process and folder, the files of objects nobody holds
// (left by processes that died holding the last reference).
void SweepUnheld(const std::string& folder) {
  static std::mutex mutex;
  static std::set<std::string> swept;
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (!swept.insert(folder).second) return;
  }
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    std::string path = folder + "/" + entry->d_name;
    int fd = OpenGuarded(path, false);
    if (fd < 0) continue;
    if (LockByte(fd, kLifetimeByte, F_WRLCK, false)) unlink(path.c_str());
    close(fd);
  }
  closedir(dir);
}

}  // namespace

std::string KernelObjectFolder() {
  // Objects live in memory-backed folders where there are any.
  std::string folder = winapi::UserFolder("KAVREL_OBJECTS_DIR", "kavrel", {"/dev/shm", "/tmp"});
  if (folder.empty()) SetLastError(ERROR_ACCESS_DENIED);
  return folder;
}

std::shared_ptr<KernelNamedObject> KernelNamedObject::Acquire(const char* kind, const char* name, bool create,
                                                              const Initialiser& initialise, bool* created) {
  bool global = false;
  name = StripSessionPrefix(name, &global);
  if (*name == '\0' || strchr(name, '\\') != nullptr) {
    SetLastError(ERROR_INVALID_NAME);
    return nullptr;
  }
  std::string folder = KernelObjectFolder();
  if (folder.empty()) return nullptr;
  SweepUnheld(folder);
  if (!global) {
    folder = winapi::SessionFolder(folder);
    if (folder.empty()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
    SweepUnheld(folder);
  }
  std::string path = folder + "/" + EncodeName(kind, name);
  int fd = OpenGuarded(path, create);
  if (fd < 0) {
    SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
    return nullptr;
  }
  std::shared_ptr<KernelNamedObject> object(new KernelNamedObject(fd, path));
  bool unheld = LockByte(fd, kLifetimeByte, F_WRLCK, false);
  bool ok = true;
  if (unheld && !create) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    ok = false;
  } else if (unheld && !initialise(fd)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    ok = false;
  }
  if (ok) {
    // Our exclusive lock turns shared in one step; others hold at most
    // shared locks (initialisers hold the guard), so this does not wait.
    LockByte(fd, kLifetimeByte, F_RDLCK, true);
    *created = unheld;
  } else if (unheld) {
    LockByte(fd, kLifetimeByte, F_UNLCK, false);
  }
  LockByte(fd, kGuardByte, F_UNLCK, false);
  if (!ok) {
    object->fd_ = -1;
    close(fd);
    return nullptr;
  }
  return object;
}

KernelNamedObject::~KernelNamedObject() {
  if (fd_ < 0) return;
  LockByte(fd_, kGuardByte, F_WRLCK, true);
  LockByte(fd_, kLifetimeByte, F_UNLCK, false);
  if (LockByte(fd_, kLifetimeByte, F_WRLCK, false)) {
    // Nobody holds the object any more: its file goes (an opener waiting
    // on the guard sees the name gone and makes a new one).
    unlink(path_.c_str());
    LockByte(fd_, kLifetimeByte, F_UNLCK, false);
  }
  LockByte(fd_, kGuardByte, F_UNLCK, false);
  close(fd_);
}

bool KernelNamedObject::LockOwnership(DWORD milliseconds) {
  if (milliseconds == INFINITE) return LockByte(fd_, kOwnershipByte, F_WRLCK, true);
  // The lock has no time-out of its own: poll, backing off to 10 ms.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  int pause = 1;
  for (;;) {
    if (LockByte(fd_, kOwnershipByte, F_WRLCK, false)) return true;
    auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min<long long>(pause, left + 1)));
    pause = std::min(pause * 2, 10);
  }
}

bool KernelNamedObject::TryLockOwnership(int fd) { return LockByte(fd, kOwnershipByte, F_WRLCK, false); }

void KernelNamedObject::UnlockOwnership() { LockByte(fd_, kOwnershipByte, F_UNLCK, false); }
