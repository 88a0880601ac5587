// Window classes, creation and destruction, texts and window longs.
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "InputState.h"
#include "MenuTable.h"
#include "MessageHub.h"
#include "MoveSizeLoop.h"
#include "RemoteLink.h"
#include "ThreadQueue.h"
#include "WindowAdoption.h"
#include "WindowDirectory.h"
#include "winapi/Canvas.h"
#include "winapi/winbase.h"

using winapi::CMessageHub;
using winapi::WindowRecord;

namespace {

// Null and values up to 0xFFFF give an empty string, which AddClass turns down. The integer test
// has to come before the conversion, since building a string from such a pointer would read memory
// that holds no text.
std::string ClassNameOf(LPCSTR name) {
  // An atom passed in place of a name is not supported: callers name classes.
  if (name == nullptr || reinterpret_cast<uintptr_t>(name) <= 0xFFFF) return {};
  return name;
}

// Both register calls end here. The result is 1 for a new class and for a name already taken, so
// it works as a success flag and not as an atom that could stand in for the name.
ATOM AddClass(const winapi::ClassRecord& cls) {
  if (cls.name.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto& hub = CMessageHub::Instance();
  std::lock_guard<std::mutex> lock(hub.mutex);
  if (!hub.AddClassLocked(cls)) {
    // Registering a class that exists is accepted: every window base class
    // registers its class before each creation.
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 1;
  }
  return 1;
}

// Call this with the record filled in and not yet moved away. The two strings are the caller's
// pointers, not copies, so the structure is good only while they live. A child's id travels in
// hMenu, and hwndParent holds the parent, else the owner, else 0.
void FillCreateStruct(CREATESTRUCTA& cs, const WindowRecord& w, LPCSTR className, LPCSTR windowName,
                      LPVOID param) {
  cs.lpCreateParams = param;
  cs.hInstance = w.instance;
  cs.hMenu = static_cast<HMENU>(w.id);
  cs.hwndParent = w.parent != 0 ? w.parent : w.owner;
  cs.x = w.rect.left;
  cs.y = w.rect.top;
  cs.cx = w.rect.right - w.rect.left;
  cs.cy = w.rect.bottom - w.rect.top;
  cs.style = static_cast<LONG>(w.style);
  cs.lpszName = windowName;
  cs.lpszClass = className;
  cs.dwExStyle = w.exStyle;
}

// The top-level window that owns `hwnd` (owners are always top-level).
HWND RootOf(CMessageHub& hub, HWND hwnd) {
  WindowRecord* w = hub.FindLocked(hwnd);
  // The result trails the cursor by one step, so a parent link that leads to no record still
  // leaves the last window found. For a button in a panel in a frame it goes button, panel, frame,
  // and stops at the frame's parent of 0. An unknown handle gives 0.
  for (WindowRecord* p = w; p != nullptr; p = p->parent != 0 ? hub.FindLocked(p->parent) : nullptr) w = p;
  return w ? w->hwnd : 0;
}

void DestroyTree(HWND hwnd);

bool LocalWindow(HWND hwnd) {
  auto& hub = CMessageHub::Instance();
  std::lock_guard<std::mutex> lock(hub.mutex);
  return hub.FindLocked(hwnd) != nullptr;
}

// Each field is cleared only if it still names this window, so focus or capture that has moved on
// to another window stays there.
void ReleaseInput(HWND hwnd) {
  auto& in = winapi::InputState::Instance();
  std::lock_guard<std::mutex> lock(in.mutex);
  if (in.focus == hwnd) in.focus = 0;
  if (in.active == hwnd) in.active = 0;
  if (in.capture == hwnd) in.capture = 0;
  if (in.leaveTrack == hwnd) in.leaveTrack = 0;
  if (in.hoverTrack == hwnd) in.hoverTrack = 0;
  if (in.lastClickWnd == hwnd) in.lastClickWnd = 0;
}

// The hub mutex is held only to read or change records and is free around every send, because
// window procedures call back into functions that lock it and it is not recursive. For a frame
// with a child and an owned pop-up, the pop-up goes completely, then the frame gets WM_DESTROY,
// the child gets both its messages, and the frame gets WM_NCDESTROY last.
void DestroyTree(HWND hwnd) {
  auto& hub = CMessageHub::Instance();
  std::vector<HWND> owned;
  std::vector<HWND> children;
  {
    std::lock_guard<std::mutex> lock(hub.mutex);
    WindowRecord* w = hub.FindLocked(hwnd);
    // Testing and setting the flag under one lock makes the teardown run once, even when a handler
    // asks for the same window's destruction again.
    if (w == nullptr || w->destroying) return;
    w->destroying = true;
    for (HWND top : hub.TopLevelLocked()) {
      WindowRecord* t = hub.FindLocked(top);
      // Windows owned across threads are left out, as a window is destroyed only on its own
      // thread. The handles are collected first because destroying them changes the window list.
      if (t != nullptr && t->owner == hwnd && t->threadId == w->threadId) owned.push_back(top);
    }
  }
  // Owned pop-ups go first, as their owner's end would orphan them.
  for (HWND o : owned) DestroyTree(o);
  SendMessageA(hwnd, WM_DESTROY, 0, 0);
  {
    std::lock_guard<std::mutex> lock(hub.mutex);
    WindowRecord* w = hub.FindLocked(hwnd);
    // The children are read only after WM_DESTROY, whose handler may have added or removed some. A
    // copy is needed since handlers run during the recursion with the mutex free.
    if (w != nullptr) children = w->children;
  }
  for (HWND child : children) DestroyTree(child);
  ReleaseInput(hwnd);
  winapi::EndAdoption(hwnd);
  // The final message: the window is still valid while it is handled.
  SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
  MenuTable::Instance().ForgetWindow(hwnd);
  std::lock_guard<std::mutex> lock(hub.mutex);
  // Both steps share one lock, so no other holder of the mutex sees the window between them.
  hub.AbandonSendsToLocked(hwnd);
  hub.UnlinkWindowLocked(hwnd);
}

}  // namespace

namespace {

winapi::ClassRecord ClassRecordOf(const WNDCLASSA& wc) {
  winapi::ClassRecord cls;
  cls.name = ClassNameOf(wc.lpszClassName);
  cls.style = wc.style;
  cls.proc = wc.lpfnWndProc;
  cls.wndExtra = wc.cbWndExtra;
  cls.instance = wc.hInstance;
  cls.cursor = wc.hCursor;
  cls.background = wc.hbrBackground;
  cls.icon = wc.hIcon;
  return cls;
}

}  // namespace

ATOM RegisterClassA(const WNDCLASSA* wc) {
  if (wc == nullptr) return 0;
  return AddClass(ClassRecordOf(*wc));
}

ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
  if (wc == nullptr) return 0;
  // Narrowing to the older structure lets both register calls share one conversion. The values are
  // positional and must follow the member order of WNDCLASSA, which has no place for the small
  // icon, so that is added afterwards.
  WNDCLASSA plain{wc->style,   wc->lpfnWndProc, wc->cbClsExtra,    wc->cbWndExtra,   wc->hInstance,
                  wc->hIcon,   wc->hCursor,     wc->hbrBackground, wc->lpszMenuName, wc->lpszClassName};
  winapi::ClassRecord cls = ClassRecordOf(plain);
  cls.iconSmall = wc->hIconSm;
  return AddClass(cls);
}

