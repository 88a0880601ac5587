#include "MessageHub.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

#include "DirectLink.h"
#include "LayerClock.h"
#include "MessageFilter.h"
#include "ThreadControl.h"
#include "RemoteLink.h"
#include "RemoteMarshal.h"
#include "SurfaceShare.h"
#include "ThreadQueue.h"
#include "TopLevelStacking.h"
#include "WindowAdoption.h"
#include "WindowDirectory.h"
#include "winapi/kernel.h"
#include "winapi/winbase.h"

namespace winapi {
namespace {

// Ends the queue of a thread when the thread ends: messages still sent to it
// are answered with 0 so their senders do not wait for ever, and its windows
// are forgotten.
struct QueueReaper {
  DWORD threadId = 0;
  ~QueueReaper() {
    if (threadId == 0) return;
    auto& hub = CMessageHub::Instance();
    std::lock_guard<std::mutex> lock(hub.mutex);
    // The handles come as a copy, since unlinking changes the window map. A child already removed
    // with its parent is simply not found again.
    for (HWND hwnd : hub.ThreadWindowsLocked(threadId)) {
      hub.AbandonSendsToLocked(hwnd);
      hub.UnlinkWindowLocked(hwnd);
    }
    hub.RemoveQueueLocked(threadId);
  }
};
// Its destructor runs at thread end; CurrentQueueLocked arms it by storing the thread id.
thread_local QueueReaper tReaper;

// A message sent from the thread of `sender`, which waits for its reply.
std::shared_ptr<SentMessage> NewSend(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                     std::shared_ptr<CThreadQueue> sender) {
  auto sent = std::make_shared<SentMessage>();
  sent->hwnd = hwnd;
  sent->msg = msg;
  sent->wParam = wParam;
  sent->lParam = lParam;
  sent->sender = std::move(sender);
  return sent;
}

}  // namespace

DWORD CurrentThreadId() {
  static thread_local DWORD id = static_cast<DWORD>(syscall(SYS_gettid));
  return id;
}

LRESULT CallProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (proc == nullptr) return DefWindowProcA(hwnd, msg, wParam, lParam);
  return proc(hwnd, msg, wParam, lParam);
}

namespace {
thread_local std::vector<DWORD> tHandling;
}  // namespace

CHandlingScope::CHandlingScope(DWORD senderPid) {
  // Scopes nest when a procedure sends or dispatches further messages, hence a stack per thread. 0
  // stands for this process.
  tHandling.push_back(senderPid != 0 ? senderPid : static_cast<DWORD>(getpid()));
}

CHandlingScope::~CHandlingScope() { tHandling.pop_back(); }

DWORD CHandlingScope::Current() { return tHandling.empty() ? 0 : tHandling.back(); }

void CompleteLocked(SentMessage& sent, LRESULT result, bool handled) {
  // The first answer wins, so a ReplyMessage is not overwritten when the procedure returns later.
  if (sent.replied) return;
  sent.result = result;
  sent.replied = true;
  sent.failed = !handled;
  if (sent.sender) sent.sender->cv.notify_all();
  // Runs with the hub's mutex held, so the callback must not lock it again.
  if (sent.onReply) sent.onReply(result, handled);
}

