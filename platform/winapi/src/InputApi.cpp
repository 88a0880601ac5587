// Focus, activation, capture, cursor and key state; injected input with
// double-click synthesis and mouse hover/leave tracking.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "InputState.h"
#include "KeyCharacters.h"
#include "codepage/codepage.h"
#include "LayerClock.h"
#include "MessageHub.h"
#include "ThreadQueue.h"
#include "winapi/Input.h"
#include "winapi/winbase.h"

using winapi::CMessageHub;
using winapi::InputState;

namespace winapi {
// Holds the process's single input state (keys, cursor, focus, active window, capture and
// tracking) and turns injected events into window messages. Injection updates the state, chooses a
// target and posts to it: mouse events go to the capture window or the one under the cursor, keys
// to the focus or active window. The state's mutex is released before messages go out or the hub
// is locked, so window procedures can call back in. Each thread also has its own key table,
// advanced by SyncThreadKeyState and read by GetKeyState.
InputState& InputState::Instance() {
  static InputState* state = new InputState;
  return *state;
}
}  // namespace winapi

namespace {

constexpr DWORD kDoubleClickMs = 500;
// The full width of the box, so the second press may lie at most 2 pixels from the first in either
// direction.
constexpr int kDoubleClickBox = 4;

// Bit 0x80 of a key's byte means held down and bit 0x01 is the toggle, as for Caps Lock. The mask
// keeps the index within 256 entries.
bool IsDown(const InputState& in, int vk) { return (in.keys[vk & 0xFF] & 0x80) != 0; }

// The caller must hold the input mutex.
WPARAM MouseKeysLocked(const InputState& in) {
  WPARAM keys = 0;
  if (IsDown(in, VK_LBUTTON)) keys |= MK_LBUTTON;
  if (IsDown(in, VK_RBUTTON)) keys |= MK_RBUTTON;
  if (IsDown(in, VK_MBUTTON)) keys |= MK_MBUTTON;
  if (IsDown(in, VK_SHIFT)) keys |= MK_SHIFT;
  if (IsDown(in, VK_CONTROL)) keys |= MK_CONTROL;
  return keys;
}

int ButtonOf(UINT msg) {
  switch (msg) {
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK: return VK_LBUTTON;
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_RBUTTONDBLCLK: return VK_RBUTTON;
    case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_MBUTTONDBLCLK: return VK_MBUTTON;
    default: return 0;
  }
}

bool IsButtonDown(UINT msg) { return msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN; }

// An unknown window gives 0, so it gets no double clicks.
UINT ClassStyleOf(HWND hwnd) {
  auto& hub = CMessageHub::Instance();
  std::lock_guard<std::mutex> lock(hub.mutex);
  winapi::WindowRecord* w = hub.FindLocked(hwnd);
  return w ? w->classStyle : 0;
}

// A second press of the same button on the same window, soon and close
// enough, becomes a double click; a third press starts over.
UINT DoubleClickLocked(InputState& in, HWND target, UINT msg, POINT pt, DWORD now) {
  // The unsigned time difference survives a wrap of the tick counter: from 0xFFFFFF00 to 0x64 it
  // is 0x164, or 356 ms. The caller holds the input mutex.
  bool isDouble = !in.lastClickWasDouble && in.lastClickWnd == target && in.lastClickMsg == msg &&
                  now - in.lastClickTime <= kDoubleClickMs && std::abs(pt.x - in.lastClickPt.x) <= kDoubleClickBox / 2 &&
                  std::abs(pt.y - in.lastClickPt.y) <= kDoubleClickBox / 2;
  in.lastClickWnd = target;
  in.lastClickMsg = msg;
  in.lastClickTime = now;
  in.lastClickPt = pt;
  in.lastClickWasDouble = isDouble;
  return isDouble ? msg + 2 : msg;  // WM_xBUTTONDOWN + 2 = WM_xBUTTONDBLCLK
}

// Hover fires once the cursor has rested on the tracked window for the hover
// time; every move there starts the wait again.
void ArmHover(HWND hwnd, DWORD hoverTime, LPARAM clientPt) {
  auto& hub = CMessageHub::Instance();
  std::lock_guard<std::mutex> lock(hub.mutex);
  winapi::WindowRecord* w = hub.FindLocked(hwnd);
  if (w == nullptr || !w->queue) return;
  auto& timers = w->queue->timers;
  // Removing the old entry first leaves at most one hover timer per window, so repeated moves
  // postpone the hover instead of piling up timers.
  std::erase_if(timers, [hwnd](const winapi::TimerEntry& t) { return t.hover && t.hwnd == hwnd; });
  winapi::TimerEntry entry;
  entry.hwnd = hwnd;
  entry.hover = true;
  entry.due = winapi::ClockNowMs() + hoverTime;
  entry.hoverPoint = clientPt;
  timers.push_back(entry);
  // Wakes a thread waiting on the queue so that it can take the new due time into account.
  w->queue->cv.notify_all();
}

void DisarmHover(HWND hwnd) {
  auto& hub = CMessageHub::Instance();
  std::lock_guard<std::mutex> lock(hub.mutex);
  winapi::WindowRecord* w = hub.FindLocked(hwnd);
  if (w == nullptr || !w->queue) return;
  std::erase_if(w->queue->timers, [hwnd](const winapi::TimerEntry& t) { return t.hover && t.hwnd == hwnd; });
}

// Runs on the clicked window's thread, before the click itself: the window
// the click falls in becomes the active one and comes up with its owned
// windows, as a click on an inactive window does on the desktop.
void ActivateClicked(HWND clicked, UINT, UINT_PTR, DWORD) {
  HWND root = GetAncestor(clicked, GA_ROOT);
  // Checked again here because the message is handled later: by then the window may be gone,
  // disabled or already active.
  if (root != 0 && IsWindow(root) && IsWindowEnabled(root) && GetActiveWindow() != root) SetActiveWindow(root);
}

// A press outside the capture activates the window it falls in, unless that
// window takes no activation.
void ActivateOnPress(HWND target) {
  HWND root = GetAncestor(target, GA_ROOT);
  if (root == 0 || root == GetActiveWindow() || (GetWindowLongA(root, GWL_EXSTYLE) & WS_EX_NOACTIVATE)) return;
  // A timer message carrying a function in lParam makes the dispatcher call that function. It is
  // posted ahead of the click, so activation comes first in the queue.
  PostMessageA(target, WM_TIMER, 0, reinterpret_cast<LPARAM>(&ActivateClicked));
}

// A child window takes input only while it and every window it lies in are enabled.
bool TakesInput(HWND hwnd) {
  // The walk goes up only from child windows. For a top-level window GetParent may give its owner,
  // whose enabled state does not matter here.
  for (HWND w = hwnd; w != 0; w = (GetWindowLongA(w, GWL_STYLE) & WS_CHILD) ? GetParent(w) : 0) {
    if (!IsWindowEnabled(w)) return false;
  }
  return true;
}

}  // namespace

