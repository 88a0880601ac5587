// Process-wide input state: cursor position, key states, focus, active and
// capture windows, mouse tracking and the last click for double clicks.
// Guarded by its own mutex, which may be taken while the hub's is held but
// never the other way round.
#pragma once

#include <mutex>

#include "winapi/winuser.h"

namespace winapi {

struct InputState {
  std::mutex mutex;
  POINT cursor{0, 0};
  BYTE keys[256]{};  // 0x80 down, 0x01 toggled
  HWND focus = 0;
  HWND active = 0;
  HWND capture = 0;
  HCURSOR cursorShape = 0;
  // TrackMouseEvent
  HWND leaveTrack = 0;
  HWND hoverTrack = 0;
  DWORD hoverTime = 400;
  // Last button press, for double clicks.
  HWND lastClickWnd = 0;
  UINT lastClickMsg = 0;
  DWORD lastClickTime = 0;
  POINT lastClickPt{0, 0};
  bool lastClickWasDouble = false;

  static InputState& Instance();
};

// The keyboard's state as the calling thread's messages have reached it: a
// thread that takes a key message from its queue sees GetKeyState as it was
// when that key went, however far the keyboard has moved on since.
void SyncThreadKeyState(UINT msg, int vk);

}  // namespace winapi
