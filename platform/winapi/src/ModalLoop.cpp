// Modal runs of a window: a nested message loop that ends with a code.
#include <algorithm>

#include "MessageHub.h"
#include "ThreadQueue.h"
#include "winapi/winbase.h"

using winapi::CMessageHub;

namespace {

// Whether the innermost run of `hwnd` on this thread was ended, and its code.
bool RunEnded(HWND hwnd, INT_PTR* code) {
  auto& hub = CMessageHub::Instance();
  std::lock_guard<std::mutex> lock(hub.mutex);
  auto& modal = hub.CurrentQueueLocked()->modal;
  for (auto it = modal.rbegin(); it != modal.rend(); ++it) {
    if (it->hwnd != hwnd) continue;
    *code = it->code;
    return it->ended;
  }
  return true;
}

}  // namespace

INT_PTR RunModalLoop(HWND hwnd) {
  if (!IsWindow(hwnd)) return -1;
  {
    auto& hub = CMessageHub::Instance();
    std::lock_guard<std::mutex> lock(hub.mutex);
    hub.CurrentQueueLocked()->modal.push_back(winapi::ModalState{hwnd, false, -1});
  }
  // The owner takes no input while its modal window runs.
  HWND owner = GetWindow(hwnd, GW_OWNER);
  bool reenable = owner != 0 && IsWindowEnabled(owner);
  if (reenable) EnableWindow(owner, FALSE);
  ShowWindow(hwnd, SW_SHOW);

  INT_PTR code = -1;
  MSG msg;
  while (!RunEnded(hwnd, &code) && IsWindow(hwnd)) {
    if (!GetMessageA(&msg, 0, 0, 0)) {
      // The quit request belongs to the outer loop: hand it on.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  RunEnded(hwnd, &code);
  {
    auto& hub = CMessageHub::Instance();
    std::lock_guard<std::mutex> lock(hub.mutex);
    auto& modal = hub.CurrentQueueLocked()->modal;
    auto it = std::find_if(modal.rbegin(), modal.rend(), [hwnd](const winapi::ModalState& m) { return m.hwnd == hwnd; });
    if (it != modal.rend()) modal.erase(std::next(it).base());
  }
  if (reenable && IsWindow(owner)) EnableWindow(owner, TRUE);
  if (IsWindow(hwnd)) ShowWindow(hwnd, SW_HIDE);
  return code;
}

BOOL EndDialog(HWND hwnd, INT_PTR result) {
  auto& hub = CMessageHub::Instance();
  {
    std::lock_guard<std::mutex> lock(hub.mutex);
    winapi::WindowRecord* w = hub.FindLocked(hwnd);
    if (w == nullptr || !w->queue) return FALSE;
    auto& modal = w->queue->modal;
    auto it = std::find_if(modal.rbegin(), modal.rend(), [hwnd](const winapi::ModalState& m) { return m.hwnd == hwnd; });
    if (it == modal.rend()) return FALSE;
    it->ended = true;
    it->code = result;
  }
  // Wakes the loop so that it sees the end even when nothing else arrives.
  PostMessageA(hwnd, WM_NULL, 0, 0);
  return TRUE;
}