HWND InjectMouseInput(UINT msg, int screenX, int screenY) {
  POINT pt{screenX, screenY};
  // Kept from the start because msg may turn into a double-click message below, which IsButtonDown
  // does not recognise; activation still needs to know it was a press.
  const bool press = IsButtonDown(msg);
  HWND capture;
  {
    auto& in = InputState::Instance();
    std::lock_guard<std::mutex> lock(in.mutex);
    in.cursor = pt;
    int button = ButtonOf(msg);
    // The button state changes even if the event is later dropped for want of a target.
    if (button != 0) in.keys[button] = IsButtonDown(msg) ? (in.keys[button] | 0x80) : (in.keys[button] & ~0x80);
    capture = in.capture;
  }
  // A capture window receives the event wherever the cursor is, and the enabled test below does
  // not apply to it.
  HWND target = capture != 0 ? capture : WindowFromPoint(pt);
  // A disabled window takes no mouse input, nor does a window inside one;
  // the platform drops it.
  if (target != 0 && capture == 0 && !TakesInput(target)) target = 0;

  HWND leaveWnd = 0;
  HWND hoverWnd = 0;
  DWORD hoverTime = 0;
  POINT client = pt;
  if (target != 0) ScreenToClient(target, &client);
  // Each coordinate keeps its low 16 bits. Under capture it can be negative: -5 is packed as
  // 0xFFFB.
  LPARAM lParam = MAKELPARAM(client.x, client.y);
  WPARAM keys;
  // Read before the input mutex is taken, since this locks the hub; the two locks are not held
  // together.
  UINT classStyle = target != 0 ? ClassStyleOf(target) : 0;
  {
    auto& in = InputState::Instance();
    std::lock_guard<std::mutex> lock(in.mutex);
    // Leave tracking works once per request. Having no target also counts as having left, and a
    // hover wait on the same window ends with it.
    if (in.leaveTrack != 0 && in.leaveTrack != target) {
      leaveWnd = in.leaveTrack;
      in.leaveTrack = 0;
      if (in.hoverTrack == leaveWnd) in.hoverTrack = 0;
    }
    if (msg == WM_MOUSEMOVE && in.hoverTrack != 0 && in.hoverTrack == target) {
      hoverWnd = target;
      hoverTime = in.hoverTime;
    }
    if (target != 0 && IsButtonDown(msg) && (classStyle & CS_DBLCLKS)) {
      msg = DoubleClickLocked(in, target, msg, pt, GetTickCount());
    }
    // Built after the button state was updated, so a press includes its own button and a release
    // does not.
    keys = MouseKeysLocked(in);
  }
  if (leaveWnd != 0) {
    DisarmHover(leaveWnd);
    PostMessageA(leaveWnd, WM_MOUSELEAVE, 0, 0);
  }
  if (hoverWnd != 0) ArmHover(hoverWnd, hoverTime, lParam);
  if (target != 0 && capture == 0 && press) ActivateOnPress(target);
  if (target != 0) PostMessageA(target, msg, keys, lParam);
  return target;
}

