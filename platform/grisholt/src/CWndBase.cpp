/*
 * Connects window handles to C++ objects, so that a window's messages reach the object's virtual
 * handler. Create hands the object to the system as the creation parameter; StaticWndProc takes it
 * from WM_NCCREATE, enters it in a shared table and finds it there for later messages.
 * WM_NCDESTROY undoes the link and calls OnFinalMessage last, because that may delete the object.
 * ShowModal lends the object pointers to its own local variables, through which Close and
 * WM_NCDESTROY end its loop.
 */
#include "grisholt/CWndBase.h"

#include <map>
#include <mutex>

#include "winapi/CenterWindowOver.h"

namespace {

// The mutex is held only for a lookup or a change of the map, not while a message is handled, so a
// handler may send or create further windows.
struct Objects {
  std::mutex mutex;
  std::map<HWND, CWndBase*> byWindow;
};

Objects& Table() {
  // Not deleted at exit, so the destructor of a static window object can still use the table.
  static Objects* t = new Objects;
  return *t;
}

CWndBase* Find(HWND hwnd) {
  std::lock_guard<std::mutex> lock(Table().mutex);
  auto it = Table().byWindow.find(hwnd);
  return it == Table().byWindow.end() ? nullptr : it->second;
}

void Bind(HWND hwnd, CWndBase* wnd) {
  std::lock_guard<std::mutex> lock(Table().mutex);
  if (wnd) {
    Table().byWindow[hwnd] = wnd;
  } else {
    Table().byWindow.erase(hwnd);
  }
}

}  // namespace

CWndBase::CWndBase() = default;

// m_hWnd is already 0 after WM_NCDESTROY, so an object deleted in OnFinalMessage skips this block.
CWndBase::~CWndBase() {
  if (m_hWnd != 0) {
    // The object goes before its window: the window keeps no route to it.
    Bind(m_hWnd, nullptr);
    SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DefWindowProcA));
  }
}

LPCSTR CWndBase::GetSuperClassName() const { return nullptr; }
LPCSTR CWndBase::GetWindowClassName() const { return "CWndBase"; }
UINT CWndBase::GetClassStyle() const { return 0; }
LRESULT CWndBase::HandleChildMessage(UINT, WPARAM, LPARAM) { return 0; }
void CWndBase::OnFinalMessage(HWND) {}

LRESULT CWndBase::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND || message == WM_NOTIFY) {
    // 0 means the child message was not dealt with, and it goes on to the default handling.
    if (LRESULT r = HandleChildMessage(message, wParam, lParam)) return r;
  }
  if (superProc_ != nullptr) return CallWindowProcA(superProc_, m_hWnd, message, wParam, lParam);
  return DefWindowProcA(m_hWnd, message, wParam, lParam);
}

bool CWndBase::RegisterWindowClass() {
  WNDCLASSA wc{};
  LPCSTR super = GetSuperClassName();
  if (super != nullptr) {
    // Starts from a copy of the super class, which keeps its extra window bytes; its procedure may
    // depend on them.
    if (!GetClassInfoA(0, super, &wc)) return false;
    // Stored on each Create, so a second object of a class that is already registered has it too.
    superProc_ = wc.lpfnWndProc;
  }
  wc.style = GetClassStyle();
  wc.lpfnWndProc = StaticWndProc;
  wc.lpszClassName = GetWindowClassName();
  wc.hCursor = LoadCursorA(0, IDC_ARROW);
  // A class left from an earlier window of the same kind counts as success.
  return RegisterClassA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND CWndBase::Create(HWND parent, LPCSTR windowName, DWORD style, DWORD exStyle, const RECT& rect, HMENU menu) {
  // An object holds one window at a time; once that is destroyed m_hWnd is 0 and Create works
  // again.
  if (m_hWnd != 0 || !RegisterWindowClass()) return 0;
  // The rectangle's edges become a size: {50, 50, 530, 450} gives 480 by 400. m_hWnd is set during
  // this call, so WM_CREATE handlers can use it.
  return CreateWindowExA(exStyle, GetWindowClassName(), windowName ? windowName : "", style, rect.left, rect.top,
                         rect.right - rect.left, rect.bottom - rect.top, parent, menu, 0, this);
}

LRESULT CWndBase::StaticWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWndBase* wnd = nullptr;
  if (message == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
    wnd = static_cast<CWndBase*>(cs->lpCreateParams);
    if (wnd) {
      wnd->m_hWnd = hwnd;
      Bind(hwnd, wnd);
    }
  } else {
    wnd = Find(hwnd);
  }
  // Covers messages that come before WM_NCCREATE, such as WM_GETMINMAXINFO, and those after the
  // link is gone.
  if (wnd == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    // Handled while m_hWnd is still set, since the default handling passes it on.
    LRESULT result = wnd->HandleMessage(message, wParam, lParam);
    Bind(hwnd, nullptr);
    wnd->m_hWnd = 0;
    // The run ends with its window; its state lives on the run's stack, which
    // must not be reached through this object afterwards (a later Close).
    if (wnd->modalEnded_) *wnd->modalEnded_ = true;
    wnd->modalEnded_ = nullptr;
    wnd->modalCode_ = nullptr;
    // wnd may be deleted here, so nothing below touches it and the result is kept in a local.
    wnd->OnFinalMessage(hwnd);
    return result;
  }
  return wnd->HandleMessage(message, wParam, lParam);
}

