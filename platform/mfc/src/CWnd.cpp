/*
 * Connects window handles to CWnd objects and routes window messages to their handlers. A locked
 * map leads from handle to object; AfxWndProc looks the object up and calls WindowProc, which
 * tries the message maps from the most derived class to the base and then falls back to the
 * default procedure. During creation a per-thread pointer names the object that the first message
 * belongs to. Windows of other classes are subclassed, or get a temporary wrapper from FromHandle.
 * Many of the remaining methods pass straight through to the Win32 call of the same name.
 */
#include "mfc/CWnd.h"

#include <map>
#include <memory>
#include <mutex>

#include "winapi/CenterWindowOver.h"

namespace {

// Window -> object, for every window this layer routes.
struct WindowMap {
  // Guards objects and is held only for a lookup or a change, never while a handler runs. Handlers
  // look up windows themselves, and locking this mutex twice on one thread is not allowed.
  std::mutex mutex;
  std::map<HWND, CWnd*> objects;
};

WindowMap& Windows() {
  static WindowMap* map = new WindowMap;  // outlives static destructors
  return *map;
}

// The object whose window is being created on this thread: its first
// messages arrive before CreateWindowExA returns the handle.
thread_local CWnd* t_creating = nullptr;

void Bind(HWND hwnd, CWnd* wnd) {
  std::lock_guard<std::mutex> lock(Windows().mutex);
  Windows().objects[hwnd] = wnd;
}

}  // namespace

CWnd::CWnd() = default;

CWnd::~CWnd() {
  if (m_hWnd != 0 && ::IsWindow(m_hWnd)) {
    // A temporary wrapper does not own its window, so it only leaves the map; other objects
    // destroy the window along with themselves.
    if (temporary_) {
      Unbind();
    } else {
      ::DestroyWindow(m_hWnd);
    }
  }
  // Covers the case where the window is already gone but the handle is still set. After a normal
  // destruction m_hWnd is 0 and this does nothing.
  Unbind();
}

void CWnd::Unbind() {
  if (m_hWnd == 0) return;
  std::lock_guard<std::mutex> lock(Windows().mutex);
  auto it = Windows().objects.find(m_hWnd);
  // The handle may have been bound to another object since, and that entry must stay. m_hWnd is
  // not cleared here, which is left to the callers.
  if (it != Windows().objects.end() && it->second == this) Windows().objects.erase(it);
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
  std::lock_guard<std::mutex> lock(Windows().mutex);
  auto it = Windows().objects.find(hwnd);
  // Temporary wrappers count as not found, so the caller only gets objects that were created for,
  // or attached to, the window.
  return it == Windows().objects.end() || it->second->temporary_ ? nullptr : it->second;
}

CWnd* CWnd::FromHandle(HWND hwnd) {
  if (hwnd == 0) return nullptr;
  {
    std::lock_guard<std::mutex> lock(Windows().mutex);
    auto it = Windows().objects.find(hwnd);
    if (it != Windows().objects.end()) return it->second;
  }
  // A window of another layer: a wrapper that lives as long as the process,
  // as callers may keep the pointer while the window exists.
  CWnd* wnd = new CWnd;
  wnd->m_hWnd = hwnd;
  wnd->temporary_ = true;
  // Bind takes the same mutex, so the lookup's lock had to be released by the end of the block
  // above.
  Bind(hwnd, wnd);
  return wnd;
}

LPCSTR CWnd::DefaultClassName() {
  // A static initialiser runs once, so the class is registered a single time even if several
  // threads arrive together.
  static const char* name = [] {
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = AfxWndProc;
    wc.lpszClassName = "AfxWnd";
    RegisterClassA(&wc);
    return "AfxWnd";
  }();
  return name;
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, LPVOID param) {
  if (m_hWnd != 0) return FALSE;
  bool ownClass = className == nullptr || *className == '\0';
  if (ownClass) className = DefaultClassName();
  // Creation can nest, as when a handler creates child windows while its own window is being made.
  // The outer object is put back afterwards.
  CWnd* outer = t_creating;
  t_creating = this;
  // The rectangle holds edges but the call wants a size: left 10 and right 110 give a width of
  // 100. For a child window the menu argument carries the control id.
  HWND hwnd = CreateWindowExA(exStyle, className, windowName, style, rect.left, rect.top,
                              rect.right - rect.left, rect.bottom - rect.top, parent ? parent->m_hWnd : 0,
                              static_cast<HMENU>(id), 0, param);
  t_creating = outer;
  if (hwnd == 0) return FALSE;
  // A window of a foreign class gets our routing after its creation.
  if (m_hWnd == 0) SubclassWindow(hwnd);
  return TRUE;
}