namespace {

// Updates the key state for the key and gives the window that gets it.
HWND TrackKey(UINT msg, int vk) {
  bool up = msg == WM_KEYUP || msg == WM_SYSKEYUP;
  auto& in = InputState::Instance();
  std::lock_guard<std::mutex> lock(in.mutex);
  BYTE& state = in.keys[vk & 0xFF];
  if (up) {
    state &= ~0x80;
  } else {
    // The toggle flips only when the key goes from up to down, so auto-repeat leaves it alone. Two
    // full strokes take the byte from 0x00 through 0x81, 0x01 and 0x80 back to 0x00.
    if (!(state & 0x80)) state ^= 0x01;
    state |= 0x80;
  }
  return in.focus != 0 ? in.focus : in.active;
}

LPARAM KeyLParam(UINT msg) {
  bool up = msg == WM_KEYUP || msg == WM_SYSKEYUP;
  // A release carries repeat count 1 plus bits 30 and 31: the key was down before and is now going
  // up.
  return up ? static_cast<LPARAM>(0xC0000001u) : 1;
}

bool PostKey(HWND target, UINT msg, int vk, const char* utf8Text) {
  bool down = msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN;
  // The text is stored before the message is posted, so the receiving thread cannot meet the key
  // ahead of its text.
  if (down && utf8Text != nullptr) winapi::KeepKeyText(target, vk, codepage::Utf8ToGbk(utf8Text));
  return PostMessageA(target, msg, static_cast<WPARAM>(vk), KeyLParam(msg)) != FALSE;
}

}  // namespace

HWND InjectKeyInput(UINT msg, int vk) { return InjectKeyInput(msg, vk, nullptr); }

// Returns the chosen window even if the post to it failed; 0 means there was neither a focus nor
// an active window.
HWND InjectKeyInput(UINT msg, int vk, const char* utf8Text) {
  HWND target = TrackKey(msg, vk);
  if (target != 0) {
    PostKey(target, msg, vk, utf8Text);
  } else {
    // Nothing has the focus: the key still reaches the thread's hooks.
    PostThreadMessageA(GetCurrentThreadId(), msg, static_cast<WPARAM>(vk), KeyLParam(msg));
  }
  return target;
}

BOOL PostKeyInput(HWND target, UINT msg, int vk, const char* utf8Text) {
  // Checked before TrackKey, so a dead window leaves the key state unchanged. Focus plays no part
  // in where this key goes.
  if (!IsWindow(target)) return FALSE;
  TrackKey(msg, vk);
  return PostKey(target, msg, vk, utf8Text) ? TRUE : FALSE;
}

