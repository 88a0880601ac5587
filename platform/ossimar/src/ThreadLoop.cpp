/*
 * Runs queued tasks one at a time, in posting order, on a thread of its own. PostTask appends to
 * the queue, Main takes from its front, and Wait ends the loop with or without running what is
 * left. m_mutex guards the queue, flags and counters. A task handed over belongs to the loop,
 * which deletes it.
 */
#include "ossimar/ThreadLoop.h"

namespace ossimar {

ThreadLoop::~ThreadLoop() { Wait(false); }

bool ThreadLoop::Start() {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_running) return false;
  m_stop = false;
  m_running = true;
  m_thread = std::thread(&ThreadLoop::Main, this);
  m_threadId = m_thread.get_id();
  return true;
}

bool ThreadLoop::PostTask(Runable* task, bool waitDone) {
  if (task == nullptr) return false;
  std::unique_lock<std::mutex> lock(m_mutex);
  if (!m_running || m_stop) {
    lock.unlock();
    delete task;
    return false;
  }
  if (waitDone && std::this_thread::get_id() == m_threadId) {
    // Waiting for itself would never end: run it here.
    lock.unlock();
    task->Run();
    delete task;
    return true;
  }
  m_tasks.push_back(task);
  unsigned long long ticket = ++m_posted;
  m_cv.notify_all();
  if (waitDone) m_doneCv.wait(lock, [&] { return m_done >= ticket || !m_running; });
  return true;
}

void ThreadLoop::ClearTask() {
  std::deque<Runable*> dropped;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    dropped.swap(m_tasks);
    // Dropped tasks count as done, or a PostTask waiting for one would never wake. With task 1
    // running and 2 and 3 dropped, m_done is 2, so ticket 3 wakes once task 1 ends.
    m_done += dropped.size();
    m_doneCv.notify_all();
  }
  for (Runable* task : dropped) delete task;
}

void ThreadLoop::Wait(bool runPending) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_running || m_stop) return;
    m_stop = true;
    m_runPending = runPending;
    m_cv.notify_all();
  }
  if (!runPending) ClearTask();
  if (m_threadId == std::this_thread::get_id()) {
    // Ended from one of its own tasks: the thread finishes on its own.
    m_thread.detach();
  } else {
    m_thread.join();
  }
  std::lock_guard<std::mutex> lock(m_mutex);
  m_running = false;
  m_doneCv.notify_all();
}

void ThreadLoop::Main() {
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    m_cv.wait(lock, [this] { return m_stop || !m_tasks.empty(); });
    if (m_tasks.empty() || (m_stop && !m_runPending)) break;
    Runable* task = m_tasks.front();
    m_tasks.pop_front();
    // Unlocked so that the task may post or clear tasks itself.
    lock.unlock();
    task->Run();
    delete task;
    lock.lock();
    ++m_done;
    m_doneCv.notify_all();
  }
}

}  // namespace ossimar