BOOL CWnd::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id);
}

// Binds the handle without touching the window procedure, so messages reach this object only if
// the window already uses AfxWndProc. SubclassWindow does both. An earlier map entry, such as a
// temporary wrapper, is replaced.
BOOL CWnd::Attach(HWND hwnd) {
  if (m_hWnd != 0 || hwnd == 0) return FALSE;
  m_hWnd = hwnd;
  Bind(hwnd, this);
  return TRUE;
}

HWND CWnd::Detach() {
  HWND hwnd = m_hWnd;
  // Unbind finds the entry by m_hWnd, so the handle may be cleared only after it.
  Unbind();
  m_hWnd = 0;
  return hwnd;
}

BOOL CWnd::SubclassWindow(HWND hwnd) {
  // The object is bound before the procedure is swapped, so the first routed message already finds
  // it.
  if (!Attach(hwnd)) return FALSE;
  superProc_ = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hwnd, GWLP_WNDPROC));
  // If the window already ran AfxWndProc, keeping it as the previous procedure would make
  // DefWindowProc call back into AfxWndProc without end.
  if (superProc_ == AfxWndProc) superProc_ = nullptr;
  SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc));
  return TRUE;
}

BOOL CWnd::DestroyWindow() { return m_hWnd != 0 && ::DestroyWindow(m_hWnd); }

LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* wnd = nullptr;
  {
    std::lock_guard<std::mutex> lock(Windows().mutex);
    auto it = Windows().objects.find(hwnd);
    if (it != Windows().objects.end()) wnd = it->second;
  }
  // The first message of a new window has no map entry yet, so the object being created takes the
  // handle here. The test for 0 keeps it from claiming a second window.
  if (wnd == nullptr && t_creating != nullptr && t_creating->m_hWnd == 0) {
    wnd = t_creating;
    wnd->m_hWnd = hwnd;
    Bind(hwnd, wnd);
  }
  if (wnd == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
  LRESULT result = wnd->WindowProc(message, wParam, lParam);
  // This is the last message a window gets. PostNcDestroy comes at the very end because an
  // override may delete the object, and wnd is not used after it.
  if (message == WM_NCDESTROY) {
    wnd->Unbind();
    wnd->m_hWnd = 0;
    wnd->PostNcDestroy();
  }
  return result;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // Commands are matched by id and notification code first; one that finds no entry goes on to the
  // general map search and then to the default procedure.
  if (message == WM_COMMAND && OnCommand(wParam, lParam)) return 0;
  if (OnWndMsg(message, wParam, lParam, &result)) return result;
  return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A subclassed window falls back to the procedure it had before, which keeps the behaviour of
  // its own class.
  if (superProc_ != nullptr) return CallWindowProcA(superProc_, m_hWnd, message, wParam, lParam);
  return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM) {
  // The low word is the control or menu id and the high word the notification code: 0x00010064
  // means id 100 with code 1.
  UINT id = LOWORD(wParam);
  // The walk starts at the most derived class and ends at a map with no base, so a derived entry
  // hides a base entry for the same command.
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e) {
      if (e->nSig == AfxSig_cmd && e->nID == id && e->nCode == HIWORD(wParam)) {
        (this->*(e->pfn.vv))();
        return TRUE;
      }
    }
  }
  return FALSE;
}

const AFX_MSGMAP* CWnd::GetThisMessageMap() {
  // A table with only the end marker and no base map closes the chain for the derived classes.
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, AfxSig_end, {}}};
  static const AFX_MSGMAP map = {nullptr, entries};
  return &map;
}

const AFX_MSGMAP* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e) {
      // Command entries are passed over here, because they need the id and code check made in
      // OnCommand. The first match wins.
      if (e->nMessage == message && e->nSig != AfxSig_cmd) {
        *result = Dispatch(*e, wParam, lParam);
        return TRUE;
      }
    }
  }
  return FALSE;
}

