#include "RemoteMarshal.h"

namespace winapi {
namespace {

// System messages whose parameters are plain numbers (sizes, points, keys,
// identifiers, flags).
bool NumbersOnly(UINT msg) {
  switch (msg) {
    case WM_NULL: case WM_DESTROY: case WM_MOVE: case WM_SIZE: case WM_ACTIVATE: case WM_SETFOCUS:
    case WM_KILLFOCUS: case WM_ENABLE: case WM_GETTEXTLENGTH: case WM_PAINT: case WM_CLOSE: case WM_QUIT:
    case WM_SHOWWINDOW: case WM_SETCURSOR: case WM_KEYDOWN: case WM_KEYUP: case WM_CHAR: case WM_SYSKEYDOWN:
    case WM_SYSKEYUP: case WM_SYSCHAR: case WM_COMMAND: case WM_SYSCOMMAND: case WM_HSCROLL: case WM_VSCROLL:
    case WM_CAPTURECHANGED: case WM_MOUSEHOVER: case WM_MOUSELEAVE:
      return true;
    default:
      return msg >= WM_MOUSEMOVE && msg <= WM_MOUSEWHEEL;
  }
}

}  // namespace

CrossRule CrossRuleFor(UINT msg, LPARAM lParam, bool posted) {
  if (msg >= WM_USER) return CrossRule::Plain;
  // A timer's lParam is the procedure DispatchMessage would call.
  if (msg == WM_TIMER) return lParam == 0 ? CrossRule::Plain : CrossRule::Refused;
  if (NumbersOnly(msg)) return CrossRule::Plain;
  // A block that crosses lives only for the call: never posted.
  if (posted) return CrossRule::Refused;
  if (msg == WM_COPYDATA) return CrossRule::CopyData;
  if (msg == WM_SETTEXT) return CrossRule::SetText;
  if (msg == WM_GETTEXT) return CrossRule::GetText;
  return CrossRule::Refused;
}

}  // namespace winapi
