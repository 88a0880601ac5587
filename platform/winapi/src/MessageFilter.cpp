// The message filter: what windows admit from other processes, the record
// messages no window admits, and the log of what was refused.
#include "MessageFilter.h"

#include "WindowAdoption.h"

#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>

#include "winapi/commctrl.h"
#include "winapi/kernel.h"
#include "winapi/winbase.h"

namespace winapi {
namespace {

// Declared record messages; hub mutex.
std::set<UINT>& RecordMessagesLocked() {
  static auto* messages = new std::set<UINT>;
  return *messages;
}

bool IsRecordMessageLocked(UINT msg) {
  // The list view reads and writes records at the pointers its messages carry.
  if (msg >= LVM_FIRST && msg < LVM_FIRST + 0x100) return true;
  return RecordMessagesLocked().count(msg) != 0;
}

// Applies `action` to a list of admitted messages; false for a bad request
// (the last error is set).
bool ChangeList(std::set<UINT>& admitted, std::set<UINT>* disallowed, UINT msg, DWORD action) {
  if ((action != MSGFLT_ALLOW && action != MSGFLT_DISALLOW) || msg < WM_USER) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (action == MSGFLT_ALLOW) {
    if (IsRecordMessageLocked(msg)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return false;
    }
    admitted.insert(msg);
    if (disallowed != nullptr) disallowed->erase(msg);
    return true;
  }
  admitted.erase(msg);
  if (disallowed != nullptr) disallowed->insert(msg);
  return true;
}

}  // namespace

bool AdmitsLocked(CMessageHub& hub, const WindowRecord& w, UINT msg, DWORD senderPid) {
  if (senderPid == 0 || senderPid == static_cast<DWORD>(getpid()) || msg < WM_USER) return true;
  // The layer's own placement of an adopted window, which the layer itself
  // handles and takes only from the window's host.
  if (msg == kHostPlacement) return true;
  if (IsRecordMessageLocked(msg) || w.disallowed.count(msg) != 0) return false;
  if (w.admitted.count(msg) != 0) return true;
  const ClassRecord* cls = hub.FindClassLocked(w.className);
  return cls != nullptr && cls->admitted.count(msg) != 0;
}

void LogRefused(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, DWORD senderPid, bool posted) {
  constexpr int kLinesPerSpell = 10;
  constexpr auto kSpell = std::chrono::seconds(10);
  static std::mutex mutex;
  static std::chrono::steady_clock::time_point spellStart;
  static int lines = 0;
  static uint64_t leftOut = 0;
  std::lock_guard<std::mutex> lock(mutex);
  const auto now = std::chrono::steady_clock::now();
  if (lines == 0 || now - spellStart >= kSpell) {
    if (leftOut != 0) {
      std::fprintf(stderr, "winapi: %" PRIu64 " more refused messages were not logged\n", leftOut);
    }
    spellStart = now;
    lines = 0;
    leftOut = 0;
  }
  if (lines >= kLinesPerSpell) {
    ++leftOut;
    return;
  }
  ++lines;
  std::fprintf(stderr,
               "winapi: refused message %u (wParam 0x%" PRIx64 ", lParam 0x%" PRIx64
               ") %s by process %u to window 0x%08x: the window does not admit it\n",
               msg, static_cast<uint64_t>(wParam), static_cast<uint64_t>(lParam), posted ? "posted" : "sent",
               senderPid, hwnd);
}

}  // namespace winapi

using winapi::CMessageHub;

BOOL ChangeWindowMessageFilterEx(HWND hwnd, UINT message, DWORD action, CHANGEFILTERSTRUCT* change) {
  auto& hub = CMessageHub::Instance();
  std::unique_lock<std::mutex> lock(hub.mutex);
  winapi::WindowRecord* w = hub.FindLocked(hwnd);
  if (w == nullptr) {
    lock.unlock();
    SetLastError(IsWindow(hwnd) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // A stand-in's messages go to its owner, which filters them.
  if (w->foreignPid != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (!winapi::ChangeList(w->admitted, &w->disallowed, message, action)) return FALSE;
  if (change != nullptr) change->ExtStatus = MSGFLTINFO_NONE;
  return TRUE;
}

BOOL ChangeClassMessageFilter(LPCSTR className, UINT message, DWORD action) {
  auto& hub = CMessageHub::Instance();
  std::lock_guard<std::mutex> lock(hub.mutex);
  winapi::ClassRecord* cls = className != nullptr ? hub.FindClassLocked(className) : nullptr;
  if (cls == nullptr) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return FALSE;
  }
  return winapi::ChangeList(cls->admitted, nullptr, message, action) ? TRUE : FALSE;
}

void DeclareRecordMessage(UINT message) {
  auto& hub = CMessageHub::Instance();
  std::lock_guard<std::mutex> lock(hub.mutex);
  winapi::RecordMessagesLocked().insert(message);
}
