/*
 * Runs a modal message loop that moves or sizes a top-level window when the window manager does
 * not take the job. The constructor records the starting rectangle, the smallest size and the
 * pointer's position, so it must finish before Run starts. Arrow keys and pointer each keep their
 * own total offset, and Follow adds both to the starting rectangle on every change. Other messages
 * are dispatched as usual, so the rest of the program keeps working meanwhile.
 */
#include "MoveSizeLoop.h"

#include <algorithm>

#include "X11Display.h"
#include "winapi/winuser.h"

namespace winapi {
namespace {

// The smallest a window is sized to, unless it asks for more.
constexpr POINT kMinTrack{112, 27};

bool PointerNow(POINT* pt) { return PointerOnDisplay(pt) || GetCursorPos(pt); }

class MoveSize {
 public:
  MoveSize(HWND root, bool size) : root_(root), size_(size) {
    GetWindowRect(root_, &start_);
    MINMAXINFO limits{};
    limits.ptMinTrackSize = kMinTrack;
    // The window may change the limits while it handles this message; what it leaves in
    // ptMinTrackSize is used, and the default stays if it does nothing.
    SendMessageA(root_, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    min_ = limits.ptMinTrackSize;
    pointerKnown_ = PointerNow(&anchor_);
  }

  // Runs until Enter, Esc, a click or the window's end.
  void Run() {
    // Capture brings mouse messages here even when the pointer is outside the window. The previous
    // owner is remembered and gets it back at the end.
    const HWND before = SetCapture(root_);
    SetCursor(LoadCursorA(0, size_ ? IDC_SIZENWSE : IDC_SIZEALL));
    bool keep = true, done = false;
    MSG msg;
    while (!done && IsWindow(root_)) {
      if (!GetMessageA(&msg, 0, 0, 0)) {
        // The quit request belongs to the outer loop: hand it on.
        PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      switch (msg.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
          OnKey(msg.wParam, &done, &keep);
          break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
        case WM_CHAR:
        case WM_SYSCHAR:
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
          break;  // the loop's own while it runs
        case WM_MOUSEMOVE: OnPointer(); break;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
          done = true;
          break;
        default:
          TranslateMessage(&msg);
          DispatchMessageA(&msg);
          break;
      }
    }
    // A dispatched message may have destroyed the window; then there is nothing left to place or
    // release.
    if (!IsWindow(root_)) return;
    if (!keep) Place(start_);
    // Released only if still held by this window, as a dispatched handler may have given the
    // capture to another.
    if (GetCapture() == root_) ReleaseCapture();
    if (before != 0 && before != root_ && IsWindow(before)) SetCapture(before);
    SetCursor(LoadCursorA(0, IDC_ARROW));
  }

 private:
  void OnKey(WPARAM vk, bool* done, bool* keep) {
    switch (vk) {
      case VK_LEFT: keys_.x -= kMoveSizeStep; break;
      case VK_RIGHT: keys_.x += kMoveSizeStep; break;
      case VK_UP: keys_.y -= kMoveSizeStep; break;
      case VK_DOWN: keys_.y += kMoveSizeStep; break;
      case VK_RETURN: *done = true; return;
      case VK_ESCAPE:
        *done = true;
        *keep = false;
        return;
      default: return;
    }
    Follow();
  }

  void OnPointer() {
    POINT now{};
    // Without a starting position there is no distance to measure, so the pointer is ignored and
    // only the arrow keys work.
    if (!pointerKnown_ || !PointerNow(&now)) return;
    pointer_ = POINT{now.x - anchor_.x, now.y - anchor_.y};
    Follow();
  }

  void Follow() {
    // Always reckoned from the start, not from the current place, so repeated updates add no
    // drift. Three presses of the right key and a pointer 10 pixels to the left give dx = 24 - 10
    // = 14.
    const int dx = keys_.x + pointer_.x, dy = keys_.y + pointer_.y;
    RECT r = start_;
    if (size_) {
      // Only the right and bottom edges move, and never past the minimum: a window 200 wide with
      // dx = -150 stops at 112, not 50.
      r.right = std::max(r.left + min_.x, start_.right + dx);
      r.bottom = std::max(r.top + min_.y, start_.bottom + dy);
    } else {
      OffsetRect(&r, dx, dy);
    }
    Place(r);
  }

  void Place(const RECT& r) {
    SetWindowPos(root_, 0, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }

  HWND root_;
  bool size_;
  RECT start_{};
  POINT min_{};
  POINT anchor_{};
  bool pointerKnown_ = false;
  POINT keys_{};     // how far the arrow keys took it
  POINT pointer_{};  // how far the pointer took it
};

}  // namespace

void MoveOrSizeWindow(HWND hwnd, bool size) {
  HWND root = GetAncestor(hwnd, GA_ROOT);
  // The root is moved even when a child was named; minimized and maximized windows stay as they
  // are.
  if (root == 0 || IsIconic(root) || IsZoomed(root)) return;
  if (MoveSizeByWindowManager(root, size)) return;
  MoveSize(root, size).Run();
}

}  // namespace winapi
