/*
 * Serves a page's calls and the client's notices on two separate paths. A page's header is cut to
 * its scheme, whose registered open command is reduced to an existing program; that program is
 * reported or, if the scheme is allowed, started. Notices come in on one listener thread, which
 * waits for the channel's event, copies the block's text under the mutex and passes it to the
 * connected sinks. The two sides share run_, which ends the thread, and the sink map, guarded by
 * sinksLock_.
 */
#include "wrenfeld/CIQorCheckToolActiveX.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <sstream>

#include "codepage/codepage.h"
#include "common/ProtocolCommand.h"
#include "common/ProtocolHelpers.h"
#include "winapi/process.h"
#include "winapi/registry.h"
#include "winapi/sharedmem.h"
#include "winapi/winuser.h"
#include "winapi/winbase.h"
#include "wobrel/Wobrel.h"

namespace {

// tolower is undefined for negative values, so each character goes in as unsigned char; bytes
// above 127 would otherwise be negative where char is signed.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Without a colon find gives npos, and substr then returns the whole header: "qortool" and
// "qortool:x" both give "qortool".
std::string SchemeOf(const std::string& header) { return header.substr(0, header.find(':')); }

// The registry value of a key under a root, or "" (also for values that do
// not fit the 256-byte buffer the lookup always used).
std::string ReadValue(HKEY root, const std::string& subKey, const char* name) {
  HKEY key = 0;
  if (RegOpenKeyExA(root, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return "";
  char value[256] = {};
  // One byte is held back so that the zeroed buffer always ends in a zero. On return size may
  // count the stored closing zero, which strnlen leaves out of the result.
  DWORD size = sizeof value - 1;
  LSTATUS status = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  return status == ERROR_SUCCESS ? std::string(value, strnlen(value, size)) : "";
}

bool SchemeAllowed(const std::string& scheme) {
  HKEY key = 0;
  std::string list = wrenfeld::kDefaultAllowedSchemes;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, wrenfeld::kSettingsKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    RegCloseKey(key);
    list = ReadValue(HKEY_CURRENT_USER, wrenfeld::kSettingsKey, wrenfeld::kAllowedSchemesValue);
  }
  std::stringstream items(list);
  for (std::string item; std::getline(items, item, ';');) {
    // Items must match whole, ignoring case; spaces around them are not trimmed. Empty items are
    // skipped, so "a;;b" does not admit a header with an empty scheme.
    if (!item.empty() && Lower(item) == Lower(scheme)) return true;
  }
  return false;
}

std::string FromPage(const std::u16string& text) { return codepage::FromUtf16(text, codepage::CP_ACP); }

}  // namespace

std::string CIQorCheckToolActiveX::FindProtocolHandler(const std::string& header) {
  const std::string command = ReadValue(HKEY_CLASSES_ROOT, SchemeOf(header) + "\\shell\\open\\command", nullptr);
  // A command of more than 127 characters counts as not registered, though ReadValue can return
  // longer ones.
  if (command.empty() || command.size() > 127) return "";
  const std::string program = ProgramOfCommand(command);
  return IsFileExist(program.c_str(), true) ? program : "";
}

wrenfeld::HRESULT CIQorCheckToolActiveX::CheckToolStatus(const std::u16string& bstrHeader, long* result) {
  const bool found = !FindProtocolHandler(FromPage(bstrHeader)).empty();
  if (result != nullptr) *result = found ? 1 : 0;
  return found ? S_OK : S_FALSE;
}

wrenfeld::HRESULT CIQorCheckToolActiveX::StartupToolByCmd(const std::u16string& bstrHeader,
                                                         const std::u16string& bstrCmd, long* result) {
  const std::string header = FromPage(bstrHeader);
  long answer = 0;
  // A page may start only the tools this user allowed; the page's text is
  // the program's one argument, never read by a shell.
  const std::string program = SchemeAllowed(SchemeOf(header)) ? FindProtocolHandler(header) : "";
  // An empty program means either a scheme that is not allowed or one without a program; both
  // leave the answer at 0.
  if (!program.empty()) {
    const std::string command = FromPage(bstrCmd);
    HINSTANCE started = ShellExecuteA(0, "open", program.c_str(), command.c_str(), nullptr, SW_SHOWNORMAL);
    // ShellExecuteA reports success by a value above 31; lower ones are error codes.
    answer = started > 31 ? 1 : -1;
  }
  if (result != nullptr) *result = answer;
  return answer == 1 ? S_OK : S_FALSE;
}

wrenfeld::HRESULT CIQorCheckToolActiveX::StartupAppAccpetor(long* result) {
  if (!listener_.joinable() && run_ == 0) {
    // Set before the thread is made, because its loop ends as soon as it reads 0. A failed start
    // sets it back, so a later call can try again.
    run_ = 1;
    try {
      listener_ = std::thread(&CIQorCheckToolActiveX::ListenerThread, this);
    } catch (const std::system_error&) {
      run_ = 0;
      if (result != nullptr) *result = 0;
      return S_FALSE;
    }
  }
  if (result != nullptr) *result = 1;
  return S_OK;
}

CIQorCheckToolActiveX::~CIQorCheckToolActiveX() {
  // The listener sees this within its 100 ms wait. The join keeps the sink map alive until the
  // thread is done with it. A sink must not destroy the control from its event, since the thread
  // would then join itself.
  run_ = 0;
  if (listener_.joinable()) listener_.join();
}

unsigned CIQorCheckToolActiveX::Advise(IIQorCheckToolActiveXEvents* sink) {
  if (sink == nullptr) return 0;
  std::lock_guard guard(sinksLock_);
  // The sink is borrowed and must live until it is unadvised or the control is gone. Cookies start
  // at 1, which leaves 0 for a refused null.
  sinks_[nextCookie_] = sink;
  return nextCookie_++;
}

void CIQorCheckToolActiveX::Unadvise(unsigned cookie) {
  // Called from another thread, this waits for a notice being raised to finish, so the sink may be
  // destroyed once Unadvise returns.
  std::lock_guard guard(sinksLock_);
  sinks_.erase(cookie);
}

void CIQorCheckToolActiveX::Fire_NotifyFromApp(const std::u16string& text) {
  std::lock_guard guard(sinksLock_);
  for (const auto& [cookie, sink] : sinks_) sink->NotifyFromApp(text);
}

void CIQorCheckToolActiveX::ListenerThread() {
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, wobrel::kEventName);
  if (event == 0) return;
  // A newly made mutex starts out owned, which keeps writers away until the block exists. If the
  // mutex was there already, the flag gives no ownership.
  HANDLE mutex = CreateMutexA(nullptr, TRUE, wobrel::kMutexName);
  HANDLE mapping = mutex != 0 ? CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                                   wobrel::kBlockSize, wobrel::kBlockName)
                              : 0;
  if (mutex != 0) ReleaseMutex(mutex);
  auto* view = mapping != 0 ? static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0)) : nullptr;
  while (view != nullptr && run_ != 0) {
    if (WaitForSingleObject(event, 100) != WAIT_OBJECT_0) continue;
    // The text is copied under the mutex and the mutex released before any sink runs, so a slow
    // sink does not hold up writers.
    WaitForSingleObject(mutex, INFINITE);
    const std::string text(view, strnlen(view, wobrel::kMaxText));
    ReleaseMutex(mutex);
    Fire_NotifyFromApp(codepage::ToUtf16(text, codepage::CP_ACP, codepage::ConvertMode::Strict));
    // Notices set while the event was being raised are dropped.
    ResetEvent(event);
  }
  if (view != nullptr) UnmapViewOfFile(view);
  if (mapping != 0) CloseHandle(mapping);
  if (mutex != 0) CloseHandle(mutex);
  CloseHandle(event);
}