LRESULT CWnd::Dispatch(const AFX_MSGMAP_ENTRY& e, WPARAM wParam, LPARAM lParam) {
  // These macros keep the sign, so a low word of 0xFFFF is -1. Positions left of or above the
  // origin depend on that.
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (e.nSig) {
    case AfxSig_lwl:
      return (this->*e.pfn.lwl)(wParam, lParam);
    // Handlers without a return value report 0 to the sender.
    case AfxSig_vv:
      (this->*(e.pfn.vv))();
      return 0;
    case AfxSig_vw:
      (this->*e.pfn.vw)(wParam);
      return 0;
    case AfxSig_vwii:
      (this->*e.pfn.vwii)(static_cast<UINT>(wParam), LOWORD(lParam),
                                                                      HIWORD(lParam));
      return 0;
    case AfxSig_vii:
      (this->*e.pfn.vii)(pt.x, pt.y);
      return 0;
    case AfxSig_vwp:
      (this->*e.pfn.vwp)(static_cast<UINT>(wParam), pt);
      return 0;
    case AfxSig_vwww:
      (this->*e.pfn.vwww)(
          static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
      return 0;
    case AfxSig_bD:
      return (this->*e.pfn.bD)(static_cast<HDC>(wParam));
    case AfxSig_is:
      return (this->*e.pfn.is)(
          reinterpret_cast<LPCREATESTRUCT>(lParam));
    default:
      return 0;
  }
}

void CWnd::OnPaint() { DefWindowProc(WM_PAINT, 0, 0); }
void CWnd::OnClose() { DestroyWindow(); }

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::SendMessageA(m_hWnd, message, wParam, lParam);
}
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::PostMessageA(m_hWnd, message, wParam, lParam);
}
BOOL CWnd::ShowWindow(int cmd) { return ::ShowWindow(m_hWnd, cmd); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::EnableWindow(BOOL enable) { return ::EnableWindow(m_hWnd, enable); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
  ::MoveWindow(m_hWnd, x, y, width, height, repaint);
}
void CWnd::MoveWindow(const RECT& r, BOOL repaint) {
  ::MoveWindow(m_hWnd, r.left, r.top, r.right - r.left, r.bottom - r.top, repaint);
}
BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
  // A null insertAfter passes 0, which equals HWND_TOP, so the window goes to the top unless flags
  // forbid a change of order.
  return ::SetWindowPos(m_hWnd, insertAfter ? insertAfter->m_hWnd : 0, x, y, cx, cy, flags);
}
void CWnd::GetWindowRect(LPRECT rect) const { ::GetWindowRect(m_hWnd, rect); }
void CWnd::GetClientRect(LPRECT rect) const { ::GetClientRect(m_hWnd, rect); }
void CWnd::ClientToScreen(LPPOINT pt) const { ::ClientToScreen(m_hWnd, pt); }
void CWnd::ScreenToClient(LPPOINT pt) const { ::ScreenToClient(m_hWnd, pt); }
// A RECT has the layout of two points, so both corners are converted in one call; the 0 handle
// stands for the screen.
void CWnd::ClientToScreen(LPRECT r) const { ::MapWindowPoints(m_hWnd, 0, reinterpret_cast<LPPOINT>(r), 2); }
void CWnd::ScreenToClient(LPRECT r) const { ::MapWindowPoints(0, m_hWnd, reinterpret_cast<LPPOINT>(r), 2); }

void CWnd::CenterWindow(CWnd* alternateOwner) {
  // Without an alternate, the window's owner is used.
  CenterWindowOver(m_hWnd, alternateOwner ? alternateOwner->m_hWnd : ::GetWindow(m_hWnd, GW_OWNER));
}

void CWnd::SetWindowText(LPCSTR text) { ::SetWindowTextA(m_hWnd, text); }
void CWnd::GetWindowText(CString& text) const {
  // The length leaves out the terminating zero, so the buffer asks for one byte more, and
  // ReleaseBuffer drops it again.
  int n = ::GetWindowTextLengthA(m_hWnd);
  ::GetWindowTextA(m_hWnd, text.GetBuffer(n + 1), n + 1);
  text.ReleaseBuffer();
}
void CWnd::Invalidate(BOOL erase) { ::InvalidateRect(m_hWnd, nullptr, erase); }
void CWnd::InvalidateRect(const RECT* rect, BOOL erase) { ::InvalidateRect(m_hWnd, rect, erase); }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }
// The parent may have no object of its own; FromHandle then makes a temporary wrapper, or returns
// null if there is no parent.
CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs, TIMERPROC proc) { return ::SetTimer(m_hWnd, id, elapseMs, proc); }
BOOL CWnd::KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }

BOOL AfxPreTranslateMessage(MSG* msg) {
  // Offers the message to the target's object first and then to those of its parents, until one
  // takes it. GetParent gives the owner for an owned pop-up, so the walk can leave the pop-up.
  for (HWND h = msg->hwnd; h != 0; h = ::GetParent(h)) {
    CWnd* wnd = CWnd::FromHandlePermanent(h);
    if (wnd != nullptr && wnd->PreTranslateMessage(msg)) return TRUE;
  }
  return FALSE;
}

BOOL AfxPumpMessage() {
  MSG msg;
  // FALSE means WM_QUIT was taken from the queue, so the caller should stop pumping.
  if (!GetMessageA(&msg, 0, 0, 0)) return FALSE;
  if (!AfxPreTranslateMessage(&msg)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return TRUE;
}
