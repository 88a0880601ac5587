/*
 * Post queues tasks under m_lock, and Run takes them off in order on the object's own thread.
 */
#include "CCellThread.h"

CCellThread::CCellThread() : m_thread([this] { Run(); }) {}

CCellThread::~CCellThread() {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_ending = true;
  }
  m_posted.notify_all();
  m_thread.join();
}

void CCellThread::Post(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_tasks.push_back(std::move(task));
  }
  m_posted.notify_all();
}

void CCellThread::Run() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock<std::mutex> hold(m_lock);
      m_posted.wait(hold, [this] { return m_ending || !m_tasks.empty(); });
      // Empty here means m_ending is set, so the queue drains first.
      if (m_tasks.empty()) return;
      task = std::move(m_tasks.front());
      m_tasks.pop_front();
    }
    // Called without the lock, so a task may itself call Post.
    task();
  }
}
