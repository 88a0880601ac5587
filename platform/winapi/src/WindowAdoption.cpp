#include "WindowAdoption.h"

#include <cairo.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "CanvasStore.h"
#include "ForeignSurface.h"
#include "GdiObjects.h"
#include "InputState.h"
#include "MessageHub.h"
#include "SurfaceShare.h"
#include "ThreadQueue.h"
#include "WindowDirectory.h"
#include "winapi/Canvas.h"

namespace winapi {
namespace {

constexpr HWND kDesktop = 0x00010000;

int64_t PackSize(LONG width, LONG height) {
  return static_cast<int64_t>((uint64_t(uint32_t(width)) << 32) | uint32_t(height));
}

// The stand-in is painted by composing the owner's last picture again.
LRESULT StandInProc(HWND hwnd, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_PAINT) {
    ValidateRect(hwnd, nullptr);
    CSurfaceShare::Instance().Recompose(hwnd);
  }
  return 0;
}

// Removes a stand-in without a message to anyone; its parent shows again
// where it was.
void DropStandIn(HWND hwnd, DWORD owner) {
  auto& hub = CMessageHub::Instance();
  HWND parent = 0;
  RECT place{};
  {
    std::lock_guard<std::mutex> lock(hub.mutex);
    WindowRecord* w = hub.FindLocked(hwnd);
    if (w == nullptr || w->foreignPid != owner) return;
    parent = w->parent;
    place = w->rect;
    hub.UnlinkWindowLocked(hwnd);
  }
  {
    auto& in = InputState::Instance();
    std::lock_guard<std::mutex> lock(in.mutex);
    if (in.focus == hwnd) in.focus = 0;
    if (in.capture == hwnd) in.capture = 0;
  }
  if (parent != 0) InvalidateRect(parent, &place, TRUE);
}

thread_local int tAsyncPlacements = 0;

// Tells the owner the size and visibility its window has here now, and
// waits, as for a sent message, until the owner's thread has applied them
// (at most 5 s; SWP_ASYNCWINDOWPOS: does not wait). Both travel on this thread's link to
// that thread, in order.
void SyncOwner(HWND hwnd) {
  WPARAM visible = 0;
  LPARAM size = 0;
  auto& hub = CMessageHub::Instance();
  {
    std::lock_guard<std::mutex> lock(hub.mutex);
    WindowRecord* w = hub.FindLocked(hwnd);
    if (w == nullptr) return;
    size = PackSize(w->rect.right - w->rect.left, w->rect.bottom - w->rect.top);
    visible = (w->style & WS_VISIBLE) ? 1 : 0;
  }
  if (tAsyncPlacements > 0) {
    hub.StartRemoteSend(hwnd, kHostPlacement, visible, size);
    return;
  }
  // Bounded: an owner that no longer takes messages (a program on its way
  // out) must not hold the host forever; the change then arrives later.
  constexpr DWORD kPlacementWaitMs = 5000;
  LRESULT applied = 0;
  hub.SendRemote(hwnd, kHostPlacement, visible, size, kPlacementWaitMs, &applied);
}

// Our window adopted by process `adopter`, whose host is gone: it is our
// top-level window again, hidden (it showed only inside the host), with
// nothing said to its procedure. Its place among our top-level windows it
// kept while adopted.
void EndAdoptionByHost(HWND hwnd, DWORD adopter) {
  auto& hub = CMessageHub::Instance();
  std::lock_guard<std::mutex> lock(hub.mutex);
  WindowRecord* w = hub.FindLocked(hwnd);
  if (w == nullptr || w->foreignPid != 0 || w->adopterPid == 0 || w->adopterPid != adopter) return;
  w->parent = 0;
  w->adopterPid = 0;
  w->style = w->styleBeforeAdoption & ~(WS_CHILD | WS_VISIBLE);
  hub.PublishLocked(*w);
}

// The owner's side of kRemoteAdopt: our window takes the foreign parent, or
// (host 0) becomes our top-level window again.
bool AdoptLocal(DWORD peerPid, const RemoteFrame& frame, RemoteFrame* reply) {
  HWND host = static_cast<HWND>(frame.wParam);
  // Only a window of the asking process can adopt ours.
  if (host != 0) {
    auto entry = CWindowDirectory::Instance().Find(host);
    if (!entry || entry->processId != peerPid) return true;
  }
  auto& hub = CMessageHub::Instance();
  HWND given = 0;
  {
    std::lock_guard<std::mutex> lock(hub.mutex);
    WindowRecord* w = hub.FindLocked(frame.hwnd);
    if (w == nullptr || w->destroying || (host == 0 && w->adopterPid != peerPid)) return true;
    HWND previous = w->parent != 0 ? w->parent : kDesktop;
    std::erase(hub.SiblingsLocked(*w), w->hwnd);
    if (host != 0) {
      if (w->adopterPid == 0) w->styleBeforeAdoption = w->style;
      w->parent = host;
      w->owner = 0;
      w->adopterPid = peerPid;
      w->style = (w->style & ~WS_POPUP) | WS_CHILD;
    } else {
      w->parent = 0;
      w->adopterPid = 0;
      w->style = (w->styleBeforeAdoption & ~(WS_CHILD | WS_VISIBLE)) | (w->style & WS_VISIBLE);
      given = w->hwnd;
    }
    auto& siblings = hub.SiblingsLocked(*w);
    siblings.insert(siblings.begin(), w->hwnd);
    hub.PublishLocked(*w);
    reply->status = 0;
    reply->wParam = previous;
    reply->lParam = PackSize(w->rect.right - w->rect.left, w->rect.bottom - w->rect.top);
    reply->copyData = w->style;
  }
  if (given != 0) InvalidateRect(given, nullptr, TRUE);
  return true;
}

}  // namespace

