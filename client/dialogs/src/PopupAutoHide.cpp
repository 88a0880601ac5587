#include "dialogs/PopupAutoHide.h"

namespace {
constexpr UINT kAutoHidePeriodMs = 100;
}

void PopupAutoHide_OnShow(HWND hwnd, BOOL shown) {
  if (shown) {
    SetTimer(hwnd, kAutoHideTimer, kAutoHidePeriodMs, nullptr);
  } else {
    KillTimer(hwnd, kAutoHideTimer);
  }
}

void PopupAutoHide_OnTick(HWND hwnd) {
  POINT cursor{};
  RECT rc{};
  GetCursorPos(&cursor);
  GetWindowRect(hwnd, &rc);
  if (!PtInRect(&rc, cursor)) {
    ShowWindow(hwnd, SW_HIDE);
    KillTimer(hwnd, kAutoHideTimer);
  }
}
