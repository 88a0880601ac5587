// Sending, posting, retrieving and dispatching messages; keyboard hooks.
#include <algorithm>
#include <map>
#include <string>

#include "DirectLink.h"
#include "LayerClock.h"
#include "InputState.h"
#include "KeyCharacters.h"
#include "MessageHub.h"
#include "SurfaceShare.h"
#include "ThreadControl.h"
#include "ThreadQueue.h"
#include "winapi/winbase.h"

using winapi::CMessageHub;
using winapi::CThreadQueue;
using winapi::WindowRecord;

namespace {

bool IsKeyMessage(UINT msg) {
  return msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_SYSKEYDOWN || msg == WM_SYSKEYUP;
}

// Hooks of the thread see a key before any window; a non-zero answer drops it.
bool KeyEatenByHooks(const MSG& m) {
  HOOKPROC first = nullptr;
  {
    auto& hub = CMessageHub::Instance();
    std::lock_guard<std::mutex> lock(hub.mutex);
    auto queue = hub.CurrentQueueLocked();
    if (queue->keyboardHooks.empty()) return false;
    // Only the procedure leaves the lock, because a hook usually calls CallNextHookEx, which takes
    // the same mutex. Older hooks see the key only if this one passes it on.
    first = queue->keyboardHooks.front().proc;
  }
  return first(HC_ACTION, m.wParam, m.lParam) != 0;
}

// Finds the first invalid window that passes the filter and is visible. Nothing is taken off the
// invalid list here, so the same WM_PAINT comes back on later calls for as long as the window
// stays listed.
bool TakePaintLocked(CMessageHub& hub, CThreadQueue& queue, MSG* out, HWND filter, UINT min, UINT max) {
  for (HWND hwnd : queue.invalid) {
    WindowRecord* w = hub.FindLocked(hwnd);
    if (w == nullptr || !winapi::PassesFilter(hwnd, WM_PAINT, filter, min, max)) continue;
    bool visible = true;
    for (WindowRecord* v = w; v != nullptr; v = v->parent ? hub.FindLocked(v->parent) : nullptr) {
      // One hidden ancestor is enough to hold back the paint of a window that is itself marked
      // visible.
      visible = visible && (v->style & WS_VISIBLE) != 0;
    }
    if (!visible) continue;
    *out = MSG{hwnd, WM_PAINT, 0, 0, 0, {0, 0}};
    return true;
  }
  return false;
}

// The retrieval order of the platform: messages sent by other threads
// (handled here, never returned), posted messages, WM_QUIT, WM_PAINT, WM_TIMER.
bool Retrieve(MSG* out, HWND filter, UINT min, UINT max, UINT flags, bool wait) {
  auto& hub = CMessageHub::Instance();
  std::unique_lock<std::mutex> lock(hub.mutex);
  auto queue = hub.CurrentQueueLocked();
  bool remove = (flags & PM_REMOVE) != 0;
  // Emptied so that a WM_PAINT or WM_TIMER returned by this call is not matched by PostedSender
  // against a message taken earlier. A peek that removes nothing leaves the record alone.
  if (remove) queue->retrieved = winapi::QueuedMessage{};
  for (;;) {
    if (winapi::IsThreadAbandoned(queue->threadId)) {
      // The mutex must be free while this thread is parked, or every other thread would stop at
      // the hub.
      lock.unlock();
      winapi::ParkThread();
    }
    winapi::PumpLinksLocked(lock, *queue);
    // The whole inbox is served before posted messages are looked at. The lock is dropped while
    // each procedure runs, so the inbox is looked at afresh every time.
    while (hub.ServeOneSentLocked(lock, queue)) {
    }
    // What other processes drew into our windows goes onto their canvases
    // here, on the windows' own thread.
    while (!queue->presented.empty()) {
      HWND drawn = queue->presented.front();
      // Taken off the list before the lock is dropped: entries added during Compose then stay for
      // the next round, and no reference into the list is held meanwhile.
      queue->presented.erase(queue->presented.begin());
      lock.unlock();
      winapi::CSurfaceShare::Instance().Compose(drawn);
      lock.lock();
    }
    MSG m{};
    if (queue->TakePostedLocked(&m, filter, min, max, remove)) {
      queue->lastMessageTime = m.time;
      // Key state follows removal, not peeking, so a key that is peeked at and then taken counts
      // once.
      if (remove && IsKeyMessage(m.message)) winapi::SyncThreadKeyState(m.message, static_cast<int>(m.wParam));
      if (remove && m.message == WM_KEYDOWN) winapi::KeyDownRetrieved(m.hwnd, static_cast<int>(m.wParam));
      if (remove && IsKeyMessage(m.message) && !queue->keyboardHooks.empty()) {
        // KeyEatenByHooks locks the hub's mutex itself, and that mutex is not recursive.
        lock.unlock();
        bool eaten = KeyEatenByHooks(m);
        lock.lock();
        // An eaten key has already left the queue, so starting the round again is all it takes to
        // drop it.
        if (eaten) continue;
      }
      *out = m;
      return true;
    }
    // Quit is a flag, not a queue entry, so posted messages that pass the filter come out first. A
    // range that excludes WM_QUIT leaves the flag set for a later call; the window filter plays no
    // part.
    if (queue->quitPosted && ((min == 0 && max == 0) || (WM_QUIT >= min && WM_QUIT <= max))) {
      if (remove) queue->quitPosted = false;
      *out = MSG{0, WM_QUIT, static_cast<WPARAM>(queue->quitCode), 0, GetTickCount(), {0, 0}};
      return true;
    }
    if (TakePaintLocked(hub, *queue, out, filter, min, max)) {
      out->time = GetTickCount();
      return true;
    }
    if (queue->TakeTimerLocked(out, filter, min, max, remove, winapi::ClockNowMs())) {
      out->time = GetTickCount();
      queue->lastMessageTime = out->time;
      return true;
    }
    if (!wait) return false;
    // UINT64_MAX stands for no timer due. Then, or with a driven clock, the wait has no deadline
    // and ends only on a wake-up; otherwise the thread wakes in time for its next timer.
    uint64_t due = queue->NextDueLocked();
    if (due == UINT64_MAX || winapi::ClockIsDriven()) {
      winapi::WaitOnQueueLocked(lock, *queue, nullptr);
    } else {
      auto until = winapi::ClockRealPoint(due);
      winapi::WaitOnQueueLocked(lock, *queue, &until);
    }
  }
}

// The process that posted `m` when it is the message last taken from the
// queue (a copy the caller made of it); this process for any other.
DWORD PostedSender(const MSG& m) {
  auto& hub = CMessageHub::Instance();
  std::lock_guard<std::mutex> lock(hub.mutex);
  const winapi::QueuedMessage& last = hub.CurrentQueueLocked()->retrieved;
  bool same = last.msg.hwnd == m.hwnd && last.msg.message == m.message && last.msg.wParam == m.wParam &&
              last.msg.lParam == m.lParam && last.msg.time == m.time;
  // 0 is turned into this process's id by CHandlingScope.
  return same ? last.senderPid : 0;
}

}  // namespace

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  CMessageHub::Instance().Send(hwnd, msg, wParam, lParam, INFINITE, &result);
  return result;
}

