#include "MessageHub.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "LayerClock.h"
#include "ThreadQueue.h"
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
    for (HWND hwnd : hub.ThreadWindowsLocked(threadId)) {
      hub.AbandonSendsToLocked(hwnd);
      hub.UnlinkWindowLocked(hwnd);
    }
    hub.RemoveQueueLocked(threadId);
  }
};
thread_local QueueReaper tReaper;

}  // namespace

DWORD CurrentThreadId() {
  static thread_local DWORD id = static_cast<DWORD>(syscall(SYS_gettid));
  return id;
}

LRESULT CallProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (proc == nullptr) return DefWindowProcA(hwnd, msg, wParam, lParam);
  return proc(hwnd, msg, wParam, lParam);
}

std::string LowerCase(const std::string& text) {
  std::string out = text;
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
  queue->alive = false;
  for (auto& sent : queue->inbox) {
    sent->result = 0;
    sent->replied = true;
    sent->sender->cv.notify_all();
  }
  queue->inbox.clear();
}

WindowRecord* CMessageHub::FindLocked(HWND hwnd) {
  auto it = windows_.find(hwnd);
  return it == windows_.end() ? nullptr : it->second.get();
}

bool CMessageHub::IsChildLocked(HWND parent, HWND hwnd) {
  for (WindowRecord* w = FindLocked(hwnd); w != nullptr && w->parent != 0; w = FindLocked(w->parent)) {
    if (w->parent == parent) return true;
  }
  return false;
}

HWND CMessageHub::AllocateWindowHandle() {
  // Even values, skipping any still in use after a wrap; the values reserved
  // for HWND_TOPMOST and its siblings are never reached.
  do {
    nextHandle_ += 2;
    if (nextHandle_ >= 0xFFFF0000u) nextHandle_ = 0x00010000;
  } while (windows_.count(nextHandle_) != 0);
  return nextHandle_;
}

void CMessageHub::InsertWindowLocked(std::unique_ptr<WindowRecord> window) {
  HWND hwnd = window->hwnd;
  bool topmost = (window->exStyle & WS_EX_TOPMOST) != 0;
  WindowRecord& ref = *window;
  windows_[hwnd] = std::move(window);
  auto& siblings = SiblingsLocked(ref);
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
}

void CMessageHub::UnlinkWindowLocked(HWND hwnd) {
  WindowRecord* w = FindLocked(hwnd);
  if (w == nullptr) return;
  auto& siblings = SiblingsLocked(*w);
  std::erase(siblings, hwnd);
  for (HWND child : std::vector<HWND>(w->children)) UnlinkWindowLocked(child);
  for (auto& [_, other] : windows_) {
    if (other->owner == hwnd) other->owner = 0;
  }
  if (w->queue) w->queue->RemoveWindowLocked(hwnd);
  windows_.erase(hwnd);
}

std::vector<HWND>& CMessageHub::SiblingsLocked(const WindowRecord& window) {
  if (window.parent != 0) {
    WindowRecord* parent = FindLocked(window.parent);
    if (parent != nullptr) return parent->children;
  }
  return topLevel_;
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
  return classes_.emplace(LowerCase(cls.name), cls).second;
}

bool CMessageHub::RemoveClassLocked(const std::string& name) { return classes_.erase(LowerCase(name)) != 0; }

POINT CMessageHub::ClientOriginLocked(HWND hwnd) {
  POINT origin{0, 0};
  for (WindowRecord* w = FindLocked(hwnd); w != nullptr; w = w->parent ? FindLocked(w->parent) : nullptr) {
    origin.x += w->rect.left;
    origin.y += w->rect.top;
  }
  return origin;
}

void CMessageHub::WakeAllLocked() {
  for (auto& [_, queue] : queues_) queue->cv.notify_all();
}

bool CMessageHub::Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  std::lock_guard<std::mutex> lock(mutex);
  WindowRecord* w = FindLocked(hwnd);
  if (w == nullptr || !w->queue || !w->queue->alive) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  MSG m{hwnd, msg, wParam, lParam, GetTickCount(), {0, 0}};
  GetCursorPos(&m.pt);
  w->queue->PostLocked(m);
  return true;
}

bool CMessageHub::Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, DWORD timeoutMs, LRESULT* result) {
  std::unique_lock<std::mutex> lock(mutex);
  WindowRecord* w = FindLocked(hwnd);
  if (w == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  if (w->threadId == CurrentThreadId()) {
    WNDPROC proc = w->proc;
    lock.unlock();
    *result = CallProc(proc, hwnd, msg, wParam, lParam);
    return true;
  }
  auto target = w->queue;
  if (!target || !target->alive) return false;
  auto self = CurrentQueueLocked();
  auto sent = std::make_shared<SentMessage>();
  sent->hwnd = hwnd;
  sent->msg = msg;
  sent->wParam = wParam;
  sent->lParam = lParam;
  sent->sender = self;
  target->inbox.push_back(sent);
  target->cv.notify_all();

  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!sent->replied) {
    if (ServeOneSentLocked(lock, self)) continue;
    if (timeoutMs == INFINITE) {
      self->cv.wait(lock);
    } else if (self->cv.wait_until(lock, deadline) == std::cv_status::timeout && !sent->replied) {
      // Withdraw the message if the target has not taken it yet; a message
      // already being handled is answered into the void.
      std::erase(target->inbox, sent);
      SetLastError(ERROR_TIMEOUT);
      return false;
    }
  }
  *result = sent->result;
  return true;
}

bool CMessageHub::ServeOneSentLocked(std::unique_lock<std::mutex>& lock,
                                     const std::shared_ptr<CThreadQueue>& queue) {
  if (queue->inbox.empty()) return false;
  auto sent = queue->inbox.front();
  queue->inbox.pop_front();
  WindowRecord* w = FindLocked(sent->hwnd);
  LRESULT result = 0;
  if (w != nullptr) {
    WNDPROC proc = w->proc;
    queue->serving.push_back(sent);
    lock.unlock();
    result = CallProc(proc, sent->hwnd, sent->msg, sent->wParam, sent->lParam);
    lock.lock();
    queue->serving.pop_back();
  }
  if (!sent->replied) {
    sent->result = result;
    sent->replied = true;
    sent->sender->cv.notify_all();
  }
  return true;
}

void CMessageHub::AbandonSendsToLocked(HWND hwnd) {
  for (auto& [_, queue] : queues_) {
    for (auto it = queue->inbox.begin(); it != queue->inbox.end();) {
      if ((*it)->hwnd != hwnd) {
        ++it;
        continue;
      }
      (*it)->replied = true;
      (*it)->result = 0;
      (*it)->sender->cv.notify_all();
      it = queue->inbox.erase(it);
    }
  }
}

}  // namespace winapi