// Classes are found by name alone, and the instance is ignored. Existing windows keep the class
// name, style and procedure copied into their records at creation.
BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
  auto& hub = CMessageHub::Instance();
  std::lock_guard<std::mutex> lock(hub.mutex);
  return hub.RemoveClassLocked(ClassNameOf(className)) ? TRUE : FALSE;
}

BOOL GetClassInfoA(HINSTANCE, LPCSTR className, WNDCLASSA* out) {
  auto& hub = CMessageHub::Instance();
  std::lock_guard<std::mutex> lock(hub.mutex);
  winapi::ClassRecord* cls = hub.FindClassLocked(ClassNameOf(className));
  if (cls == nullptr) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return FALSE;
  }
  // A null `out` turns the call into a plain test of whether the class exists.
  if (out != nullptr) {
    *out = WNDCLASSA{};
    out->style = cls->style;
    out->lpfnWndProc = cls->proc;
    out->cbWndExtra = cls->wndExtra;
    out->hInstance = cls->instance;
    out->hIcon = cls->icon;
    out->hCursor = cls->cursor;
    out->hbrBackground = cls->background;
    // The caller's own pointer goes back, so it does not depend on how long the class record
    // lives.
    out->lpszClassName = className;
  }
  return TRUE;
}

int GetClassNameA(HWND hwnd, LPSTR buffer, int size) {
  auto& hub = CMessageHub::Instance();
  std::lock_guard<std::mutex> lock(hub.mutex);
  WindowRecord* w = hub.FindLocked(hwnd);
  if (w == nullptr || buffer == nullptr || size <= 0) return 0;
  // The size includes the terminator: with size 5, "Button" is stored as "Butt" and 4 is returned.
  int n = std::min<int>(size - 1, static_cast<int>(w->className.size()));
  std::memcpy(buffer, w->className.data(), n);
  buffer[n] = '\0';
  return n;
}

