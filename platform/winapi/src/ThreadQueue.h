// The message queue of one thread: posted messages, messages sent to it by
// other threads, the quit request, its timers, keyboard hooks and modal runs.
// Every member is guarded by the hub's mutex.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "MessageHub.h"

namespace winapi {

struct TimerEntry {
  HWND hwnd = 0;
  UINT_PTR id = 0;
  UINT elapse = 0;
  uint64_t due = 0;  // layer clock, milliseconds
  TIMERPROC proc = nullptr;
  bool hover = false;  // mouse-hover tracking: fires once as WM_MOUSEHOVER
  LPARAM hoverPoint = 0;
};

// A posted message and the process that posted it (0: this one).
struct QueuedMessage {
  MSG msg{};
  DWORD senderPid = 0;
};

struct HookEntry {
  HHOOK handle = 0;
  HOOKPROC proc = nullptr;
};

struct ModalState {
  HWND hwnd = 0;
  bool ended = false;
  INT_PTR code = -1;
};

struct DirectLink;

// The queue's condition variable; it also wakes its thread when that waits
// in poll() on its direct links (DirectLink.h) instead.
class QueueSignal {
 public:
  QueueSignal() = default;
  QueueSignal(const QueueSignal&) = delete;
  QueueSignal& operator=(const QueueSignal&) = delete;
  ~QueueSignal();
  void notify_all();
  void wait(std::unique_lock<std::mutex>& lock) { cv_.wait(lock); }
  std::cv_status wait_until(std::unique_lock<std::mutex>& lock, std::chrono::steady_clock::time_point until) {
    return cv_.wait_until(lock, until);
  }
  // The descriptor a poll waits on (made on first use) and its reset.
  int PollFd();
  void Drain();
  std::atomic<bool> polling{false};

 private:
  std::condition_variable cv_;
  int fd_ = -1;
};

class CThreadQueue {
 public:
  explicit CThreadQueue(DWORD id) : threadId(id) {}

  const DWORD threadId;
  QueueSignal cv;
  std::deque<QueuedMessage> posted;
  QueuedMessage retrieved;  // the last message taken out of the queue
  std::deque<std::shared_ptr<SentMessage>> inbox;
  std::vector<std::shared_ptr<SentMessage>> serving;  // innermost last
  bool quitPosted = false;
  int quitCode = 0;
  std::vector<TimerEntry> timers;
  std::vector<HookEntry> keyboardHooks;  // called most recent first
  std::vector<ModalState> modal;         // innermost last
  std::vector<HWND> invalid;             // windows waiting for WM_PAINT
  std::vector<HWND> presented;           // windows another process drew into
  std::vector<std::shared_ptr<DirectLink>> links;  // sockets this thread reads itself
  DWORD lastMessageTime = 0;
  bool alive = true;

  void PostLocked(const MSG& msg, DWORD senderPid = 0);
  // The first posted message that passes the filter.
  bool TakePostedLocked(MSG* out, HWND filter, UINT min, UINT max, bool remove);
  // A due timer that passes the filter; a taken timer is due again one
  // period from now, so a slow loop gets one WM_TIMER, never a burst.
  bool TakeTimerLocked(MSG* out, HWND filter, UINT min, UINT max, bool remove, uint64_t now);
  uint64_t NextDueLocked() const;
  void RemoveWindowLocked(HWND hwnd);
};

// Whether a message for `hwnd` passes the filter of GetMessage/PeekMessage.
bool PassesFilter(HWND hwnd, UINT msg, HWND filter, UINT min, UINT max);

}  // namespace winapi