HWND InjectImeText(const char* utf8Text) {
  HWND target;
  {
    auto& in = InputState::Instance();
    std::lock_guard<std::mutex> lock(in.mutex);
    target = in.focus != 0 ? in.focus : in.active;
  }
  if (target == 0 || utf8Text == nullptr) return target;
  std::string gbk = codepage::Utf8ToGbk(utf8Text);
  for (size_t i = 0; i < gbk.size(); ++i) {
    auto lead = static_cast<unsigned char>(gbk[i]);
    WPARAM ch = lead;
    // A lead byte is joined with the one after it into a single message: 0xD6 and 0xD0 become
    // 0xD6D0. A lead byte at the very end is sent alone.
    if (lead >= 0x81 && lead <= 0xFE && i + 1 < gbk.size()) ch = (WPARAM(lead) << 8) | static_cast<unsigned char>(gbk[++i]);
    PostMessageA(target, WM_IME_CHAR, ch, 1);
  }
  return target;
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* track) {
  if (track == nullptr || !IsWindow(track->hwndTrack)) return FALSE;
  HWND hwnd = track->hwndTrack;
  POINT cursor;
  // This and the window lookup come before the lock below, because GetCursorPos takes the same
  // mutex and locking it twice on one thread would hang.
  GetCursorPos(&cursor);
  bool inside = WindowFromPoint(cursor) == hwnd;
  auto& in = InputState::Instance();
  std::unique_lock<std::mutex> lock(in.mutex);
  if (track->dwFlags & TME_CANCEL) {
    if ((track->dwFlags & TME_LEAVE) && in.leaveTrack == hwnd) in.leaveTrack = 0;
    // Cancelling affects only the window that is being tracked now; a request for another window
    // changes nothing and still returns TRUE.
    if ((track->dwFlags & TME_HOVER) && in.hoverTrack == hwnd) {
      in.hoverTrack = 0;
      lock.unlock();
      DisarmHover(hwnd);
    }
    return TRUE;
  }
  if (track->dwFlags & TME_LEAVE) {
    if (!inside) {
      // Asked for a leave while already outside: the platform posts it now.
      lock.unlock();
      PostMessageA(hwnd, WM_MOUSELEAVE, 0, 0);
      lock.lock();
    } else {
      in.leaveTrack = hwnd;
    }
  }
  // A hover request made while the cursor is elsewhere is ignored without an error. Otherwise the
  // wait starts at once, without needing a first move.
  if ((track->dwFlags & TME_HOVER) && inside) {
    in.hoverTrack = hwnd;
    in.hoverTime = track->dwHoverTime == HOVER_DEFAULT ? 400 : track->dwHoverTime;
    DWORD hoverTime = in.hoverTime;
    lock.unlock();
    POINT client = cursor;
    ScreenToClient(hwnd, &client);
    ArmHover(hwnd, hoverTime, MAKELPARAM(client.x, client.y));
  }
  return TRUE;
}

UINT GetDoubleClickTime() { return kDoubleClickMs; }

BOOL GetCursorPos(LPPOINT pt) {
  if (pt == nullptr) return FALSE;
  auto& in = InputState::Instance();
  std::lock_guard<std::mutex> lock(in.mutex);
  *pt = in.cursor;
  return TRUE;
}

// Records the position only; no mouse message is posted.
BOOL SetCursorPos(int x, int y) {
  auto& in = InputState::Instance();
  std::lock_guard<std::mutex> lock(in.mutex);
  in.cursor = POINT{x, y};
  return TRUE;
}

namespace {
thread_local bool t_keysSynced = false;
thread_local BYTE t_keys[256];

bool IsMouseButton(int vk) { return vk == VK_LBUTTON || vk == VK_RBUTTON || vk == VK_MBUTTON; }
}  // namespace

void winapi::SyncThreadKeyState(UINT msg, int vk) {
  if (!t_keysSynced) {
    auto& in = InputState::Instance();
    std::lock_guard<std::mutex> lock(in.mutex);
    // A thread's first call starts from the shared table. If that already shows the key as down,
    // the test below leaves its toggle bit alone, so the press is not counted twice.
    std::copy(std::begin(in.keys), std::end(in.keys), t_keys);
    t_keysSynced = true;
  }
  BYTE& state = t_keys[vk & 0xFF];
  if (msg == WM_KEYUP || msg == WM_SYSKEYUP) {
    state &= ~0x80;
  } else {
    if (!(state & 0x80)) state ^= 0x01;
    state |= 0x80;
  }
}

short GetKeyState(int vk) {
  BYTE state;
  // Mouse buttons are read from the shared table, where InjectMouseInput records them. So is
  // everything else until the thread's first sync.
  if (t_keysSynced && !IsMouseButton(vk)) {
    state = t_keys[vk & 0xFF];
    // A held key sets the sign bit, so the result is negative; the lowest bit carries the toggle.
    return static_cast<short>(((state & 0x80) ? 0x8000 : 0) | (state & 0x01));
  }
  auto& in = InputState::Instance();
  std::lock_guard<std::mutex> lock(in.mutex);
  state = in.keys[vk & 0xFF];
  return static_cast<short>(((state & 0x80) ? 0x8000 : 0) | (state & 0x01));
}

// Reads the shared table, so it can show a key as down before this thread has handled the message.
// The toggle bit is left out.
short GetAsyncKeyState(int vk) {
  auto& in = InputState::Instance();
  std::lock_guard<std::mutex> lock(in.mutex);
  return static_cast<short>((in.keys[vk & 0xFF] & 0x80) ? 0x8000 : 0);
}

