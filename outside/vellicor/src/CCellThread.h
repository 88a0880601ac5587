// A thread of its own for one play window: the window's plug-in calls run
// there one at a time, in the order they were posted, so a start that waits
// for a slow camera holds up no other window.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class CCellThread {
 public:
  CCellThread();
  // Runs what is still posted, then ends the thread.
  ~CCellThread();
  CCellThread(const CCellThread&) = delete;
  CCellThread& operator=(const CCellThread&) = delete;

  void Post(std::function<void()> task);

 private:
  void Run();

  std::mutex m_lock;
  std::condition_variable m_posted;
  std::deque<std::function<void()>> m_tasks;
  bool m_ending = false;
  std::thread m_thread;
};
