#include "core/ReportLaunchError.h"

#include <atomic>

#include "winapi/windows.h"

namespace {
std::atomic<HWND> g_mainDialog{0};
constexpr ULONG_PTR kLaunchErrorData = 10;
}  // namespace

void SetMainDialogWindow(HWND window) { g_mainDialog = window; }

HWND GetMainDialogWindow() { return g_mainDialog; }

void ReportLaunchError(const std::string& text) {
  const HWND dialog = g_mainDialog;
  if (dialog == 0 || !IsWindow(dialog)) return;
  // "错误:" in the client's code page.
  const std::string notice = "\n\n\xb4\xed\xce\xf3:" + text;
  const char* address = notice.c_str();
  COPYDATASTRUCT cds{};
  cds.dwData = kLaunchErrorData;
  cds.cbData = sizeof address;
  cds.lpData = &address;
  SendMessage(dialog, WM_COPYDATA, kLaunchErrorData, reinterpret_cast<LPARAM>(&cds));
}

const char* LaunchErrorTextOf(const void* copyDataPayload) {
  return copyDataPayload == nullptr ? nullptr : *static_cast<const char* const*>(copyDataPayload);
}