std::string LowerCase(const std::string& text) {
  std::string out = text;
  // The cast keeps bytes from 0x80 up, as in GBK names, from reaching tolower as negative numbers,
  // which it does not accept.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

CMessageHub& CMessageHub::Instance() {
  // Never destroyed: threads may still post while the process ends.
  static CMessageHub* hub = new CMessageHub;
  return *hub;
}

std::shared_ptr<CThreadQueue> CMessageHub::CurrentQueueLocked() {
  DWORD id = CurrentThreadId();
  auto it = queues_.find(id);
  if (it != queues_.end()) return it->second;
  auto queue = std::make_shared<CThreadQueue>(id);
  queues_[id] = queue;
  // From here on, the end of the thread cleans up its windows and this queue.
  tReaper.threadId = id;
  return queue;
}

std::shared_ptr<CThreadQueue> CMessageHub::FindQueueLocked(DWORD threadId) {
  auto it = queues_.find(threadId);
  return it == queues_.end() ? nullptr : it->second;
}

void CMessageHub::RemoveQueueLocked(DWORD threadId) {
  auto it = queues_.find(threadId);
  if (it == queues_.end()) return;
  auto queue = it->second;
  queues_.erase(it);
  // Window records and waiting senders may still share the queue after it leaves the map; this
  // flag makes Post and Send turn it down.
  queue->alive = false;
  for (auto& sent : queue->inbox) CompleteLocked(*sent, 0, false);
  queue->inbox.clear();
  CloseLinksLocked(*queue);
}

WindowRecord* CMessageHub::FindLocked(HWND hwnd) {
  auto it = windows_.find(hwnd);
  return it == windows_.end() ? nullptr : it->second.get();
}

bool CMessageHub::IsChildLocked(HWND parent, HWND hwnd) {
  // Climbs the parents, so grandchildren count too, but a window is not its own child.
  for (WindowRecord* w = FindLocked(hwnd); w != nullptr && w->parent != 0; w = FindLocked(w->parent)) {
    if (w->parent == parent) return true;
  }
  return false;
}

namespace {

DirectoryEntry EntryOf(const WindowRecord& w) {
  DirectoryEntry e;
  e.hwnd = w.hwnd;
  e.processId = w.processId;
  e.threadId = w.threadId;
  e.topLevel = w.parent == 0;
  e.messageOnly = w.messageOnly;
  e.parent = ParentAnswerOf(w);
  e.className = w.className;
  e.title = w.text;
  return e;
}

}  // namespace

HWND ParentAnswerOf(const WindowRecord& window) {
  if (window.style & WS_CHILD) return window.parent;
  // An owned window without WS_POPUP answers 0, although its record has an owner.
  return (window.style & WS_POPUP) ? window.owner : 0;
}

void CMessageHub::PublishLocked(const WindowRecord& window) {
  CWindowDirectory::Instance().Update(window.hwnd, EntryOf(window));
}

HWND CMessageHub::AllocateWindowHandle(const WindowRecord& window) {
  auto& directory = CWindowDirectory::Instance();
  if (directory.Available()) return directory.Allocate(EntryOf(window));
  // Within this process only: even values, skipping any still in use after
  // a wrap; the values reserved for HWND_TOPMOST and its siblings are never
  // reached.
  do {
    nextHandle_ += 2;
    // From 0xFFFEFFFE the step gives 0xFFFF0000, which wraps to 0x00010000; the loop then skips
    // handles still in use.
    if (nextHandle_ >= 0xFFFF0000u) nextHandle_ = 0x00010000;
  } while (windows_.count(nextHandle_) != 0);
  return nextHandle_;
}

void CMessageHub::InsertWindowLocked(std::unique_ptr<WindowRecord> window) {
  HWND hwnd = window->hwnd;
  bool topmost = (window->exStyle & WS_EX_TOPMOST) != 0;
  // Stays valid after the move below: the pointer changes hands, the record does not move.
  WindowRecord& ref = *window;
  windows_[hwnd] = std::move(window);
  auto& siblings = SiblingsLocked(ref);
  // Siblings are kept from top to bottom. A topmost window goes to the very front; with two
  // topmost siblings ahead, an ordinary one is inserted at index 2, above the other ordinary ones.
  auto pos = siblings.begin();
  if (!topmost) {
    // Below every topmost sibling.
    while (pos != siblings.end()) {
      WindowRecord* s = FindLocked(*pos);
      if (s == nullptr || (s->exStyle & WS_EX_TOPMOST) == 0) break;
      ++pos;
    }
  }
  siblings.insert(pos, hwnd);
  // A new owned window of a topmost owner is topmost too.
  if (ref.parent == 0 && ref.owner != 0) KeepOwnedAboveOwnersLocked(*this);
}

void CMessageHub::UnlinkWindowLocked(HWND hwnd) {
  WindowRecord* w = FindLocked(hwnd);
  if (w == nullptr) return;
  auto& siblings = SiblingsLocked(*w);
  std::erase(siblings, hwnd);
  // Works on a copy, because each call erases the child from this list. The children go while this
  // record still exists, since SiblingsLocked finds their list through it.
  for (HWND child : std::vector<HWND>(w->children)) UnlinkWindowLocked(child);
  for (auto& [_, other] : windows_) {
    // Owned windows stay but lose the link, so they do not point at a handle that no longer has a
    // record.
    if (other->owner == hwnd) other->owner = 0;
  }
  if (w->queue) w->queue->RemoveWindowLocked(hwnd);
  // A stand-in's handle stays its owner's.
  bool standIn = w->foreignPid != 0;
  // The record is destroyed here, so nothing may use w from this line on.
  windows_.erase(hwnd);
  CSurfaceShare::Instance().Drop(hwnd);
  if (!standIn) CWindowDirectory::Instance().Remove(hwnd);
}

std::vector<HWND>& CMessageHub::SiblingsLocked(const WindowRecord& window) {
  if (window.parent != 0) {
    WindowRecord* parent = FindLocked(window.parent);
    if (parent != nullptr) return parent->children;
  }
  return topLevel_;
}

std::vector<HWND> CMessageHub::StandInsOfLocked(DWORD owner) {
  std::vector<HWND> out;
  for (auto& [hwnd, w] : windows_) {
    if (w->foreignPid == owner) out.push_back(hwnd);
  }
  return out;
}

std::vector<HWND> CMessageHub::AdoptedByLocked(DWORD adopter) {
  std::vector<HWND> out;
  for (auto& [hwnd, w] : windows_) {
    if (w->foreignPid == 0 && w->adopterPid == adopter) out.push_back(hwnd);
  }
  return out;
}

std::vector<HWND> CMessageHub::ThreadWindowsLocked(DWORD threadId) {
  std::vector<HWND> out;
  for (auto& [hwnd, w] : windows_) {
    if (w->threadId == threadId) out.push_back(hwnd);
  }
  return out;
}

ClassRecord* CMessageHub::FindClassLocked(const std::string& name) {
  auto it = classes_.find(LowerCase(name));
  return it == classes_.end() ? nullptr : &it->second;
}

bool CMessageHub::AddClassLocked(const ClassRecord& cls) {
  // An existing class is kept and the answer is false, also when the names differ only in case.
  return classes_.emplace(LowerCase(cls.name), cls).second;
}

bool CMessageHub::RemoveClassLocked(const std::string& name) { return classes_.erase(LowerCase(name)) != 0; }

POINT CMessageHub::ClientOriginLocked(HWND hwnd) {
  POINT origin{0, 0};
  // Adds up the positions of the window and its ancestors: a child at (10, 20) in a parent at
  // (100, 50) gives (110, 70).
  for (WindowRecord* w = FindLocked(hwnd); w != nullptr; w = w->parent ? FindLocked(w->parent) : nullptr) {
    origin.x += w->rect.left;
    origin.y += w->rect.top;
  }
  return origin;
}

void CMessageHub::WakeAllLocked() {
  for (auto& [_, queue] : queues_) queue->cv.notify_all();
}

bool CMessageHub::Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, DWORD senderPid) {
  std::unique_lock<std::mutex> lock(mutex);
  WindowRecord* w = FindLocked(hwnd);
  if (w != nullptr && w->foreignPid != 0) {
    DWORD owner = w->foreignPid;
    lock.unlock();
    return PostToStandIn(hwnd, owner, msg, wParam, lParam);
  }
  if (w == nullptr) {
    lock.unlock();
    auto remote = CWindowDirectory::Instance().Find(hwnd);
    // Only plain messages can be posted across processes. SendRemote is less strict and turns away
    // only those marked as refused.
    if (remote && CrossRuleFor(msg, lParam, true) != CrossRule::Plain) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
    // The directory may still name this process for a window without a record here; such a handle
    // counts as invalid.
    if (!remote || remote->processId == static_cast<DWORD>(getpid()) ||
        !CRemoteLink::Instance().Post(remote->processId, hwnd, msg, wParam, lParam)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return false;
    }
    return true;
  }
  if (!w->queue || !w->queue->alive) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  if (!AdmitsLocked(*this, *w, msg, senderPid)) {
    // Unlocked first, so that writing the log line does not hold up the hub.
    lock.unlock();
    LogRefused(hwnd, msg, wParam, lParam, senderPid, true);
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  MSG m{hwnd, msg, wParam, lParam, GetTickCount(), {0, 0}};
  GetCursorPos(&m.pt);
  w->queue->PostLocked(m, senderPid);
  return true;
}

bool CMessageHub::Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, DWORD timeoutMs, LRESULT* result) {
  std::unique_lock<std::mutex> lock(mutex);
  WindowRecord* w = FindLocked(hwnd);
  if (w == nullptr) {
    lock.unlock();
    return SendRemote(hwnd, msg, wParam, lParam, timeoutMs, result);
  }
  if (w->foreignPid != 0) {
    DWORD owner = w->foreignPid;
    lock.unlock();
    return SendToStandIn(hwnd, owner, msg, wParam, lParam, timeoutMs, result);
  }
  if (w->threadId == CurrentThreadId()) {
    // The procedure may destroy the window, so it is copied before unlocking. The timeout has no
    // effect on a direct call.
    WNDPROC proc = w->proc;
    lock.unlock();
    CHandlingScope handling(0);
    *result = CallProc(proc, hwnd, msg, wParam, lParam);
    return true;
  }
  auto target = w->queue;
  if (!target || !target->alive) return false;
  if (IsThreadAbandoned(CurrentThreadId())) {
    lock.unlock();
    ParkThread();
  }
  auto self = CurrentQueueLocked();
  auto sent = NewSend(hwnd, msg, wParam, lParam, self);
  target->inbox.push_back(sent);
  target->cv.notify_all();

  // Withdrawing erases the message from the target's inbox; if the target has already taken it,
  // there is nothing to erase.
  bool ok = WaitForReplyLocked(lock, self, sent, timeoutMs, [&target, &sent] { std::erase(target->inbox, sent); });
  if (ok) *result = sent->result;
  return ok;
}

