/*
 * Gives the tests one loaded library, an owner window that turns notifications into notes, and
 * mouse input that has been pumped by the time a helper returns. Owner::Proc stores a note before
 * it replies, so a test can read both order and values afterwards. A splice dialog blocks its
 * caller, so AnswerSpliceDialog must be armed before the call that opens it; the timer then
 * answers from within the dialog's message loop.
 */
#include "AmbrevoTestSupport.h"

#include "Screenshots.h"
#include "solvind32/CSkinTestDriver.h"
#include "solvind32/Solvind32.h"

AmbrevoApi& Api() {
  static AmbrevoApi api;
  if (api.module == 0) {
    EXPECT_TRUE(api.Load());
  }
  return api;
}

bool Owner::HasPayload(UINT msg) {
  switch (msg) {
    case WM_LAYOUT_SPLICE_CLOSE:
    case WM_LAYOUT_CRUISE_OPEN:
    case WM_LAYOUT_CRUISE_CLOSE:
    case WM_LAYOUT_CRUISE_MOVED:
    case WM_LAYOUT_DBLCLK:
    case WM_LAYOUT_LBUTTONUP:
    case WM_LAYOUT_RBUTTONUP:
    case WM_LAYOUT_SELECTED:
    case WM_LAYOUT_TB_PAUSE:
    case WM_LAYOUT_TB_PLAY:
    case WM_LAYOUT_TB_STOP:
    case WM_LAYOUT_TB_SPEED:
      return true;
    default:
      return false;
  }
}

LRESULT Owner::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  auto* self = reinterpret_cast<Owner*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  // Messages before WM_NCCREATE find no Owner yet and take the default path, as do those outside
  // the notification range.
  if (self == nullptr || msg < 0x401 || msg > WM_LAYOUT_RESIZE_REQUEST) {
    return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
  Note note{msg, wParam, static_cast<int>(wParam), static_cast<int>(lParam)};
  // Without a record the two values come from wParam and lParam themselves; with one they are
  // copied out before it is deleted.
  if (HasPayload(msg) && lParam != 0) {
    auto* record = reinterpret_cast<LayoutNotifyRecord*>(lParam);
    note.first = record->first;
    note.second = record->second;
    delete record;
  }
  self->notes.push_back(note);
  const bool sent = msg == WM_LAYOUT_CRUISE_OPEN || msg == WM_LAYOUT_CRUISE_CLOSE || msg == WM_LAYOUT_CRUISE_MOVED ||
                    msg == WM_LAYOUT_DRAW_TOO_SMALL || msg == WM_LAYOUT_RESIZE_REQUEST;
  if (sent) {
    // The note is already stored when onSent runs, and the reply is looked up after it, so onSent
    // can still set the reply to this message.
    if (self->onSent) self->onSent(msg);
    auto it = self->replies.find(msg);
    return it == self->replies.end() ? 0 : it->second;
  }
  return 0;
}

Owner::Owner(int width, int height) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = "AmbrevoTestOwner";
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  RegisterClassA(&wc);
  m_hwnd = CreateWindowExA(0, "AmbrevoTestOwner", "owner", WS_POPUP | WS_VISIBLE, 0, 0, width, height, 0, 0, 0, this);
}

Owner::~Owner() {
  DestroyWindow(m_hwnd);
  PumpMessages();
}

std::vector<UINT> Owner::Messages() const {
  std::vector<UINT> out;
  for (const Note& n : notes) out.push_back(n.msg);
  return out;
}

void PumpMessages() {
  MSG msg;
  while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

void PostMouse(HWND wnd, UINT msg, int x, int y) {
  POINT p{x, y};
  ClientToScreen(wnd, &p);
  SetCursorPos(p.x, p.y);
  // The message carries client coordinates while the cursor needed screen ones; both name the same
  // point, whichever of them the window asks for.
  PostMessageA(wnd, msg, msg == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM(x, y));
  PumpMessages();
}

void Drag(HWND wnd, int x0, int y0, int x1, int y1) {
  PostMouse(wnd, WM_LBUTTONDOWN, x0, y0);
  PostMouse(wnd, WM_MOUSEMOVE, (x0 + x1) / 2, (y0 + y1) / 2);
  PostMouse(wnd, WM_MOUSEMOVE, x1, y1);
  PostMouse(wnd, WM_LBUTTONUP, x1, y1);
}

void Click(HWND wnd, int x, int y) { Drag(wnd, x, y, x, y); }

LayoutHandle MakeLayout(const Owner& owner, int width, int height, int rows, int cols) {
  RECT r{0, 0, width, height};
  LayoutHandle h = Api().Layout_CreateHandle(owner.hwnd(), false, &r);
  if (h == nullptr) return nullptr;
  ShowWindow(Api().Layout_GetHwnd(h), SW_SHOW);
  Api().Layout_PreSplitWnd(h);
  Api().Layout_SetGrid(h, rows, cols);
  PumpMessages();
  return h;
}

void SaveArtifact(HWND hwnd, const std::string& name) {
  EXPECT_TRUE(SaveWindowShot(hwnd, ArtifactPath(name), PumpMessages));
}

uint32_t PixelAt(HWND hwnd, int x, int y) {
  const COLORREF c = WindowPixel(hwnd, x, y);
  // COLORREF keeps red in the low byte, so red and blue change places: 0x0000FF becomes 0xFF0000.
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

namespace {

SpliceAnswer* g_answer = nullptr;

void AnswerTimer(HWND, UINT, UINT_PTR id, DWORD) {
  if (g_answer == nullptr) return;
  for (const char* cls : {"CSpliceWnd", "CSpliceWndSmall"}) {
    HWND dialog = CSkinTestDriver::FindOwnWindow(cls);
    if (dialog == 0 || !IsWindowVisible(dialog)) continue;
    KillTimer(0, id);
    SpliceAnswer* answer = g_answer;
    // Cleared before the screenshot, which is handed the message pump: a tick that comes in
    // meanwhile finds nothing to answer and returns.
    g_answer = nullptr;
    answer->dialogClass = cls;
    GetWindowRect(dialog, &answer->rect);
    CSkinTestDriver driver(dialog);
    if (CSkinCtrl* frame = driver.Control("fmSplice")) answer->frameWidth = SkinCtrl_GetPosition(frame).width;
    SaveArtifact(dialog, std::string("ambrevo_") + cls + ".png");
    answer->answered = driver.PostClick(answer->button.c_str());
    return;
  }
}

}  // namespace

// The answer must outlive the dialog, since the timer writes into it. A second call before the
// first is answered replaces its target.
void AnswerSpliceDialog(SpliceAnswer* answer) {
  g_answer = answer;
  SetTimer(0, 0, 10, AnswerTimer);
}