HCURSOR LoadCursorA(HINSTANCE, LPCSTR name) {
  // System cursors are numbered; the number is the handle.
  return static_cast<HCURSOR>(reinterpret_cast<uintptr_t>(name) & 0xFFFF);
}

HCURSOR SetCursor(HCURSOR cursor) {
  auto& in = InputState::Instance();
  std::lock_guard<std::mutex> lock(in.mutex);
  HCURSOR old = in.cursorShape;
  in.cursorShape = cursor;
  return old;
}

HCURSOR GetCursor() {
  auto& in = InputState::Instance();
  std::lock_guard<std::mutex> lock(in.mutex);
  return in.cursorShape;
}

HWND SetFocus(HWND hwnd) {
  if (hwnd != 0 && !IsWindow(hwnd)) return 0;
  HWND old;
  {
    auto& in = InputState::Instance();
    std::lock_guard<std::mutex> lock(in.mutex);
    old = in.focus;
    // Setting the same focus again sends no messages.
    if (old == hwnd) return old;
    in.focus = hwnd;
  }
  // The new focus is already stored, so GetFocus called from either handler gives the new window.
  // The old window hears of the change first.
  if (old != 0) SendMessageA(old, WM_KILLFOCUS, static_cast<WPARAM>(hwnd), 0);
  if (hwnd != 0) SendMessageA(hwnd, WM_SETFOCUS, static_cast<WPARAM>(old), 0);
  return old;
}

HWND GetFocus() {
  auto& in = InputState::Instance();
  std::lock_guard<std::mutex> lock(in.mutex);
  return in.focus;
}

HWND SetActiveWindow(HWND hwnd) {
  // A child window stands for its top-level window; 0 leaves no window active.
  HWND root = hwnd != 0 ? GetAncestor(hwnd, GA_ROOT) : 0;
  HWND old;
  {
    auto& in = InputState::Instance();
    std::lock_guard<std::mutex> lock(in.mutex);
    old = in.active;
    if (old == root) return old;
    in.active = root;
  }
  if (old != 0) SendMessageA(old, WM_ACTIVATE, 0, static_cast<LPARAM>(root));
  if (root != 0) {
    // Raised before it is told of the activation. Because of the early return above, a window that
    // is already active is not raised again.
    BringWindowToTop(root);
    SendMessageA(root, WM_ACTIVATE, 1, static_cast<LPARAM>(old));
  }
  return old;
}

HWND GetActiveWindow() {
  auto& in = InputState::Instance();
  std::lock_guard<std::mutex> lock(in.mutex);
  return in.active;
}

BOOL SetForegroundWindow(HWND hwnd) {
  if (!IsWindow(hwnd)) return FALSE;
  SetActiveWindow(hwnd);
  return TRUE;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

HWND SetCapture(HWND hwnd) {
  HWND old;
  {
    auto& in = InputState::Instance();
    std::lock_guard<std::mutex> lock(in.mutex);
    old = in.capture;
    in.capture = hwnd;
  }
  // A window that captures again is not told that it lost the capture.
  if (old != 0 && old != hwnd) SendMessageA(old, WM_CAPTURECHANGED, 0, static_cast<LPARAM>(hwnd));
  return old;
}

HWND GetCapture() {
  auto& in = InputState::Instance();
  std::lock_guard<std::mutex> lock(in.mutex);
  return in.capture;
}

BOOL ReleaseCapture() {
  HWND old;
  {
    auto& in = InputState::Instance();
    std::lock_guard<std::mutex> lock(in.mutex);
    old = in.capture;
    in.capture = 0;
  }
  if (old != 0) SendMessageA(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  LONG_PTR style = GetWindowLongPtrA(hwnd, GWL_STYLE);
  bool wasDisabled = (style & WS_DISABLED) != 0;
  if (!IsWindow(hwnd)) return FALSE;
  // Nothing to do when the window is already in the wanted state. Here as below, the result tells
  // whether it was disabled before the call.
  if (wasDisabled == !enable) return wasDisabled ? TRUE : FALSE;
  SetWindowLongPtrA(hwnd, GWL_STYLE, enable ? (style & ~static_cast<LONG_PTR>(WS_DISABLED)) : (style | WS_DISABLED));
  if (!enable) {
    auto& in = InputState::Instance();
    std::lock_guard<std::mutex> lock(in.mutex);
    // Cleared without a kill-focus message; later keys then go to the active window, as TrackKey
    // chooses it.
    if (in.focus == hwnd) in.focus = 0;
  }
  SendMessageA(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled ? TRUE : FALSE;
}
