// The registry file: a lock file beside it serialises writers and keeps
// readers from a half-replaced store; changes go to a new file that is
// renamed over the old one.
#include "RegistryFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "winapi/registry.h"

namespace {

// Makes each folder above the file: "/a/b/registry" gives "/a" and "/a/b". The search starts at 1
// to pass the leading slash. mkdir results are ignored because existing folders fail too; a folder
// that is really missing shows up when the lock file cannot be opened.
void MakeFolders(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    mkdir(path.substr(0, slash).c_str(), 0700);
  }
}

// Holds a flock from construction to destruction; closing the descriptor releases it. The lock
// sits on a separate file because the rename in WriteText replaces the store file itself, and a
// lock on the old one would no longer keep anybody out.
class FileLock {
 public:
  FileLock(const std::string& path, int operation) {
    fd_ = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return;
    // Blocks until the lock is free; a signal just restarts the wait.
    while (flock(fd_, operation) != 0) {
      if (errno != EINTR) {
        close(fd_);
        fd_ = -1;
        return;
      }
    }
  }
  ~FileLock() {
    if (fd_ >= 0) close(fd_);
  }
  // A copy would close the same descriptor twice.
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

bool ReadText(const std::string& path, std::string* text) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // A missing file counts as an empty registry, not as an error.
  if (fd < 0) return errno == ENOENT;
  char buffer[65536];
  ssize_t n = 0;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text->append(buffer, static_cast<size_t>(n));
  close(fd);
  return n == 0;
}

// The data is synced before the rename, so the path names either the old text or the complete new
// one. The fixed ".new" name relies on the caller holding the exclusive lock.
bool WriteText(const std::string& path, const std::string& text) {
  std::string temporary = path + ".new";
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  bool ok = done == text.size() && fdatasync(fd) == 0;
  // close stands first so that it runs even when writing has failed.
  ok = close(fd) == 0 && ok;
  if (ok && rename(temporary.c_str(), path.c_str()) == 0) return true;
  unlink(temporary.c_str());
  return false;
}

}  // namespace

std::string RegistryFile::Path() {
  const char* configured = getenv("KAVREL_REGISTRY");
  if (configured != nullptr && *configured != '\0') return configured;
  const char* config = getenv("XDG_CONFIG_HOME");
  if (config != nullptr && *config == '/') return std::string(config) + "/kavrel/registry";
  const char* home = getenv("HOME");
  return std::string(home != nullptr ? home : "/tmp") + "/.config/kavrel/registry";
}

bool RegistryFile::Read(RegistryStore* store) {
  std::string path = Path();
  FileLock lock(path, LOCK_SH);
  std::string text;
  if (!ReadText(path, &text)) return false;
  store->Parse(text);
  return true;
}

// The lock spans reading, editing and writing, so no other writer's change is lost. change() must
// not call Read or Change itself: flock treats the second descriptor as a rival, and it would wait
// on its own caller.
LONG RegistryFile::Change(const std::function<LONG(RegistryStore&)>& change) {
  std::string path = Path();
  // Comes before the lock, whose file lies in the same folder.
  MakeFolders(path);
  FileLock lock(path, LOCK_EX);
  if (!lock.Held()) return ERROR_ACCESS_DENIED;
  std::string text;
  if (!ReadText(path, &text)) return ERROR_ACCESS_DENIED;
  RegistryStore store;
  // Another file where the registry should be is never overwritten.
  if (!store.Parse(text) && !text.empty()) return ERROR_BADDB;
  LONG result = change(store);
  if (result != ERROR_SUCCESS) return result;
  return WriteText(path, store.Serialise()) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}
