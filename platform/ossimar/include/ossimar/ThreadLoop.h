// One thread that runs posted tasks one at a time, in posting order.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "ossimar/Runable.h"

namespace ossimar {

class ThreadLoop {
 public:
  ThreadLoop() = default;
  // Ends the loop as Wait(false) does.
  ~ThreadLoop();
  ThreadLoop(const ThreadLoop&) = delete;
  ThreadLoop& operator=(const ThreadLoop&) = delete;

  // Starts the thread; false when it already runs.
  bool Start();
  // Queues a task (the loop owns it from now on). With waitDone the call
  // returns once the task has run; a task posted so from the loop's own
  // thread runs at once. False (and the task deleted) when no thread runs.
  bool PostTask(Runable* task, bool waitDone);
  // Deletes the tasks still waiting; the one running is not affected.
  void ClearTask();
  // Ends the loop and waits for its thread. With runPending the waiting
  // tasks run first; otherwise they are deleted unrun and only the task
  // running now finishes.
  void Wait(bool runPending);

 private:
  void Main();

  std::mutex m_mutex;
  std::condition_variable m_cv;
  std::condition_variable m_doneCv;
  std::deque<Runable*> m_tasks;
  unsigned long long m_posted = 0;
  unsigned long long m_done = 0;
  bool m_running = false;
  bool m_stop = false;
  bool m_runPending = false;
  std::thread m_thread;
  std::thread::id m_threadId;
};

}  // namespace ossimar
