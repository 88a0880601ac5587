/*
 * Wakes a queue's thread and picks the next posted message or due timer for it. Both Take methods
 * scan in list order, skip what PassesFilter rejects and stop at the first match. Timer messages
 * are built from the timer list at that moment and are not stored among the posted ones.
 */
#include "ThreadQueue.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace winapi {

QueueSignal::~QueueSignal() {
  if (fd_ >= 0) close(fd_);
}

void QueueSignal::notify_all() {
  cv_.notify_all();
  // A thread blocked in poll() does not notice the condition variable, so the eventfd is written
  // as well.
  if (polling && fd_ >= 0) {
    uint64_t one = 1;
    if (write(fd_, &one, sizeof(one)) != sizeof(one)) {
      // Already signalled past what the counter holds: the poller wakes anyway.
    }
  }
}

int QueueSignal::PollFd() {
  if (fd_ < 0) fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  return fd_;
}

void QueueSignal::Drain() {
  uint64_t count;
  // One read resets the whole counter, so several signals collapse into one wakeup; being
  // non-blocking, it returns at once when the counter is zero.
  if (fd_ >= 0 && read(fd_, &count, sizeof(count)) < 0) {
    // Nothing was signalled.
  }
}

bool PassesFilter(HWND hwnd, UINT msg, HWND filter, UINT min, UINT max) {
  if (filter == static_cast<HWND>(-1)) {
    if (hwnd != 0) return false;
  } else if (filter != 0 && hwnd != filter && !CMessageHub::Instance().IsChildLocked(filter, hwnd)) {
    return false;
  }
  // Two zeros mean no range limit; otherwise both ends are included.
  if (min == 0 && max == 0) return true;
  return msg >= min && msg <= max;
}

void CThreadQueue::PostLocked(const MSG& msg, DWORD senderPid) {
  posted.push_back(QueuedMessage{msg, senderPid});
  cv.notify_all();
}

bool CThreadQueue::TakePostedLocked(MSG* out, HWND filter, UINT min, UINT max, bool remove) {
  for (auto it = posted.begin(); it != posted.end(); ++it) {
    if (!PassesFilter(it->msg.hwnd, it->msg.message, filter, min, max)) continue;
    *out = it->msg;
    if (remove) {
      retrieved = *it;
      posted.erase(it);
    }
    return true;
  }
  return false;
}

bool CThreadQueue::TakeTimerLocked(MSG* out, HWND filter, UINT min, UINT max, bool remove, uint64_t now) {
  for (auto it = timers.begin(); it != timers.end(); ++it) {
    if (it->due > now) continue;
    UINT msg = it->hover ? WM_MOUSEHOVER : WM_TIMER;
    if (!PassesFilter(it->hwnd, msg, filter, min, max)) continue;
    out->hwnd = it->hwnd;
    out->message = msg;
    if (it->hover) {
      out->wParam = 0;
      out->lParam = it->hoverPoint;
      if (remove) timers.erase(it);
    } else {
      out->wParam = it->id;
      out->lParam = reinterpret_cast<LPARAM>(it->proc);
      // Counts from now, not from the old due time: a 10 ms timer due at 100 but taken at 135 is
      // next due at 145. The minimum of 1 keeps a zero period from being due again at the same
      // instant.
      if (remove) it->due = now + std::max<UINT>(it->elapse, 1);
    }
    return true;
  }
  return false;
}

uint64_t CThreadQueue::NextDueLocked() const {
  // Stays at the maximum when there are no timers.
  uint64_t next = UINT64_MAX;
  for (const auto& t : timers) next = std::min(next, t.due);
  return next;
}

void CThreadQueue::RemoveWindowLocked(HWND hwnd) {
  std::erase_if(posted, [hwnd](const QueuedMessage& m) { return m.msg.hwnd == hwnd; });
  std::erase_if(timers, [hwnd](const TimerEntry& t) { return t.hwnd == hwnd; });
  std::erase(invalid, hwnd);
  std::erase(presented, hwnd);
}

}  // namespace winapi