LRESULT SendMessageTimeoutA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT, UINT timeoutMs,
                            DWORD_PTR* result) {
  LRESULT value = 0;
  bool ok = CMessageHub::Instance().Send(hwnd, msg, wParam, lParam, timeoutMs, &value);
  // A failed or timed-out send writes 0, so the caller never reads a stale value.
  if (result != nullptr) *result = ok ? static_cast<DWORD_PTR>(value) : 0;
  return ok ? 1 : 0;
}

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd == 0) return PostThreadMessageA(GetCurrentThreadId(), msg, wParam, lParam);
  return CMessageHub::Instance().Post(hwnd, msg, wParam, lParam) ? TRUE : FALSE;
}

BOOL PostThreadMessageA(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto& hub = CMessageHub::Instance();
  std::lock_guard<std::mutex> lock(hub.mutex);
  // The calling thread gets its queue made on demand; another thread must already have one, or the
  // call fails.
  auto queue = threadId == winapi::CurrentThreadId() ? hub.CurrentQueueLocked() : hub.FindQueueLocked(threadId);
  if (!queue) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  queue->PostLocked(MSG{0, msg, wParam, lParam, GetTickCount(), {0, 0}});
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  auto& hub = CMessageHub::Instance();
  std::lock_guard<std::mutex> lock(hub.mutex);
  auto queue = hub.CurrentQueueLocked();
  // A second call before the flag is taken only replaces the exit code.
  queue->quitPosted = true;
  queue->quitCode = exitCode;
  queue->cv.notify_all();
}

BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  MSG m{};
  // With waiting on, Retrieve returns only once it has a message, so its answer needs no check.
  Retrieve(&m, hwnd, filterMin, filterMax, PM_REMOVE, true);
  if (msg != nullptr) *msg = m;
  return m.message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  MSG m{};
  // Even without waiting, Retrieve serves the sent messages first, so window procedures can run
  // inside a peek.
  if (!Retrieve(&m, hwnd, filterMin, filterMax, removeFlags, false)) return FALSE;
  if (msg != nullptr) *msg = m;
  return TRUE;
}

BOOL WaitMessage() {
  MSG m{};
  // The message stays queued for the next retrieval. Sent messages served meanwhile do not end the
  // wait.
  Retrieve(&m, 0, 0, 0, PM_NOREMOVE, true);
  return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (msg == nullptr) return 0;
  // Lives until the procedure returns, so GetMessageSenderProcessId answers for this message
  // during the whole call.
  winapi::CHandlingScope handling(PostedSender(*msg));
  // A timer with a procedure runs it, also a thread timer (no window).
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  if (msg->hwnd == 0) return 0;
  WNDPROC proc;
  {
    auto& hub = CMessageHub::Instance();
    std::lock_guard<std::mutex> lock(hub.mutex);
    WindowRecord* w = hub.FindLocked(msg->hwnd);
    if (w == nullptr) return 0;
    // The procedure is copied out because it runs without the lock: it may call back into the hub
    // or destroy this very window.
    proc = w->proc;
  }
  return winapi::CallProc(proc, msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL TranslateMessage(const MSG* msg) {
  if (msg == nullptr || msg->message != WM_KEYDOWN || msg->hwnd == 0) return FALSE;
  int vk = static_cast<int>(msg->wParam);
  std::string text;
  if (!winapi::TakeKeyText(msg->hwnd, vk, &text)) {
    // Injected without the display's translation: the US layout.
    if (GetKeyState(VK_CONTROL) < 0) return FALSE;
    // A negative key state means the key is held; the lowest bit is the toggle, which is what
    // matters for Caps Lock.
    char c = winapi::UsLayoutCharacter(vk, GetKeyState(VK_SHIFT) < 0, (GetKeyState(VK_CAPITAL) & 1) != 0);
    if (c == 0) return FALSE;
    text.assign(1, c);
  }
  if (text.empty()) return FALSE;
  // The characters are the next messages the thread reads, a double-byte
  // character as its two bytes in order.
  auto& hub = CMessageHub::Instance();
  std::lock_guard<std::mutex> lock(hub.mutex);
  WindowRecord* w = hub.FindLocked(msg->hwnd);
  if (w == nullptr || !w->queue) return FALSE;
  // Pushing to the front reverses the order, hence the walk from the end: for the bytes BB B9, B9
  // goes in first and BB before it, so the thread reads BB, then B9.
  for (auto it = text.rbegin(); it != text.rend(); ++it) {
    w->queue->posted.push_front(winapi::QueuedMessage{
        MSG{msg->hwnd, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(*it)), msg->lParam, msg->time, msg->pt},
        w->queue->retrieved.senderPid});
  }
  w->queue->cv.notify_all();
  return TRUE;
}

BOOL InSendMessage() {
  auto& hub = CMessageHub::Instance();
  std::lock_guard<std::mutex> lock(hub.mutex);
  // Only messages taken from the inbox count; a send within one thread is a direct call and leaves
  // this list empty.
  return hub.CurrentQueueLocked()->serving.empty() ? FALSE : TRUE;
}

BOOL ReplyMessage(LRESULT result) {
  auto& hub = CMessageHub::Instance();
  std::lock_guard<std::mutex> lock(hub.mutex);
  auto queue = hub.CurrentQueueLocked();
  if (queue->serving.empty() || queue->serving.back()->replied) return FALSE;
  // The sender wakes now, while the procedure is still running. Its later return value is ignored,
  // because a message is answered only once.
  winapi::CompleteLocked(*queue->serving.back(), result, true);
  return TRUE;
}

DWORD GetMessageSenderProcessId() { return winapi::CHandlingScope::Current(); }

DWORD GetMessageTime() {
  auto& hub = CMessageHub::Instance();
  std::lock_guard<std::mutex> lock(hub.mutex);
  return hub.CurrentQueueLocked()->lastMessageTime;
}

UINT RegisterWindowMessageA(LPCSTR name) {
  static std::mutex mutex;
  static std::map<std::string, UINT> names;
  if (name == nullptr || *name == '\0') return 0;
  std::lock_guard<std::mutex> lock(mutex);
  // The id comes from the count before the insertion: the first name gets 0xC000, the second
  // 0xC001. A known name, in whatever case, keeps its id; names are not removed, so no id is given
  // twice.
  auto [it, added] = names.emplace(winapi::LowerCase(name), 0xC000 + static_cast<UINT>(names.size()));
  return it->second;
}

HHOOK SetWindowsHookExA(int idHook, HOOKPROC proc, HINSTANCE, DWORD threadId) {
  if (idHook != WH_KEYBOARD || proc == nullptr ||
      (threadId != 0 && threadId != winapi::CurrentThreadId())) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  static HHOOK next = 0x100;
  auto& hub = CMessageHub::Instance();
  std::lock_guard<std::mutex> lock(hub.mutex);
  HHOOK handle = ++next;
  auto& hooks = hub.CurrentQueueLocked()->keyboardHooks;
  // The newest hook goes first, so it sees a key before the older ones and decides whether they
  // see it.
  hooks.insert(hooks.begin(), winapi::HookEntry{handle, proc});
  return handle;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
  auto& hub = CMessageHub::Instance();
  std::lock_guard<std::mutex> lock(hub.mutex);
  auto& hooks = hub.CurrentQueueLocked()->keyboardHooks;
  return std::erase_if(hooks, [hook](const winapi::HookEntry& h) { return h.handle == hook; }) ? TRUE : FALSE;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
  HOOKPROC next = nullptr;
  {
    auto& hub = CMessageHub::Instance();
    std::lock_guard<std::mutex> lock(hub.mutex);
    auto& hooks = hub.CurrentQueueLocked()->keyboardHooks;
    auto it = std::find_if(hooks.begin(), hooks.end(), [hook](const winapi::HookEntry& h) { return h.handle == hook; });
    // With handles 0x103, 0x102 and 0x101 in the list, 0x102 passes on to 0x101, and 0x101 gets 0,
    // which lets the key through. A hook that has removed itself also gets 0.
    if (it != hooks.end() && it + 1 != hooks.end()) next = (it + 1)->proc;
  }
  return next ? next(code, wParam, lParam) : 0;
}