HWND AdoptForeignWindow(HWND foreign, DWORD owner, HWND host) {
  auto entry = CWindowDirectory::Instance().Find(foreign);
  if (!entry) return 0;
  RemoteFrame frame{};
  frame.kind = kRemoteAdopt;
  frame.hwnd = foreign;
  frame.wParam = host;
  RemoteFrame reply{};
  reply.status = 1;
  if (!CRemoteLink::Instance().Request(owner, frame, &reply) || reply.status != 0) return 0;
  {
    auto& hub = CMessageHub::Instance();
    std::lock_guard<std::mutex> lock(hub.mutex);
    WindowRecord* parent = hub.FindLocked(host);
    if (parent == nullptr) return 0;
    auto w = std::make_unique<WindowRecord>();
    w->hwnd = foreign;
    w->className = entry->className;
    w->text = entry->title;
    w->proc = StandInProc;
    w->style = WS_CHILD | (static_cast<DWORD>(reply.copyData) & WS_VISIBLE);
    w->parent = host;
    w->rect = RECT{0, 0, static_cast<LONG>(static_cast<uint64_t>(reply.lParam) >> 32),
                   static_cast<LONG>(static_cast<uint32_t>(reply.lParam))};
    w->threadId = parent->threadId;
    w->processId = owner;
    w->queue = parent->queue;
    w->foreignPid = owner;
    hub.InsertWindowLocked(std::move(w));
  }
  SyncOwner(foreign);
  InvalidateRect(foreign, nullptr, TRUE);
  return static_cast<HWND>(reply.wParam);
}

HWND GiveBackAdopted(HWND standIn, DWORD owner) {
  HWND host = GetAncestor(standIn, GA_PARENT);
  RemoteFrame frame{};
  frame.kind = kRemoteAdopt;
  frame.hwnd = standIn;
  RemoteFrame reply{};
  CRemoteLink::Instance().Request(owner, frame, &reply);
  DropStandIn(standIn, owner);
  return host;
}

void MoveStandIn(HWND standIn, DWORD owner, HWND newParent) {
  if (GetAncestor(standIn, GA_PARENT) == newParent) return;
  RemoteFrame frame{};
  frame.kind = kRemoteAdopt;
  frame.hwnd = standIn;
  frame.wParam = newParent;
  RemoteFrame reply{};
  CRemoteLink::Instance().Request(owner, frame, &reply);
}

bool SendToStandIn(HWND hwnd, DWORD owner, UINT msg, WPARAM wParam, LPARAM lParam, DWORD timeoutMs,
                   LRESULT* result) {
  *result = 0;
  switch (msg) {
    case WM_SIZE:
    case WM_SHOWWINDOW:
      SyncOwner(hwnd);
      return true;
    case WM_NCDESTROY: {
      // The host destroys the stand-in with its own window: the owner's
      // window is nobody's child any more.
      RemoteFrame frame{};
      frame.kind = kRemoteAdoptEnd;
      frame.hwnd = hwnd;
      CRemoteLink::Instance().Notify(owner, frame);
      return true;
    }
    // What the host's layer tells a window it moves, paints or destroys is
    // for the stand-in alone.
    case WM_MOVE:
    case WM_WINDOWPOSCHANGED:
    case WM_ERASEBKGND:
    case WM_PAINT:
    case WM_NCCREATE:
    case WM_CREATE:
    case WM_DESTROY:
      return true;
    default:
      return CMessageHub::Instance().SendRemote(hwnd, msg, wParam, lParam, timeoutMs, result);
  }
}

bool PostToStandIn(HWND hwnd, DWORD owner, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN) {
    auto& in = InputState::Instance();
    std::lock_guard<std::mutex> lock(in.mutex);
    in.focus = hwnd;
  }
  return CRemoteLink::Instance().Post(owner, hwnd, msg, wParam, lParam);
}

CAsyncPlacement::CAsyncPlacement(bool async) : async_(async) {
  if (async_) ++tAsyncPlacements;
}

CAsyncPlacement::~CAsyncPlacement() {
  if (async_) --tAsyncPlacements;
}

void DropStandInsOf(DWORD owner) {
  std::vector<HWND> standIns;
  {
    auto& hub = CMessageHub::Instance();
    std::lock_guard<std::mutex> lock(hub.mutex);
    standIns = hub.StandInsOfLocked(owner);
  }
  for (HWND hwnd : standIns) DropStandIn(hwnd, owner);
}