// The record is completed and inserted under the hub mutex, then the mutex is released before the
// first message, because the procedure may call back into the hub. Every early return inside the
// locked block comes before insertion, so the unique_ptr simply frees the record.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  auto& hub = CMessageHub::Instance();
  // Other processes may reach the window as soon as it is published.
  winapi::CRemoteLink::Instance().EnsureListening();
  auto w = std::make_unique<WindowRecord>();
  HWND hwnd = 0;
  // The handle and this structure outlive the locked block. The record itself is moved into the
  // hub there and cannot be used afterwards.
  CREATESTRUCTA cs{};
  {
    std::lock_guard<std::mutex> lock(hub.mutex);
    winapi::ClassRecord* cls = hub.FindClassLocked(ClassNameOf(className));
    if (cls == nullptr) {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return 0;
    }
    bool child = (style & WS_CHILD) != 0;
    if (parent == HWND_MESSAGE) {
      w->messageOnly = true;
    } else if (child) {
      // A child needs a parent with a record in this hub; any other handle fails the creation.
      if (hub.FindLocked(parent) == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
      }
      w->parent = parent;
    } else if (parent != 0) {
      // A nested window given as owner is replaced by its top-level ancestor. An unknown handle
      // leaves the window without an owner and is no error.
      w->owner = RootOf(hub, parent);
    }
    // The default width decides the height too, whatever height was passed: 640 by 480 for a
    // top-level window, 0 by 0 for a child. In the same way a default x also sets y to 0.
    if (width == CW_USEDEFAULT) {
      width = child ? 0 : 640;
      height = child ? 0 : 480;
    }
    if (x == CW_USEDEFAULT) x = y = 0;
    w->className = cls->name;
    w->classStyle = cls->style;
    w->proc = cls->proc;
    w->text = windowName ? windowName : "";
    w->style = style;
    w->exStyle = exStyle;
    // For a child the menu argument is its control id, which GetDlgItem searches by. For other
    // windows it is not kept.
    w->id = child ? static_cast<UINT_PTR>(menu) : 0;
    w->instance = instance;
    w->rect = RECT{x, y, x + width, y + height};
    w->threadId = winapi::CurrentThreadId();
    w->processId = static_cast<DWORD>(getpid());
    w->queue = hub.CurrentQueueLocked();
    // The allocator receives the record itself, so its fields are filled in first.
    w->hwnd = hub.AllocateWindowHandle(*w);
    if (w->hwnd == 0) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
    hwnd = w->hwnd;
    // This has to precede the move on the next line, as it reads the record.
    FillCreateStruct(cs, *w, className, windowName, param);
    hub.InsertWindowLocked(std::move(w));
  }
  // The creation parameter reaches the procedure with WM_NCCREATE, before
  // any other message, so a window object can bind itself to its handle.
  if (!SendMessageA(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) ||
      SendMessageA(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    // A refused WM_NCCREATE skips WM_CREATE altogether. Either refusal runs the normal teardown,
    // so the procedure still gets WM_DESTROY and WM_NCDESTROY and can release what it had set up.
    DestroyWindow(hwnd);
    return 0;
  }
  // A WM_CREATE handler can destroy its own window and still report success, in which case there
  // is no handle to return.
  if (!IsWindow(hwnd)) return 0;
  SendMessageA(hwnd, WM_SIZE, 0, MAKELPARAM(cs.cx, cs.cy));
  SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(cs.x, cs.y));
  if (style & WS_VISIBLE) InvalidateRect(hwnd, nullptr, TRUE);
  return hwnd;
}