bool CMessageHub::SendRemote(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, DWORD timeoutMs, LRESULT* result) {
  auto& link = CRemoteLink::Instance();
  auto remote = CWindowDirectory::Instance().Find(hwnd);
  if (!remote || remote->processId == static_cast<DWORD>(getpid())) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  DWORD pid = remote->processId;
  if (CrossRuleFor(msg, lParam, false) == CrossRule::Refused) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::shared_ptr<CThreadQueue> self;
  {
    std::lock_guard<std::mutex> lock(mutex);
    self = CurrentQueueLocked();
  }
  auto sent = NewSend(hwnd, msg, wParam, lParam, self);
  // The direct way to the target thread is tried first; the process link serves when that does not
  // start.
  if (StartDirectSend(self, pid, remote->threadId, sent)) {
    std::unique_lock<std::mutex> lock(mutex);
    bool ok = WaitForReplyLocked(lock, self, sent, timeoutMs,
                                 [&self, &sent] { ForgetDirectSendLocked(*self, sent->requestId); });
    return FinishRemoteSend(lock, sent, ok, result);
  }
  auto started = std::chrono::steady_clock::now();
  SendStart start = link.StartSend(pid, sent, timeoutMs);
  if (start != SendStart::kStarted) {
    SetLastError(start == SendStart::kTimedOut ? ERROR_TIMEOUT : ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  if (timeoutMs != INFINITE) {
    auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    // Time spent starting counts against the timeout: of 500 ms with 120 spent, 380 remain, and
    // with 600 spent the wait is 0 instead of wrapping to a huge value.
    timeoutMs = static_cast<DWORD>(std::max<int64_t>(0, int64_t(timeoutMs) - spent.count()));
  }
  std::unique_lock<std::mutex> lock(mutex);
  bool ok = WaitForReplyLocked(lock, self, sent, timeoutMs, [&link, pid, &sent] { link.Forget(pid, sent->requestId); });
  return FinishRemoteSend(lock, sent, ok, result);
}

bool CMessageHub::StartRemoteSend(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto remote = CWindowDirectory::Instance().Find(hwnd);
  if (!remote || remote->processId == static_cast<DWORD>(getpid()) ||
      CrossRuleFor(msg, lParam, false) != CrossRule::Plain) {
    return false;
  }
  std::shared_ptr<CThreadQueue> self;
  {
    std::lock_guard<std::mutex> lock(mutex);
    self = CurrentQueueLocked();
  }
  auto sent = NewSend(hwnd, msg, wParam, lParam, self);
  // True means only that the send was started; nobody waits here for the reply.
  if (StartDirectSend(self, remote->processId, remote->threadId, sent)) return true;
  return CRemoteLink::Instance().StartSend(remote->processId, sent, INFINITE) == SendStart::kStarted;
}

bool CMessageHub::FinishRemoteSend(std::unique_lock<std::mutex>& lock, const std::shared_ptr<SentMessage>& sent,
                                   bool ok, LRESULT* result) {
  // A reply that reports failure still ends the wait as a success, so it is turned into an error
  // here.
  bool failed = sent->replied && sent->failed;
  bool refused = failed && sent->refused;
  lock.unlock();
  if (failed) SetLastError(refused ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
  ok = ok && !failed;
  *result = ok ? sent->result : 0;
  if (ok && sent->msg == WM_GETTEXT && sent->wParam > 0 && sent->lParam != 0) {
    // The text the receiver wrote into its copy of the buffer, cut to ours.
    size_t n = std::min<size_t>(sent->replyText.size(), sent->wParam - 1);
    std::memcpy(reinterpret_cast<char*>(sent->lParam), sent->replyText.data(), n);
    reinterpret_cast<char*>(sent->lParam)[n] = '\0';
    *result = static_cast<LRESULT>(n);
  }
  return ok;
}

bool CMessageHub::WaitForReplyLocked(std::unique_lock<std::mutex>& lock, const std::shared_ptr<CThreadQueue>& self,
                                     const std::shared_ptr<SentMessage>& sent, DWORD timeoutMs,
                                     const std::function<void()>& withdraw) {
  // Fixed once, so serving other messages in between does not lengthen the timeout.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!sent->replied) {
    if (IsThreadAbandoned(self->threadId)) {
      // Withdrawn before parking, so that the target does not handle a message whose sender has
      // been given up.
      withdraw();
      lock.unlock();
      ParkThread();
    }
    // Goes back to the reply check after each served message, since the reply may have come while
    // the lock was dropped.
    if (ServeOneSentLocked(lock, self)) continue;
    if (timeoutMs == INFINITE) {
      WaitOnQueueLocked(lock, *self, nullptr);
    } else if (!WaitOnQueueLocked(lock, *self, &deadline) && !sent->replied) {
      // Withdraw the message if the target has not taken it yet; a message
      // already being handled is answered into the void.
      withdraw();
      SetLastError(ERROR_TIMEOUT);
      return false;
    }
  }
  return true;
}

bool CMessageHub::ServeOneSentLocked(std::unique_lock<std::mutex>& lock,
                                     const std::shared_ptr<CThreadQueue>& queue) {
  if (queue->inbox.empty()) return false;
  auto sent = queue->inbox.front();
  // Taken off before the procedure runs, so a nested wait on this thread cannot serve it a second
  // time.
  queue->inbox.pop_front();
  WindowRecord* w = FindLocked(sent->hwnd);
  if (w == nullptr) {
    CompleteLocked(*sent, 0, false);
    return true;
  }
  // The host's placement of a window it adopted is the layer's to apply.
  WNDPROC proc = sent->msg == kHostPlacement && sent->senderPid != 0 ? ApplyHostPlacement : w->proc;
  // While it is listed here, InSendMessage and ReplyMessage can find it; nested sends stack up
  // behind it.
  queue->serving.push_back(sent);
  lock.unlock();
  LRESULT result;
  {
    CHandlingScope handling(sent->senderPid);
    result = CallProc(proc, sent->hwnd, sent->msg, sent->wParam, sent->lParam);
  }
  lock.lock();
  // Nested calls have removed their own entries by now, so the last one is this message.
  queue->serving.pop_back();
  if (!sent->replied && sent->writeReply) {
    // The usual end of a send from another process: answered from this
    // thread, outside the hub's mutex.
    sent->replied = true;
    sent->result = result;
    lock.unlock();
    // The message was marked as replied before unlocking, so no second answer can be given while
    // this one is written.
    sent->writeReply(result);
    lock.lock();
    return true;
  }
  // Does nothing if ReplyMessage has already answered.
  CompleteLocked(*sent, result, true);
  return true;
}

void CMessageHub::AbandonSendsToLocked(HWND hwnd) {
  // Looks through every queue and answers each match as not handled; a sender with no time limit
  // would otherwise wait for good.
  for (auto& [_, queue] : queues_) {
    for (auto it = queue->inbox.begin(); it != queue->inbox.end();) {
      if ((*it)->hwnd != hwnd) {
        ++it;
        continue;
      }
      CompleteLocked(**it, 0, false);
      it = queue->inbox.erase(it);
    }
  }
}

}  // namespace winapi

namespace winapi {

void CMessageHub::WithdrawSendsFromLocked(DWORD threadId) {
  for (auto& [_, queue] : queues_) {
    // No answer is given, as the sending thread itself is being dropped. Messages already taken
    // for handling are not touched.
    std::erase_if(queue->inbox, [threadId](const std::shared_ptr<SentMessage>& sent) {
      return sent->sender && sent->sender->threadId == threadId;
    });
  }
}

}  // namespace winapi
