// The clipboard for text: the X11 CLIPBOARD selection with a display, a
// store file ("clipboard", mode 0600) in the user's own window folder
// without one. Headless, a lock file beside it keeps the clipboard to one
// process at a time between OpenClipboard and CloseClipboard.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "MessageHub.h"
#include "WindowDirectory.h"
#include "X11Clipboard.h"
#include "codepage/codepage.h"
#include "winapi/Resource.h"
#include "winapi/winbase.h"

namespace {

// Largest text taken from the clipboard (a tool request is a few KB).
constexpr size_t kMaxClipboardText = 16u * 1024 * 1024;

// One state for the process. An openedBy of 0 means closed, and a lockFd of -1 means that no lock
// file is held, as is the case with a display. The functions that use it hold the mutex for their
// whole run.
struct ClipboardState {
  std::mutex mutex;
  DWORD openedBy = 0;  // thread id
  int lockFd = -1;
  std::vector<HGLOBAL> blocks;  // set or given out; the clipboard's until closed
};

ClipboardState& State() {
  static auto* s = new ClipboardState;
  return *s;
}

bool WithDisplay() {
  const char* name = std::getenv("DISPLAY");
  return name != nullptr && *name != '\0';
}

std::string StorePath(const char* name) {
  auto& directory = winapi::CWindowDirectory::Instance();
  return directory.Available() ? directory.Folder() + "/" + name : std::string();
}

// Ownership goes by thread, not by window: OpenClipboard ignores its window argument, and the
// calls that need an open clipboard must come from the thread that opened it.
bool OpenedByCaller(ClipboardState& s) { return s.openedBy == winapi::CurrentThreadId(); }

// The store is replaced whole, so a reader never sees half a text.
bool WriteStore(const std::string& gbk) {
  std::string path = StorePath("clipboard");
  if (path.empty()) return false;
  // The part file lies beside the store, so the rename stays within one file system and replaces
  // the old text in one step.
  std::string tmp = path + ".part";
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  bool ok = write(fd, gbk.data(), gbk.size()) == static_cast<ssize_t>(gbk.size());
  // close stands first in the condition so that the descriptor is closed even after a failed
  // write.
  ok = close(fd) == 0 && ok;
  if (!ok || rename(tmp.c_str(), path.c_str()) != 0) {
    unlink(tmp.c_str());
    return false;
  }
  return true;
}

std::optional<std::string> ReadStore() {
  std::string path = StorePath("clipboard");
  if (path.empty()) return std::nullopt;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buffer[65536];
  ssize_t n;
  // The limit is tested before each append, so the text can pass it by almost one 65536-byte
  // block; the substr below cuts that off.
  while ((n = read(fd, buffer, sizeof buffer)) > 0 && text.size() < kMaxClipboardText) {
    text.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return text.substr(0, std::min(text.size(), kMaxClipboardText));
}

std::optional<std::string> CurrentText() {
  // The store already holds GBK, while the X11 selection gives UTF-8 that has to be converted.
  if (!WithDisplay()) return ReadStore();
  auto utf8 = winapi::ReadX11Clipboard();
  if (!utf8) return std::nullopt;
  return codepage::Utf8ToGbk(*utf8);
}

}  // namespace

BOOL OpenClipboard(HWND) {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  // A second open fails even for the thread that already has the clipboard.
  if (s.openedBy != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (!WithDisplay()) {
    std::string path = StorePath("clipboard.lock");
    // Without a window folder there is no lock file, and the clipboard opens with the guard of
    // this process alone.
    if (!path.empty()) {
      int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
      // LOCK_NB makes a clipboard held by another process fail at once instead of blocking here
      // with the mutex held.
      if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (fd >= 0) close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
      }
      s.lockFd = fd;
    }
  }
  s.openedBy = winapi::CurrentThreadId();
  return TRUE;
}

BOOL CloseClipboard() {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!OpenedByCaller(s)) return FALSE;
  // Frees the blocks set as well as those given out, so a caller must copy the text from
  // GetClipboardData before closing.
  for (HGLOBAL block : s.blocks) GlobalFree(block);
  s.blocks.clear();
  // Closing the descriptor also releases the file lock.
  if (s.lockFd >= 0) close(s.lockFd);
  s.lockFd = -1;
  s.openedBy = 0;
  return TRUE;
}

BOOL EmptyClipboard() {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!OpenedByCaller(s)) return FALSE;
  // Empty means storing an empty text, which the readers below treat as no text. Blocks already
  // given out stay valid until CloseClipboard.
  bool ok = WithDisplay() ? winapi::OwnX11Clipboard(std::string()) : WriteStore(std::string());
  return ok ? TRUE : FALSE;
}

HGLOBAL SetClipboardData(UINT format, HGLOBAL mem) {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!OpenedByCaller(s) || format != CF_TEXT || mem == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const char* data = static_cast<const char*>(GlobalLock(mem));
  size_t size = GlobalSize(mem);
  // The text ends at its first NUL or at the end of the block, so a block without a terminator is
  // not read past its size.
  std::string gbk = data != nullptr ? std::string(data, strnlen(data, size)) : std::string();
  GlobalUnlock(mem);
  bool ok = WithDisplay() ? winapi::OwnX11Clipboard(codepage::GbkToUtf8(gbk)) : WriteStore(gbk);
  if (!ok) return nullptr;
  // From here the block belongs to the clipboard and the caller must not free it. After a null
  // return it is still the caller's.
  s.blocks.push_back(mem);
  return mem;
}

HGLOBAL GetClipboardData(UINT format) {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!OpenedByCaller(s) || format != CF_TEXT) return nullptr;
  auto text = CurrentText();
  if (!text || text->empty()) return nullptr;
  // One byte more for the terminator, which c_str supplies to the copy: "abc" takes 4 bytes.
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, text->size() + 1);
  if (mem == nullptr) return nullptr;
  std::memcpy(GlobalLock(mem), text->c_str(), text->size() + 1);
  GlobalUnlock(mem);
  s.blocks.push_back(mem);
  return mem;
}

// Needs no open clipboard and touches no shared state here, so it takes no mutex. It reads the
// whole text to find out whether there is any.
BOOL IsClipboardFormatAvailable(UINT format) {
  if (format != CF_TEXT) return FALSE;
  auto text = CurrentText();
  return text && !text->empty() ? TRUE : FALSE;
}