BOOL DestroyWindow(HWND hwnd) {
  auto& hub = CMessageHub::Instance();
  {
    std::lock_guard<std::mutex> lock(hub.mutex);
    WindowRecord* w = hub.FindLocked(hwnd);
    if (w == nullptr) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    // Only the owning thread may destroy a window: its procedure runs there.
    if (w->threadId != winapi::CurrentThreadId()) return FALSE;
    // A handler that calls this during its own WM_DESTROY is told it succeeded, and the teardown
    // already under way carries on.
    if (w->destroying) return TRUE;
  }
  // The block above has released the mutex, which DestroyTree locks again itself.
  DestroyTree(hwnd);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) {
  if (hwnd == GetDesktopWindow()) return TRUE;
  {
    auto& hub = CMessageHub::Instance();
    std::lock_guard<std::mutex> lock(hub.mutex);
    if (hub.FindLocked(hwnd) != nullptr) return TRUE;
  }
  // A window of another process counts while that process keeps it.
  auto remote = winapi::CWindowDirectory::Instance().Find(hwnd);
  // For this process's own windows the hub decides: a directory entry without a hub record does
  // not count.
  return remote && remote->processId != static_cast<DWORD>(getpid()) ? TRUE : FALSE;
}

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto& hub = CMessageHub::Instance();
  switch (msg) {
    case WM_NCCREATE:
      // CreateWindowExA gives up on a zero answer here, so the default has to be TRUE. WM_CREATE
      // falls through to 0, which it accepts.
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits carry details such as the edge being dragged, so 0xF012 is handled as
      // 0xF010, SC_MOVE.
      switch (wParam & 0xFFF0) {
        // Closing goes through the window's procedure, which can refuse it or ask the user first.
        case SC_CLOSE: SendMessageA(hwnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
        case SC_MOVE: winapi::MoveOrSizeWindow(hwnd, false); break;
        case SC_SIZE: winapi::MoveOrSizeWindow(hwnd, true); break;
        default: break;
      }
      return 0;
    case WM_SETTEXT: {
      std::lock_guard<std::mutex> lock(hub.mutex);
      WindowRecord* w = hub.FindLocked(hwnd);
      if (w == nullptr) return FALSE;
      w->text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
      // Publishing lets GetWindowTextA in other processes read the new title from the directory.
      hub.PublishLocked(*w);
      return TRUE;
    }
    case WM_SETICON:
    case WM_GETICON: {
      // The value is used as an index into the icons below, so anything but the two known kinds
      // stops here.
      if (wParam != ICON_SMALL && wParam != ICON_BIG) return 0;
      std::lock_guard<std::mutex> lock(hub.mutex);
      WindowRecord* w = hub.FindLocked(hwnd);
      if (w == nullptr) return 0;
      const HICON old = w->icons[wParam];
      if (msg == WM_SETICON) w->icons[wParam] = static_cast<HICON>(lParam);
      return static_cast<LRESULT>(old);
    }
    case WM_GETTEXT: {
      std::lock_guard<std::mutex> lock(hub.mutex);
      WindowRecord* w = hub.FindLocked(hwnd);
      auto* buffer = reinterpret_cast<char*>(lParam);
      if (w == nullptr || buffer == nullptr || wParam == 0) return 0;
      // The count includes the terminator, and zero was ruled out above, so the subtraction cannot
      // wrap. With a count of 4, "Notes" gives "Not" and returns 3.
      size_t n = std::min<size_t>(wParam - 1, w->text.size());
      std::memcpy(buffer, w->text.data(), n);
      buffer[n] = '\0';
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: {
      std::lock_guard<std::mutex> lock(hub.mutex);
      WindowRecord* w = hub.FindLocked(hwnd);
      return w ? static_cast<LRESULT>(w->text.size()) : 0;
    }
    case WM_PAINT: {
      // Painting nothing still erases with the class brush and lets the
      // children paint, as BeginPaint does.
      PAINTSTRUCT ps;
      if (BeginPaint(hwnd, &ps)) EndPaint(hwnd, &ps);
      // This runs whether or not BeginPaint succeeded, so that the same area does not keep asking
      // for WM_PAINT.
      ValidateRect(hwnd, nullptr);
      return 0;
    }
    case WM_IME_CHAR:
      // A window that does not read input-method characters gets their bytes.
      if (wParam > 0xFF) SendMessageA(hwnd, WM_CHAR, (wParam >> 8) & 0xFF, lParam);
      SendMessageA(hwnd, WM_CHAR, wParam & 0xFF, lParam);
      return 0;
    case WM_ERASEBKGND:
      return winapi::EraseWithClassBrush(hwnd, static_cast<HDC>(wParam));
    default:
      return 0;
  }
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return winapi::CallProc(proc, hwnd, msg, wParam, lParam);
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
  return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

int GetWindowTextA(HWND hwnd, LPSTR buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  // Ending the string at once means that a failure further down leaves an empty text in the
  // buffer.
  buffer[0] = '\0';
  if (!LocalWindow(hwnd)) {
    // Another process's window: its title as it published it.
    auto remote = winapi::CWindowDirectory::Instance().Find(hwnd);
    if (!remote) return 0;
    // The directory keeps titles in a 256-byte field with its terminator, so another process's
    // title is at most 255 bytes long here, however large the buffer.
    int n = std::min<int>(size - 1, static_cast<int>(remote->title.size()));
    std::memcpy(buffer, remote->title.data(), n);
    buffer[n] = '\0';
    return n;
  }
  return static_cast<int>(SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthA(HWND hwnd) { return static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0)); }

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) {
  auto& hub = CMessageHub::Instance();
  std::lock_guard<std::mutex> lock(hub.mutex);
  WindowRecord* w = hub.FindLocked(hwnd);
  if (w == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return static_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT: return static_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
    case GWLP_ID: return static_cast<LONG_PTR>(w->id);
    // Going through a signed 32-bit value extends the sign: a style of 0x80000000 comes back
    // negative, as a LONG would.
    case GWL_STYLE: return static_cast<LONG_PTR>(static_cast<int32_t>(w->style));
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(static_cast<int32_t>(w->exStyle));
    case GWLP_USERDATA: return w->userData;
    default: {
      // Looking up without inserting keeps a read from creating an entry; an index that was never
      // set reads as 0.
      auto it = w->extra.find(index);
      return it == w->extra.end() ? 0 : it->second;
    }
  }
}

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  auto& hub = CMessageHub::Instance();
  std::lock_guard<std::mutex> lock(hub.mutex);
  WindowRecord* w = hub.FindLocked(hwnd);
  if (w == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  LONG_PTR old = 0;
  // Taken before the switch, so that one comparison at the end covers whichever case changes the
  // answer.
  const HWND parentBefore = winapi::ParentAnswerOf(*w);
  switch (index) {
    case GWLP_WNDPROC:
      old = reinterpret_cast<LONG_PTR>(w->proc);
      w->proc = reinterpret_cast<WNDPROC>(value);
      break;
    case GWLP_HWNDPARENT:
      old = static_cast<LONG_PTR>(w->owner);
      // Only a window without a parent takes a new owner, and the value is raised to its top-level
      // window first. Zero or an unknown handle clears the owner.
      if (w->parent == 0) w->owner = RootOf(hub, static_cast<HWND>(value));
      break;
    case GWLP_ID:
      old = static_cast<LONG_PTR>(w->id);
      w->id = static_cast<UINT_PTR>(value);
      break;
    case GWL_STYLE:
      old = static_cast<int32_t>(w->style);
      w->style = static_cast<DWORD>(value);
      break;
    case GWL_EXSTYLE:
      old = static_cast<int32_t>(w->exStyle);
      w->exStyle = static_cast<DWORD>(value);
      break;
    case GWLP_USERDATA:
      old = w->userData;
      w->userData = value;
      break;
    default:
      // Negative indexes are reserved for the named values above, so one that matched none of them
      // is refused. Others are keys into the window's extra values.
      if (index < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
      }
      // The first use of an index creates a zero entry, so the old value reported is 0.
      old = w->extra[index];
      w->extra[index] = value;
      break;
  }
  // Other processes read GetParent's answer from the directory.
  if (winapi::ParentAnswerOf(*w) != parentBefore) hub.PublishLocked(*w);
  return old;
}

int GetDlgCtrlID(HWND hwnd) { return static_cast<int>(GetWindowLongPtrA(hwnd, GWLP_ID)); }

HWND GetDlgItem(HWND parent, int id) {
  auto& hub = CMessageHub::Instance();
  std::lock_guard<std::mutex> lock(hub.mutex);
  WindowRecord* p = hub.FindLocked(parent);
  if (p == nullptr) return 0;
  // Only direct children are searched, and if ids repeat, the first in the list wins.
  for (HWND child : p->children) {
    WindowRecord* c = hub.FindLocked(child);
    if (c != nullptr && c->id == static_cast<UINT_PTR>(id)) return child;
  }
  return 0;
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
  auto& hub = CMessageHub::Instance();
  std::lock_guard<std::mutex> lock(hub.mutex);
  WindowRecord* w = hub.FindLocked(hwnd);
  // A record marked with a foreign process id does not answer for itself; the directory supplies
  // the ids instead.
  if (w != nullptr && w->foreignPid == 0) {
    if (processId != nullptr) *processId = w->processId;
    return w->threadId;
  }
  // The hub mutex is still held while the directory takes its own locks. Code that needs both must
  // keep this order, or two threads could block each other.
  auto remote = winapi::CWindowDirectory::Instance().Find(hwnd);
  // A handle found nowhere sets the process id to 0, so the caller's variable is not left with an
  // old value.
  if (processId != nullptr) *processId = remote ? remote->processId : 0;
  return remote ? remote->threadId : 0;
}
