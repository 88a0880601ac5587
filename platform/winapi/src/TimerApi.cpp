// Window and thread timers, delivered as WM_TIMER by the owner's queue.
#include <algorithm>

#include "LayerClock.h"
#include "MessageHub.h"
#include "ThreadQueue.h"
#include "winapi/winbase.h"

using winapi::CMessageHub;

// Creates a timer or restarts the one with the same window and id. The entry goes into the queue
// of the window's thread, whichever thread calls; without a window it goes to the caller's own
// queue.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  auto& hub = CMessageHub::Instance();
  std::lock_guard<std::mutex> lock(hub.mutex);
  std::shared_ptr<winapi::CThreadQueue> queue;
  if (hwnd != 0) {
    winapi::WindowRecord* w = hub.FindLocked(hwnd);
    if (w == nullptr) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    queue = w->queue;
  } else {
    queue = hub.CurrentQueueLocked();
    // A thread timer gets an id of its own, unless it replaces one.
    bool exists = std::any_of(queue->timers.begin(), queue->timers.end(),
                              [id](const winapi::TimerEntry& t) { return t.hwnd == 0 && t.id == id && id != 0; });
    if (!exists) {
      static UINT_PTR nextThreadTimer = 0x7F00;
      // The counter is shared by all threads under the hub's mutex; the first id given is 0x7F01.
      id = ++nextThreadTimer;
    }
  }
  uint64_t due = winapi::ClockNowMs() + std::max<UINT>(elapseMs, 1);
  for (auto& t : queue->timers) {
    // Hover entries live in the same list, so they are skipped even when window and id match.
    if (t.hwnd == hwnd && t.id == id && !t.hover) {
      // Setting an existing timer again restarts its period.
      t.elapse = elapseMs;
      t.due = due;
      t.proc = proc;
      queue->cv.notify_all();
      return hwnd != 0 ? (id != 0 ? id : 1) : id;
    }
  }
  winapi::TimerEntry entry;
  entry.hwnd = hwnd;
  entry.id = id;
  entry.elapse = elapseMs;
  entry.due = due;
  entry.proc = proc;
  queue->timers.push_back(entry);
  // The new timer may be due before whatever the thread is waiting for now.
  queue->cv.notify_all();
  return hwnd != 0 ? (id != 0 ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  auto& hub = CMessageHub::Instance();
  std::lock_guard<std::mutex> lock(hub.mutex);
  std::shared_ptr<winapi::CThreadQueue> queue;
  if (hwnd != 0) {
    winapi::WindowRecord* w = hub.FindLocked(hwnd);
    if (w == nullptr) return FALSE;
    queue = w->queue;
  } else {
    queue = hub.CurrentQueueLocked();
  }
  // WM_TIMER is made only from this list, so once the entry is gone no further one is produced for
  // it.
  auto removed = std::erase_if(queue->timers, [hwnd, id](const winapi::TimerEntry& t) {
    return t.hwnd == hwnd && t.id == id && !t.hover;
  });
  return removed ? TRUE : FALSE;
}
