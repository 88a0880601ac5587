// Events, named ones shared between processes.
#include "KernelEvent.h"

#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <ctime>

namespace {

constexpr size_t kEventBytes = 8;

uint32_t Load(uint32_t* word) { return __atomic_load_n(word, __ATOMIC_ACQUIRE); }

// Sleeps while *word == expected, at most the timeout (null: no limit).
void FutexWait(uint32_t* word, uint32_t expected, const timespec* timeout) {
  syscall(SYS_futex, word, FUTEX_WAIT, expected, timeout, nullptr, 0);
}

void FutexWakeAll(uint32_t* word) { syscall(SYS_futex, word, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0); }

}  // namespace

KernelEvent::KernelEvent(bool manualReset, bool initialState) {
  local_[0] = initialState ? 1 : 0;
  local_[1] = manualReset ? 1 : 0;
}

KernelEvent::~KernelEvent() {
  if (words_ != local_) munmap(words_, kEventBytes);
}

std::shared_ptr<KernelEvent> KernelEvent::Named(const char* name, bool create, bool manualReset, bool initialState,
                                                bool* alreadyExisted) {
  std::shared_ptr<KernelEvent> event(new KernelEvent);
  auto initialise = [&](int fd) {
    if (ftruncate(fd, 0) != 0 || ftruncate(fd, kEventBytes) != 0) return false;
    uint32_t words[2] = {initialState ? 1u : 0u, manualReset ? 1u : 0u};
    return pwrite(fd, words, sizeof words, 0) == static_cast<ssize_t>(sizeof words);
  };
  bool created = false;
  event->file_ = KernelNamedObject::Acquire("event", name, create, initialise, &created);
  if (!event->file_) return nullptr;
  void* view = mmap(nullptr, kEventBytes, PROT_READ | PROT_WRITE, MAP_SHARED, event->file_->Fd(), 0);
  if (view == MAP_FAILED) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  event->words_ = static_cast<uint32_t*>(view);
  *alreadyExisted = !created;
  return event;
}

DWORD KernelEvent::Wait(DWORD milliseconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    uint32_t signalled = Load(&words_[0]);
    if (signalled != 0) {
      if (Load(&words_[1]) != 0) return WAIT_OBJECT_0;
      // Auto reset: only the waiter that turns it off is released.
      if (__atomic_compare_exchange_n(&words_[0], &signalled, 0u, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) {
        return WAIT_OBJECT_0;
      }
      continue;
    }
    if (milliseconds == INFINITE) {
      FutexWait(&words_[0], 0, nullptr);
      continue;
    }
    auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::nanoseconds::zero()) return WAIT_TIMEOUT;
    auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    timespec timeout{static_cast<time_t>(nanos / 1000000000), static_cast<long>(nanos % 1000000000)};
    FutexWait(&words_[0], 0, &timeout);
  }
}

void KernelEvent::Set() {
  __atomic_store_n(&words_[0], 1u, __ATOMIC_RELEASE);
  FutexWakeAll(&words_[0]);
}

void KernelEvent::Reset() { __atomic_store_n(&words_[0], 0u, __ATOMIC_RELEASE); }

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR name) {
  std::shared_ptr<KernelEvent> event;
  bool existed = false;
  if (name == nullptr || *name == '\0') {
    event = std::make_shared<KernelEvent>(manualReset != FALSE, initialState != FALSE);
  } else {
    event = KernelEvent::Named(name, true, manualReset != FALSE, initialState != FALSE, &existed);
    if (!event) return 0;
  }
  HANDLE handle = KernelInsertHandle(event);
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

HANDLE OpenEventA(DWORD, BOOL, LPCSTR name) {
  if (name == nullptr || *name == '\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  bool existed = false;
  auto event = KernelEvent::Named(name, false, false, false, &existed);
  if (!event) return 0;
  HANDLE handle = KernelInsertHandle(event);
  SetLastError(ERROR_SUCCESS);
  return handle;
}

BOOL SetEvent(HANDLE handle) {
  auto event = KernelLookupHandleAs<KernelEvent>(handle);
  if (!event) return FALSE;
  event->Set();
  return TRUE;
}

BOOL ResetEvent(HANDLE handle) {
  auto event = KernelLookupHandleAs<KernelEvent>(handle);
  if (!event) return FALSE;
  event->Reset();
  return TRUE;
}
