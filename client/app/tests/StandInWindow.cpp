/*
 * Gives tests a bare popup window whose procedure records what reaches it: WM_COPYDATA payloads in
 * one list, messages from WM_USER up in another.
 */
#include "StandInWindow.h"

#include "common/AdmitMessages.h"

namespace {
constexpr char kClass[] = "KavrelTestStandIn";
}

StandInWindow::StandInWindow(const char* caption) {
  WNDCLASSA wc{};
  if (!GetClassInfoA(0, kClass, &wc)) {
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = kClass;
    RegisterClassA(&wc);
  }
  hwnd_ = CreateWindowExA(0, kClass, caption, WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  // Until this line Proc finds no object, so messages sent during creation get only default
  // handling.
  SetWindowLongPtrA(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

StandInWindow::~StandInWindow() { Destroy(); }

void StandInWindow::Admit(std::initializer_list<UINT> messages) { AdmitMessages(hwnd_, messages); }

void StandInWindow::Destroy() {
  if (hwnd_ != 0) DestroyWindow(hwnd_);
  // Zeroed so that the destructor does nothing after an explicit Destroy.
  hwnd_ = 0;
}

LRESULT StandInWindow::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<StandInWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (self != nullptr && msg == WM_COPYDATA) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    // Copied by length, zero bytes included, because the sender's block is only valid during this
    // call.
    self->copyData.emplace_back(data->dwData, std::string(static_cast<const char*>(data->lpData), data->cbData));
    return 1;
  }
  if (self != nullptr && msg >= WM_USER) self->messages.push_back({msg, wParam, lParam});
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Empties the calling thread's queue, and returns true even if nothing was waiting.
bool PumpOnce() {
  MSG m;
  while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  return true;
}
