// Window rectangles, showing, z-order, parents and the walks over windows.
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "ForeignSurface.h"
#include "MessageHub.h"
#include "SurfaceShare.h"
#include "ThreadQueue.h"
#include "TopLevelStacking.h"
#include "WindowAdoption.h"
#include "WindowDirectory.h"
#include "X11Display.h"
#include "winapi/winbase.h"

using winapi::CMessageHub;
using winapi::WindowRecord;

namespace {

// Stands for the desktop, which is tested for by value. Records store a missing parent as 0:
// SetParent turns this handle into 0, and GetAncestor turns 0 back into it.
constexpr HWND kDesktop = 0x00010000;

LONG Width(const RECT& r) { return r.right - r.left; }
LONG Height(const RECT& r) { return r.bottom - r.top; }

RECT PrimaryMonitorRect() {
  RECT r{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  return r;
}

// Moves and sizes a window, then tells it what changed.
void ApplyRect(HWND hwnd, const RECT& rect, bool repaint) {
  auto& hub = CMessageHub::Instance();
  bool moved = false;
  bool sized = false;
  HWND parent = 0;
  RECT before{};
  {
    // The lock covers only the change to the record. The messages below run window procedures,
    // which may call back into methods here that take this same non-recursive mutex.
    std::lock_guard<std::mutex> lock(hub.mutex);
    WindowRecord* w = hub.FindLocked(hwnd);
    if (w == nullptr) return;
    // Corner and extent are compared apart: {10,10,110,60} to {20,10,120,60} is moved but not
    // sized, as both are 100 by 50.
    moved = w->rect.left != rect.left || w->rect.top != rect.top;
    sized = Width(w->rect) != Width(rect) || Height(w->rect) != Height(rect);
    before = w->rect;
    parent = w->parent;
    w->rect = rect;
  }
  if (sized) winapi::CSurfaceShare::Instance().Resized(hwnd, Width(rect), Height(rect));
  if (moved || sized) {
    WINDOWPOS pos{hwnd, 0, rect.left, rect.top, Width(rect), Height(rect), 0};
    SendMessageA(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  }
  if (sized) {
    // WM_SIZE carries 2 for maximised, 1 for minimised and 0 for any other state. ShowWindow
    // changes the style bits before it calls here, so the answer is already the new state.
    WPARAM kind = IsZoomed(hwnd) ? 2 : IsIconic(hwnd) ? 1 : 0;
    SendMessageA(hwnd, WM_SIZE, kind, MAKELPARAM(Width(rect), Height(rect)));
  }
  // Each coordinate is cut to 16 bits: a left of -5 travels as 0xFFFB, so the receiver must read
  // it as signed.
  if (moved) SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(rect.left, rect.top));
  if (repaint && (moved || sized)) {
    InvalidateRect(hwnd, nullptr, TRUE);
    // The parent shows again where the child was (its canvas keeps old pixels).
    if (parent != 0) InvalidateRect(parent, &before, TRUE);
  }
}

// Moves a window within its siblings' list, whose front is the top of the z-order. Top-level
// windows take their own path, children are placed here. Takes the hub's mutex, so the caller must
// not hold it.
void Restack(HWND hwnd, HWND insertAfter) {
  auto& hub = CMessageHub::Instance();
  std::unique_lock<std::mutex> lock(hub.mutex);
  WindowRecord* w = hub.FindLocked(hwnd);
  if (w == nullptr) return;
  if (w->parent == 0) {
    winapi::RestackTopLevelLocked(hub, hwnd, insertAfter);
    lock.unlock();
    // The display's stacking follows at once, so a click lands on the
    // window the layer finds under it.
    winapi::FollowStackingOnDisplay();
    return;
  }
  // The style changes before a place is chosen, because the choice below reads it: HWND_NOTOPMOST
  // clears the bit, and the window then lands under the siblings that stay topmost.
  if (insertAfter == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
  if (insertAfter == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
  auto& siblings = hub.SiblingsLocked(*w);
  // Taken out before any position is looked up, so the window is not listed twice and the insert
  // position is not invalidated by the erase.
  std::erase(siblings, hwnd);
  auto isTopmost = [&hub](HWND h) {
    WindowRecord* s = hub.FindLocked(h);
    return s != nullptr && (s->exStyle & WS_EX_TOPMOST) != 0;
  };
  auto pos = siblings.begin();
  if (insertAfter == HWND_BOTTOM) {
    pos = siblings.end();
  } else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
    // A topmost window goes to the very front, any other behind the leading topmost ones. With T
    // topmost, raising B in [T, A, B] leaves [T, A], stops at A and gives [T, B, A].
    if (!(w->exStyle & WS_EX_TOPMOST)) pos = std::find_if_not(siblings.begin(), siblings.end(), isTopmost);
  } else {
    auto after = std::find(siblings.begin(), siblings.end(), insertAfter);
    // The window goes directly below insertAfter. A handle that is not in the list, such as the
    // window's own after the erase, puts it at the front.
    pos = after == siblings.end() ? siblings.begin() : after + 1;
  }
  siblings.insert(pos, hwnd);
}

// Finds the deepest window under a screen point; the caller holds the hub's mutex. Lists run from
// top to bottom, so the first hit wins. A window that is skipped takes its children out of the
// search too.
HWND HitTest(CMessageHub& hub, const std::vector<HWND>& windows, POINT origin, POINT pt) {
  for (HWND h : windows) {
    WindowRecord* w = hub.FindLocked(h);
    if (w == nullptr || w->messageOnly || !(w->style & WS_VISIBLE) || (w->exStyle & WS_EX_TRANSPARENT)) continue;
    // Rectangles are relative to the parent, so its screen corner is added at each level. For a
    // parent at (100,100) and a child {10,10,60,60}, the recursion tests {110,110,160,160}, and
    // the point (120,120) hits the child.
    RECT r = w->rect;
    OffsetRect(&r, origin.x, origin.y);
    if (!PtInRect(&r, pt)) continue;
    HWND inner = HitTest(hub, w->children, POINT{r.left, r.top}, pt);
    return inner != 0 ? inner : h;
  }
  return 0;
}

// A null name matches anything. A class value up to 0xFFFF is an atom, not a pointer to text; it
// must not be read as a string and does not narrow the match.
bool Matches(const WindowRecord& w, LPCSTR className, LPCSTR windowName) {
  if (className != nullptr && reinterpret_cast<uintptr_t>(className) > 0xFFFF &&
      winapi::LowerCase(w.className) != winapi::LowerCase(className)) {
    return false;
  }
  // Titles are compared byte for byte: they are GBK texts.
  return windowName == nullptr || w.text == windowName;
}

}  // namespace

HWND GetDesktopWindow() { return kDesktop; }

BOOL IsWindowVisible(HWND hwnd) {
  auto& hub = CMessageHub::Instance();
  std::lock_guard<std::mutex> lock(hub.mutex);
  WindowRecord* w = hub.FindLocked(hwnd);
  if (w == nullptr) return FALSE;
  // Every ancestor must have WS_VISIBLE too, so a child of a hidden window counts as hidden
  // although its own bit is set.
  for (; w != nullptr; w = w->parent ? hub.FindLocked(w->parent) : nullptr) {
    if (!(w->style & WS_VISIBLE)) return FALSE;
  }
  return TRUE;
}

BOOL IsWindowEnabled(HWND hwnd) {
  auto& hub = CMessageHub::Instance();
  std::lock_guard<std::mutex> lock(hub.mutex);
  WindowRecord* w = hub.FindLocked(hwnd);
  // Only the window's own bit counts, not its parents'; an unknown handle is reported as not
  // enabled.
  return w != nullptr && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL IsChild(HWND parent, HWND hwnd) {
  auto& hub = CMessageHub::Instance();
  std::lock_guard<std::mutex> lock(hub.mutex);
  return hub.IsChildLocked(parent, hwnd) ? TRUE : FALSE;
}

// When ShowWindow sets one of the two state bits it clears the other, so a window it has reshaped
// is iconic or zoomed, never both.
BOOL IsIconic(HWND hwnd) { return (GetWindowLongPtrA(hwnd, GWL_STYLE) & WS_MINIMIZE) ? TRUE : FALSE; }
BOOL IsZoomed(HWND hwnd) { return (GetWindowLongPtrA(hwnd, GWL_STYLE) & WS_MAXIMIZE) ? TRUE : FALSE; }

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  if (rect == nullptr) return FALSE;
  if (hwnd == kDesktop) {
    *rect = PrimaryMonitorRect();
    return TRUE;
  }
  auto& hub = CMessageHub::Instance();
  std::lock_guard<std::mutex> lock(hub.mutex);
  WindowRecord* w = hub.FindLocked(hwnd);
  if (w == nullptr) return FALSE;
  // The position comes from the client origin on the screen and only the size from the record. A
  // child stored as {10,20,110,70} in a parent at (200,100) gives {210,120,310,170}.
  POINT origin = hub.ClientOriginLocked(hwnd);
  *rect = RECT{origin.x, origin.y, origin.x + Width(w->rect), origin.y + Height(w->rect)};
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  if (rect == nullptr) return FALSE;
  RECT r;
  if (!GetWindowRect(hwnd, &r)) {
    // A window of another process: its owner knows its size.
    DWORD owner = winapi::ForeignOwner(hwnd);
    return owner != 0 && winapi::ForeignClientRect(hwnd, owner, rect) ? TRUE : FALSE;
  }
  *rect = RECT{0, 0, Width(r), Height(r)};
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  // The desktop is refused by its handle, since it has no place that could be changed.
  if (!IsWindow(hwnd) || hwnd == kDesktop) return FALSE;
  ApplyRect(hwnd, RECT{x, y, x + width, y + height}, repaint != FALSE);
  return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  // An adopted window's owner hears of the change before this returns,
  // unless the caller asked not to wait for it.
  winapi::CAsyncPlacement async((flags & SWP_ASYNCWINDOWPOS) != 0);
  auto& hub = CMessageHub::Instance();
  RECT rect;
  {
    // The rectangle is copied and the lock released, because Restack and ApplyRect below each take
    // the same mutex.
    std::lock_guard<std::mutex> lock(hub.mutex);
    WindowRecord* w = hub.FindLocked(hwnd);
    if (w == nullptr) return FALSE;
    rect = w->rect;
  }
  // The move comes first and keeps the size; the new size is then measured from the moved corner.
  // {10,10,110,60} with x 30, y 40, cx 200, cy 80 becomes {30,40,130,90}, then {30,40,230,120}.
  if (!(flags & SWP_NOMOVE)) OffsetRect(&rect, x - rect.left, y - rect.top);
  if (!(flags & SWP_NOSIZE)) {
    rect.right = rect.left + cx;
    rect.bottom = rect.top + cy;
  }
  if (!(flags & SWP_NOZORDER)) Restack(hwnd, insertAfter);
  ApplyRect(hwnd, rect, !(flags & SWP_NOREDRAW));
  // Showing comes after the move, so the window appears at its new place. SW_SHOWNA changes
  // visibility without touching the minimised or maximised state. If both flags are given, hiding
  // comes last and wins.
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, SW_SHOWNA);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  return TRUE;
}

BOOL ShowWindow(HWND hwnd, int cmd) {
  auto& hub = CMessageHub::Instance();
  bool wasVisible;
  // Any command but SW_HIDE makes the window visible, minimising included.
  bool visible = cmd != SW_HIDE;
  RECT target{};
  bool reshape = false;
  {
    std::lock_guard<std::mutex> lock(hub.mutex);
    WindowRecord* w = hub.FindLocked(hwnd);
    if (w == nullptr) return FALSE;
    wasVisible = (w->style & WS_VISIBLE) != 0;
    bool maximized = (w->style & WS_MAXIMIZE) != 0;
    bool minimized = (w->style & WS_MINIMIZE) != 0;
    if (cmd == SW_MAXIMIZE && !maximized) {
      // The rectangle is saved only when leaving the normal state. A window of 200 by 100 that is
      // maximised and then minimised still restores to 200 by 100, not to the maximised size.
      if (!minimized) w->restoreRect = w->rect;
      w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
      reshape = true;
    } else if ((cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED) && !minimized) {
      if (!maximized) w->restoreRect = w->rect;
      w->style = (w->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
      // Minimising keeps the current rectangle, so ApplyRect finds nothing to change; only the
      // state and the WM_SIZE sent below tell the window.
      target = w->rect;
      reshape = true;
    } else if ((cmd == SW_RESTORE || cmd == SW_SHOWNORMAL) && (maximized || minimized)) {
      w->style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
      target = w->restoreRect;
      reshape = true;
    }
    if (visible) {
      w->style |= WS_VISIBLE;
    } else {
      w->style &= ~WS_VISIBLE;
    }
  }
  // The style is already changed and the mutex free, so a handler that asks for the window's state
  // gets the new one. No message goes out when visibility stays as it was.
  if (wasVisible != visible) SendMessageA(hwnd, WM_SHOWWINDOW, visible ? TRUE : FALSE, 0);
  if (reshape) {
    if (cmd == SW_MAXIMIZE) {
      // GetMonitorInfoA needs the structure's size filled in beforehand. The target of a maximised
      // window is the monitor's work area, known only from here on.
      MONITORINFO mi{sizeof(mi), {}, {}, 0};
      GetMonitorInfoA(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &mi);
      target = mi.rcWork;
    }
    ApplyRect(hwnd, target, true);
    WPARAM kind = cmd == SW_MAXIMIZE ? 2 : (cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED) ? 1 : 0;
    // ApplyRect sends WM_SIZE only when the size differs. This one also reports a change of state
    // alone, as when minimising.
    SendMessageA(hwnd, WM_SIZE, kind, MAKELPARAM(Width(target), Height(target)));
  }
  if (visible && !wasVisible) InvalidateRect(hwnd, nullptr, TRUE);
  if (!visible && wasVisible) {
    // A hidden child leaves its place to its parent.
    HWND parent = GetAncestor(hwnd, GA_PARENT);
    RECT r;
    // A top-level window has the desktop as parent here and leaves nothing to repaint. If the
    // window went away while handling WM_SHOWWINDOW, GetWindowRect fails and the step is skipped.
    if (parent != kDesktop && GetWindowRect(hwnd, &r)) {
      POINT tl{r.left, r.top};
      // InvalidateRect wants the parent's client coordinates: a child at (210,120) on the screen
      // in a parent at (200,100) gives the corner (10,20).
      ScreenToClient(parent, &tl);
      RECT inParent{tl.x, tl.y, tl.x + Width(r), tl.y + Height(r)};
      InvalidateRect(parent, &inParent, TRUE);
    }
  }
  return wasVisible ? TRUE : FALSE;
}

BOOL BringWindowToTop(HWND hwnd) {
  if (!IsWindow(hwnd)) return FALSE;
  // HWND_TOP does not set WS_EX_TOPMOST, so an ordinary child rises only to just below its topmost
  // siblings.
  Restack(hwnd, HWND_TOP);
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT pt) {
  RECT r;
  // The corner from GetWindowRect serves as the client origin, as windows here have no frame
  // between the two. On failure the point stays untouched.
  if (pt == nullptr || !GetWindowRect(hwnd, &r)) return FALSE;
  pt->x += r.left;
  pt->y += r.top;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT pt) {
  RECT r;
  if (pt == nullptr || !GetWindowRect(hwnd, &r)) return FALSE;
  pt->x -= r.left;
  pt->y -= r.top;
  return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  RECT a{0, 0, 0, 0};
  RECT b{0, 0, 0, 0};
  // A zero handle means screen coordinates. A window that GetWindowRect does not know leaves its
  // rectangle at zero and is treated the same way.
  if (from != 0) GetWindowRect(from, &a);
  if (to != 0) GetWindowRect(to, &b);
  // With from at (100,50) and to at (30,80), dx is 70 and dy is -30, so (5,5) becomes (75,-25).
  // The result packs dx in the low word and dy in the high one, here 0xFFE2.
  LONG dx = a.left - b.left;
  LONG dy = a.top - b.top;
  for (UINT i = 0; i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  return static_cast<int>(MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy)));
}

HWND GetParent(HWND hwnd) {
  // Ours, adopted by a window that has ended: nobody's child any more.
  winapi::ForgetGoneHost(hwnd);
  {
    auto& hub = CMessageHub::Instance();
    std::lock_guard<std::mutex> lock(hub.mutex);
    if (WindowRecord* w = hub.FindLocked(hwnd)) return winapi::ParentAnswerOf(*w);
  }
  // Another process's window: the parent its owner published, while that
  // parent is a window.
  auto entry = winapi::CWindowDirectory::Instance().Find(hwnd);
  // A directory entry of this very process is not used: the hub, asked just before, had no record
  // for it.
  if (!entry || entry->processId == static_cast<DWORD>(getpid()) || entry->parent == 0) return 0;
  return IsWindow(entry->parent) ? entry->parent : 0;
}

namespace {

// SetParent where the child's process differs from this one, or the child
// is ours but adopted by another process's window; 0 for the local case
// (and for a refusal, which the local code then refuses as well).
HWND SetParentAcross(HWND child, HWND newParent) {
  if (newParent == kDesktop) newParent = 0;
  DWORD standInOwner = 0;
  bool localParent = newParent == 0;
  {
    // The facts are gathered under the lock, and the calls to other processes are made after it is
    // released.
    auto& hub = CMessageHub::Instance();
    std::lock_guard<std::mutex> lock(hub.mutex);
    WindowRecord* w = hub.FindLocked(child);
    if (w != nullptr) standInOwner = w->foreignPid;
    localParent = localParent || hub.FindLocked(newParent) != nullptr;
    // An ordinary window of ours has neither an owner elsewhere nor an adopter, so SetParent
    // handles it alone.
    if (w != nullptr && standInOwner == 0 && w->adopterPid == 0) return 0;
  }
  if (standInOwner != 0 && newParent == 0) return winapi::GiveBackAdopted(child, standInOwner);
  if (standInOwner != 0) {
    // Moved under another window of ours (below): its owner learns the new parent.
    if (localParent) winapi::MoveStandIn(child, standInOwner, newParent);
    // Zero lets SetParent go on and move the local record that stands for the foreign window.
    return 0;
  }
  if (DWORD owner = winapi::ForeignOwner(child)) {
    return localParent && newParent != 0 ? winapi::AdoptForeignWindow(child, owner, newParent) : 0;
  }
  // Our window, adopted elsewhere, comes back under a parent of ours.
  winapi::EndAdoption(child);
  return 0;
}

}  // namespace

HWND SetParent(HWND child, HWND newParent) {
  // Runs before the lock is taken, since it takes the same mutex. A nonzero answer means the
  // change is complete.
  if (HWND across = SetParentAcross(child, newParent)) return across;
  auto& hub = CMessageHub::Instance();
  std::lock_guard<std::mutex> lock(hub.mutex);
  WindowRecord* w = hub.FindLocked(child);
  if (w == nullptr || (newParent != 0 && newParent != kDesktop && hub.FindLocked(newParent) == nullptr)) return 0;
  if (newParent == kDesktop) newParent = 0;
  // Refuses a loop: if A holds B, putting A under B would make the walks up the parents endless.
  if (newParent == child || hub.IsChildLocked(child, newParent)) return 0;
  // A former top-level window answers with the desktop, which keeps 0 free to mean failure.
  HWND old = w->parent != 0 ? w->parent : kDesktop;
  // The list is chosen from the record, so the window must leave the old one before its parent
  // changes and enter the new one after. It enters at the front, on top of its new siblings.
  std::erase(hub.SiblingsLocked(*w), child);
  w->parent = newParent;
  if (newParent != 0) w->owner = 0;
  hub.SiblingsLocked(*w).insert(hub.SiblingsLocked(*w).begin(), child);
  hub.PublishLocked(*w);
  return old;
}

HWND GetWindow(HWND hwnd, UINT cmd) {
  auto& hub = CMessageHub::Instance();
  std::lock_guard<std::mutex> lock(hub.mutex);
  WindowRecord* w = hub.FindLocked(hwnd);
  if (w == nullptr) return 0;
  if (cmd == GW_OWNER) return w->owner;
  if (cmd == GW_CHILD) return w->children.empty() ? 0 : w->children.front();
  const auto& siblings = hub.SiblingsLocked(*w);
  auto it = std::find(siblings.begin(), siblings.end(), hwnd);
  switch (cmd) {
    case GW_HWNDFIRST: return siblings.front();
    case GW_HWNDLAST: return siblings.back();
    // Next means lower in the z-order. In [A, B, C], the next of B is C and the previous is A;
    // past either end the answer is 0.
    case GW_HWNDNEXT: return it + 1 < siblings.end() ? *(it + 1) : 0;
    case GW_HWNDPREV: return it != siblings.begin() ? *(it - 1) : 0;
    default: return 0;
  }
}

HWND GetTopWindow(HWND hwnd) {
  if (hwnd == 0 || hwnd == kDesktop) {
    auto& hub = CMessageHub::Instance();
    std::lock_guard<std::mutex> lock(hub.mutex);
    return hub.TopLevelLocked().empty() ? 0 : hub.TopLevelLocked().front();
  }
  return GetWindow(hwnd, GW_CHILD);
}

HWND GetAncestor(HWND hwnd, UINT flags) {
  auto& hub = CMessageHub::Instance();
  std::lock_guard<std::mutex> lock(hub.mutex);
  WindowRecord* w = hub.FindLocked(hwnd);
  if (w == nullptr) return 0;
  if (flags == GA_PARENT) return w->parent != 0 ? w->parent : kDesktop;
  // A window adopted by another process's window is the root of our part.
  for (WindowRecord* p = w; p != nullptr; p = p->parent != 0 ? hub.FindLocked(p->parent) : nullptr) w = p;
  // The walk ends at the last window that has a record here. Every flag other than GA_PARENT gets
  // this answer.
  return w->hwnd;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM param) {
  std::vector<HWND> list;
  {
    auto& hub = CMessageHub::Instance();
    std::lock_guard<std::mutex> lock(hub.mutex);
    // The list is copied so that the callback runs without the lock and may create, destroy or
    // restack windows. Those destroyed meanwhile are skipped by the IsWindow test below.
    list = hub.TopLevelLocked();
  }
  for (HWND h : list) {
    if (IsWindow(h) && !proc(h, param)) return FALSE;
  }
  return TRUE;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param) {
  std::vector<HWND> list;
  {
    auto& hub = CMessageHub::Instance();
    std::lock_guard<std::mutex> lock(hub.mutex);
    WindowRecord* p = hub.FindLocked(parent);
    if (p == nullptr) return FALSE;
    // Depth first, each child before its own children, as the platform walks.
    std::vector<HWND> stack(p->children.rbegin(), p->children.rend());
    // Children are pushed in reverse so that the front one is popped first. With children [A, B]
    // and C, D inside A, the list becomes A, C, D, B.
    while (!stack.empty()) {
      HWND h = stack.back();
      stack.pop_back();
      list.push_back(h);
      WindowRecord* c = hub.FindLocked(h);
      if (c != nullptr) stack.insert(stack.end(), c->children.rbegin(), c->children.rend());
    }
  }
  for (HWND h : list) {
    if (IsWindow(h) && !proc(h, param)) return FALSE;
  }
  return TRUE;
}

HWND WindowFromPoint(POINT pt) {
  auto& hub = CMessageHub::Instance();
  std::lock_guard<std::mutex> lock(hub.mutex);
  return HitTest(hub, hub.TopLevelLocked(), POINT{0, 0}, pt);
}

HWND ChildWindowFromPoint(HWND parent, POINT clientPt) {
  auto& hub = CMessageHub::Instance();
  std::lock_guard<std::mutex> lock(hub.mutex);
  WindowRecord* p = hub.FindLocked(parent);
  if (p == nullptr) return 0;
  RECT client{0, 0, Width(p->rect), Height(p->rect)};
  if (!PtInRect(&client, clientPt)) return 0;
  // Looks at direct children only, hidden ones included, unlike HitTest. Their rectangles are
  // already in the parent's client coordinates, so no offset is needed.
  for (HWND h : p->children) {
    WindowRecord* c = hub.FindLocked(h);
    if (c != nullptr && PtInRect(&c->rect, clientPt)) return h;
  }
  return parent;
}

HWND FindWindowA(LPCSTR className, LPCSTR windowName) {
  if (HWND local = FindWindowExA(0, 0, className, windowName)) return local;
  // Then the top-level windows of the other processes of this user.
  bool anyClass = className == nullptr || reinterpret_cast<uintptr_t>(className) <= 0xFFFF;
  // The directory compares class names as text, so an atom is handed over as null, which matches
  // any class.
  return winapi::CWindowDirectory::Instance().FindOtherTopLevel(anyClass ? nullptr : className, windowName);
}

HWND FindWindowExA(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName) {
  auto& hub = CMessageHub::Instance();
  std::lock_guard<std::mutex> lock(hub.mutex);
  std::vector<HWND> candidates;
  // Message-only windows share the top-level list, so the flag is compared in the loop: they are
  // found only under HWND_MESSAGE, and other windows only without it.
  bool messageOnly = parent == HWND_MESSAGE;
  if (parent == 0 || parent == kDesktop || messageOnly) {
    candidates = hub.TopLevelLocked();
  } else if (WindowRecord* p = hub.FindLocked(parent)) {
    candidates = p->children;
  }
  auto it = candidates.begin();
  if (childAfter != 0) {
    // The search resumes behind childAfter; if that is not among the candidates, nothing is left
    // to search and the result is 0.
    it = std::find(candidates.begin(), candidates.end(), childAfter);
    if (it != candidates.end()) ++it;
  }
  for (; it != candidates.end(); ++it) {
    WindowRecord* w = hub.FindLocked(*it);
    if (w != nullptr && w->messageOnly == messageOnly && Matches(*w, className, windowName)) return *it;
  }
  return 0;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL) {
  auto& hub = CMessageHub::Instance();
  std::lock_guard<std::mutex> lock(hub.mutex);
  WindowRecord* w = hub.FindLocked(hwnd);
  if (w == nullptr) return FALSE;
  RECT client{0, 0, Width(w->rect), Height(w->rect)};
  RECT add = rect ? *rect : client;
  if (w->needsPaint) {
    // The update area is one bounding rectangle: {0,0,10,10} and {20,20,30,30} give {0,0,30,30}.
    // Without a pending paint the old value is replaced, so stale areas do not come back.
    UnionRect(&w->updateRect, &w->updateRect, &add);
  } else {
    w->updateRect = add;
  }
  w->needsPaint = true;
  if (w->queue) {
    // The last invalidated paints last: a parent's paint invalidates its
    // children from the bottom up, so the upper ones come out on top.
    auto& invalid = w->queue->invalid;
    std::erase(invalid, hwnd);
    invalid.push_back(hwnd);
    w->queue->cv.notify_all();
  }
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT*) {
  auto& hub = CMessageHub::Instance();
  std::lock_guard<std::mutex> lock(hub.mutex);
  WindowRecord* w = hub.FindLocked(hwnd);
  if (w == nullptr) return FALSE;
  // The rectangle argument is ignored and the whole area becomes valid. The flag, the update area
  // and the queue's list must change together, or a paint would be lost or repeated.
  w->needsPaint = false;
  SetRectEmpty(&w->updateRect);
  if (w->queue) std::erase(w->queue->invalid, hwnd);
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL) {
  auto& hub = CMessageHub::Instance();
  std::lock_guard<std::mutex> lock(hub.mutex);
  WindowRecord* w = hub.FindLocked(hwnd);
  // Asking does not validate: the pending paint stays until ValidateRect clears it.
  if (w == nullptr || !w->needsPaint) {
    if (rect != nullptr) SetRectEmpty(rect);
    return FALSE;
  }
  if (rect != nullptr) *rect = w->updateRect;
  return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
  RECT r;
  // Sends the paint directly instead of leaving it to the queue, and only if one is pending. The
  // handler may destroy the window, hence the fresh IsWindow for the result.
  if (GetUpdateRect(hwnd, &r, FALSE)) SendMessageA(hwnd, WM_PAINT, 0, 0);
  return IsWindow(hwnd);
}