LRESULT CWndBase::PostMessageA(UINT message, WPARAM wParam, LPARAM lParam) {
  // The :: selects the system function; without it the member would call itself.
  return ::PostMessageA(m_hWnd, message, wParam, lParam);
}
LRESULT CWndBase::SendMessageA(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::SendMessageA(m_hWnd, message, wParam, lParam);
}
void CWndBase::Invalidate() { ::InvalidateRect(m_hWnd, nullptr, FALSE); }
void CWndBase::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
  ::MoveWindow(m_hWnd, x, y, width, height, repaint);
}
void CWndBase::ShowWindow(int cmd) { ::ShowWindow(m_hWnd, cmd); }
void CWndBase::EnableWindow(BOOL enable) { ::EnableWindow(m_hWnd, enable); }
void CWndBase::GetWindowRect(RECT& rect) const { ::GetWindowRect(m_hWnd, &rect); }
void CWndBase::GetClientRect(RECT& rect) const { ::GetClientRect(m_hWnd, &rect); }
void CWndBase::ScreenToClient(POINT& pt) const { ::ScreenToClient(m_hWnd, &pt); }
void CWndBase::ClientToScreen(POINT& pt) const { ::ClientToScreen(m_hWnd, &pt); }
// A RECT is laid out as two POINTs, top left and bottom right, hence the count of 2.
void CWndBase::ScreenToClient(RECT& r) const { ::MapWindowPoints(0, m_hWnd, reinterpret_cast<POINT*>(&r), 2); }
void CWndBase::ClientToScreen(RECT& r) const { ::MapWindowPoints(m_hWnd, 0, reinterpret_cast<POINT*>(&r), 2); }

void CWndBase::CenterWindow() { CenterWindowOver(m_hWnd, ::GetWindow(m_hWnd, GW_OWNER)); }

// The run keeps its state on its own stack: OnFinalMessage may delete the
// object before the loop sees the end.
int CWndBase::ShowModal() {
  // A local copy, because the object may be gone once the loop ends.
  HWND hwnd = m_hWnd;
  if (hwnd == 0) return -1;
  int code = -1;
  bool ended = false;
  modalCode_ = &code;
  modalEnded_ = &ended;
  HWND owner = ::GetWindow(hwnd, GW_OWNER);
  // A child window has no owner, so its parent is blocked instead.
  if (owner == 0) owner = ::GetParent(hwnd);
  // An owner that was already disabled, perhaps by an outer modal run, must stay so afterwards.
  bool reenable = owner != 0 && ::IsWindowEnabled(owner);
  if (reenable) ::EnableWindow(owner, FALSE);
  ::ShowWindow(hwnd, SW_SHOW);
  MSG msg;
  while (!ended && ::IsWindow(hwnd)) {
    if (!GetMessageA(&msg, 0, 0, 0)) {
      // Puts WM_QUIT back for the outer message loop, which has to end as well.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  // Comes before the hiding below, so that the owner can take the activation.
  if (reenable && ::IsWindow(owner)) ::EnableWindow(owner, TRUE);
  // After Close the window still exists, as its WM_CLOSE is only queued. The pointers to this
  // call's locals must be withdrawn before it returns.
  if (::IsWindow(hwnd)) {
    modalCode_ = nullptr;
    modalEnded_ = nullptr;
    ::ShowWindow(hwnd, SW_HIDE);
  }
  return code;
}

// The window gets WM_CLOSE with the code; the default handling destroys it.
void CWndBase::Close(int code) {
  // Both pointers are null outside a modal run; then Close only posts the message.
  if (modalCode_) *modalCode_ = code;
  if (modalEnded_) *modalEnded_ = true;
  ::PostMessageA(m_hWnd, WM_CLOSE, static_cast<WPARAM>(code), 0);
}

void CWndBase::DestroyWindow() {
  if (m_hWnd != 0) ::DestroyWindow(m_hWnd);
}
