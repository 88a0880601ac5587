// Threads and events of the portability runtime.
#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <condition_variable>
#include <mutex>

#include "dovane/dovane.h"

namespace {

// mutex guards set, and cv is notified when set becomes true. The flag stays until it is reset, so
// an event set before the wait begins is not lost.
struct Event {
  explicit Event(bool manual) : manualReset(manual) {}
  std::mutex mutex;
  std::condition_variable cv;
  const bool manualReset;
  bool set = false;
};

struct Thread {
  pthread_t id;
};

// Starts the caller's entry after publishing the kernel id of the new thread.
struct Start {
  DOVANE_THREAD_ENTRY entry;
  void* argument;
  std::mutex mutex;
  std::condition_variable cv;
  // 0 means not yet published; a running thread's kernel id is never 0.
  uint32_t kernelId = 0;
};

// Runs first on the new thread. The Start object lives on the creator's stack and may vanish once
// kernelId is seen, so entry and argument are copied out beforehand and start is not touched after
// the block.
void* Trampoline(void* p) {
  auto* start = static_cast<Start*>(p);
  DOVANE_THREAD_ENTRY entry = start->entry;
  void* argument = start->argument;
  {
    std::lock_guard<std::mutex> lock(start->mutex);
    start->kernelId = static_cast<uint32_t>(gettid());
    start->cv.notify_all();
  }
  return entry(argument);
}

}  // namespace

DOVANE_HANDLE DOVANE_Thread_Create(DOVANE_THREAD_ENTRY entry, void* argument, uint32_t stackSize, int32_t,
                                   uint32_t, uint32_t* threadId) {
  if (entry == nullptr) return nullptr;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // A size below the system minimum, 0 included, leaves the default stack size in place.
  if (stackSize >= static_cast<uint32_t>(PTHREAD_STACK_MIN)) pthread_attr_setstacksize(&attr, stackSize);
  auto* thread = new Thread;
  Start start{entry, argument, {}, {}, 0};
  int rc = pthread_create(&thread->id, &attr, Trampoline, &start);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    delete thread;
    return nullptr;
  }
  std::unique_lock<std::mutex> lock(start.mutex);
  // Keeps start alive until the new thread has finished with it. The condition also covers a
  // thread that published its id before this wait began.
  start.cv.wait(lock, [&start] { return start.kernelId != 0; });
  if (threadId != nullptr) *threadId = start.kernelId;
  return thread;
}

// Joins the thread, drops the entry's return value and frees the handle, so a handle may be passed
// here just once.
int32_t DOVANE_Thread_Wait(DOVANE_HANDLE handle) {
  auto* thread = static_cast<Thread*>(handle);
  if (thread == nullptr) return -1;
  int rc = pthread_join(thread->id, nullptr);
  delete thread;
  return rc == 0 ? 0 : -1;
}

DOVANE_HANDLE DOVANE_CreateEvent(int32_t manualReset) { return new Event(manualReset != 0); }

int32_t DOVANE_SetEvent(DOVANE_HANDLE handle) {
  auto* event = static_cast<Event*>(handle);
  if (event == nullptr) return 0;
  std::lock_guard<std::mutex> lock(event->mutex);
  event->set = true;
  // Wakes all waiters. With auto reset the first to get the mutex clears set, and the others find
  // it false and go on waiting.
  event->cv.notify_all();
  return 1;
}

int32_t DOVANE_ResetEvent(DOVANE_HANDLE handle) {
  auto* event = static_cast<Event*>(handle);
  if (event == nullptr) return 0;
  std::lock_guard<std::mutex> lock(event->mutex);
  event->set = false;
  return 1;
}

int32_t DOVANE_WaitForSingleObject(DOVANE_HANDLE handle, uint32_t milliseconds) {
  auto* event = static_cast<Event*>(handle);
  if (event == nullptr) return -1;
  std::unique_lock<std::mutex> lock(event->mutex);
  auto isSet = [event] { return event->set; };
  if (milliseconds == DOVANE_WAIT_INFINITE) {
    event->cv.wait(lock, isSet);
  } else if (!event->cv.wait_for(lock, std::chrono::milliseconds(milliseconds), isSet)) {
    return DOVANE_WAIT_TIMEOUT;
  }
  // Still under the lock, so one set lets a single waiter of an auto-reset event through.
  if (!event->manualReset) event->set = false;
  return DOVANE_WAIT_OK;
}

// A null handle does nothing. No thread may still be waiting on the event or use it afterwards.
void DOVANE_CloseEvent(DOVANE_HANDLE handle) { delete static_cast<Event*>(handle); }