bool PresentToHost(HWND root, const RECT& area) {
  DWORD host = 0;
  {
    auto& hub = CMessageHub::Instance();
    std::lock_guard<std::mutex> lock(hub.mutex);
    WindowRecord* w = hub.FindLocked(root);
    if (w == nullptr || w->adopterPid == 0) return false;
    host = w->adopterPid;
  }
  HDC dc = ForeignWindowDc(root, host);
  auto target = dc ? gdi::FindDc(dc) : nullptr;
  cairo_surface_t* canvas = target ? AcquireCanvas(root) : nullptr;
  if (canvas != nullptr) {
    cairo_t* cr = cairo_create(target->canvas);
    cairo_rectangle(cr, area.left, area.top, area.right - area.left, area.bottom - area.top);
    cairo_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, canvas, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(canvas);
  }
  if (dc != 0) ReleaseForeignDc(root, dc, host);
  return true;
}

void EndAdoption(HWND hwnd) {
  DWORD host = 0;
  {
    auto& hub = CMessageHub::Instance();
    std::lock_guard<std::mutex> lock(hub.mutex);
    WindowRecord* w = hub.FindLocked(hwnd);
    if (w == nullptr || w->adopterPid == 0) return;
    host = w->adopterPid;
    w->adopterPid = 0;
  }
  RemoteFrame frame{};
  frame.kind = kRemoteAdoptEnd;
  frame.hwnd = hwnd;
  CRemoteLink::Instance().Notify(host, frame);
}

HWND KeyTarget(HWND hwnd, UINT msg) {
  if (msg != WM_KEYDOWN && msg != WM_KEYUP && msg != WM_CHAR && msg != WM_SYSKEYDOWN && msg != WM_SYSKEYUP) {
    return hwnd;
  }
  HWND focus;
  {
    auto& in = InputState::Instance();
    std::lock_guard<std::mutex> lock(in.mutex);
    focus = in.focus;
  }
  auto& hub = CMessageHub::Instance();
  std::lock_guard<std::mutex> lock(hub.mutex);
  WindowRecord* w = hub.FindLocked(hwnd);
  if (w == nullptr || w->adopterPid == 0 || focus == 0 || !hub.IsChildLocked(hwnd, focus)) return hwnd;
  return focus;
}

LRESULT ApplyHostPlacement(HWND hwnd, UINT, WPARAM visible, LPARAM size) {
  {
    auto& hub = CMessageHub::Instance();
    std::lock_guard<std::mutex> lock(hub.mutex);
    WindowRecord* w = hub.FindLocked(hwnd);
    if (w == nullptr || w->adopterPid == 0 || w->adopterPid != CHandlingScope::Current()) return 0;
  }
  int width = static_cast<int>(static_cast<uint64_t>(size) >> 32);
  int height = static_cast<int>(static_cast<uint32_t>(size));
  UINT show = visible != 0 ? SWP_SHOWWINDOW : SWP_HIDEWINDOW;
  SetWindowPos(hwnd, 0, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | show);
  return 1;
}

void ForgetGoneHost(HWND hwnd) {
  HWND host = 0;
  DWORD adopter = 0;
  {
    auto& hub = CMessageHub::Instance();
    std::lock_guard<std::mutex> lock(hub.mutex);
    WindowRecord* w = hub.FindLocked(hwnd);
    if (w == nullptr || w->foreignPid != 0 || w->adopterPid == 0) return;
    host = w->parent;
    adopter = w->adopterPid;
  }
  auto entry = CWindowDirectory::Instance().Find(host);
  if (!entry || entry->processId != adopter) EndAdoptionByHost(hwnd, adopter);
}

void PeerLinkEnded(DWORD peerPid) {
  std::vector<HWND> adopted;
  {
    auto& hub = CMessageHub::Instance();
    std::lock_guard<std::mutex> lock(hub.mutex);
    adopted = hub.AdoptedByLocked(peerPid);
  }
  if (adopted.empty()) return;
  // A connection also ends with a large send; the process is gone only when
  // its pidfd says so. Its end follows the end of its sockets at once.
  constexpr int kExitWaitMs = 2000;
  int pidfd = static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(peerPid), 0));
  bool ended = pidfd < 0 && errno == ESRCH;
  if (pidfd >= 0) {
    pollfd p{pidfd, POLLIN, 0};
    ended = poll(&p, 1, kExitWaitMs) == 1;
    close(pidfd);
  }
  if (!ended) return;
  for (HWND hwnd : adopted) EndAdoptionByHost(hwnd, peerPid);
}

bool HandleAdoptionFrame(DWORD peerPid, const RemoteFrame& frame, RemoteFrame* reply) {
  switch (frame.kind) {
    case kRemoteAdopt:
      reply->status = 1;
      return AdoptLocal(peerPid, frame, reply);
    case kRemoteAdoptEnd:
      // From the owner: its window ended or went back; from the host: it
      // destroyed its window, and with it the place it gave ours.
      DropStandIn(frame.hwnd, peerPid);
      EndAdoptionByHost(frame.hwnd, peerPid);
      return false;
    default:
      return false;
  }
}

}  // namespace winapi
