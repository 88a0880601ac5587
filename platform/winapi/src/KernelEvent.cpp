// Named events shared between processes.
#include "KernelEvent.h"

#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <ctime>
#include <mutex>

#include "KernelHandles.h"

namespace {

// Creates, opens, signals and waits on events whose two state words sit in a mapping shared
// between processes. Named obtains the backing file and maps it, Set and Reset write the first
// word, and waiters consume it through TakeSignal. A wait on several objects claims a signal in
// IsSignaledLocked and uses it up in AcquireLocked, with taken_ carrying the claim between the
// two.
constexpr size_t kEventBytes = 8;

uint32_t Load(uint32_t* word) { return __atomic_load_n(word, __ATOMIC_ACQUIRE); }

// Sleeps while *word == expected, at most the timeout (null: no limit).
void FutexWait(uint32_t* word, uint32_t expected, const timespec* timeout) {
  syscall(SYS_futex, word, FUTEX_WAIT, expected, timeout, nullptr, 0);
}

void FutexWakeAll(uint32_t* word) { syscall(SYS_futex, word, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0); }

}  // namespace

KernelEvent::~KernelEvent() {
  if (words_ != nullptr) munmap(words_, kEventBytes);
}

std::shared_ptr<KernelEvent> KernelEvent::Named(const char* name, bool create, bool manualReset, bool initialState,
                                                bool* alreadyExisted) {
  std::shared_ptr<KernelEvent> event(new KernelEvent);
  auto initialise = [&](int fd) {
    // Cutting the file to zero first clears what an earlier object left. Acquire runs this only
    // while nobody holds the object, so the state of a live event is not overwritten.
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

// True when the event is signalled for this waiter: a manual-reset event
// stays signalled; an auto-reset one is turned off by the one waiter that
// gets it.
bool KernelEvent::TakeSignal() {
  uint32_t signalled = Load(&words_[0]);
  while (signalled != 0) {
    if (Load(&words_[1]) != 0) return true;
    // Of several waiters that saw 1, one swaps it to 0 and wins. A failed swap reloads signalled,
    // so the loop retries or ends on 0.
    if (__atomic_compare_exchange_n(&words_[0], &signalled, 0u, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) {
      return true;
    }
  }
  return false;
}

bool KernelEvent::IsSignaledLocked() {
  // Testing an auto-reset event consumes its signal, so the result is kept until a wait acquires
  // it; otherwise a poll that ends without acquiring would lose it.
  if (!taken_) taken_ = TakeSignal();
  return taken_;
}

void KernelEvent::AcquireLocked() { taken_ = false; }

bool KernelEvent::WaitAlone(DWORD milliseconds, DWORD* result) {
  {
    std::lock_guard<std::mutex> guard(winapi::SyncMutex());
    // The shared word may already be 0 for a signal claimed by an earlier poll, so this claim is
    // used before looking there.
    if (taken_) {
      taken_ = false;
      *result = WAIT_OBJECT_0;
      return true;
    }
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    if (TakeSignal()) {
      *result = WAIT_OBJECT_0;
      return true;
    }
    if (milliseconds == INFINITE) {
      // The kernel sleeps only if the word is still 0, so a Set after TakeSignal is not missed.
      // Early or spurious wakes just go round the loop.
      FutexWait(&words_[0], 0, nullptr);
      continue;
    }
    auto left = deadline - std::chrono::steady_clock::now();
    // Checked after TakeSignal, so a timeout of 0 still tests the event once.
    if (left <= std::chrono::nanoseconds::zero()) {
      *result = WAIT_TIMEOUT;
      return true;
    }
    auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    // With 1500 ms left this gives 1 s and 500000000 ns.
    timespec timeout{static_cast<time_t>(nanos / 1000000000), static_cast<long>(nanos % 1000000000)};
    FutexWait(&words_[0], 0, &timeout);
  }
}

void KernelEvent::Set() {
  // The store must precede the wake, or a woken waiter could find 0 and sleep again. All are
  // woken; for an auto-reset event the losers in TakeSignal go back to sleep.
  __atomic_store_n(&words_[0], 1u, __ATOMIC_RELEASE);
  FutexWakeAll(&words_[0]);
}

void KernelEvent::Reset() {
  __atomic_store_n(&words_[0], 0u, __ATOMIC_RELEASE);
  std::lock_guard<std::mutex> guard(winapi::SyncMutex());
  // A claimed signal is dropped too, or the next wait here would succeed after the reset.
  taken_ = false;
}

HANDLE KernelCreateNamedEvent(BOOL manualReset, BOOL initialState, LPCSTR name) {
  bool existed = false;
  auto event = KernelEvent::Named(name, true, manualReset != FALSE, initialState != FALSE, &existed);
  if (!event) return 0;
  HANDLE handle = KernelInsertHandle(event);
  // Set last, so that success also tells a new event from an existing one, which keeps its own
  // state and reset mode.
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

HANDLE KernelOpenNamedEvent(LPCSTR name) {
  if (name == nullptr || *name == '\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  bool existed = false;
  // Without create the initialiser does not run, so both state arguments are ignored.
  auto event = KernelEvent::Named(name, false, false, false, &existed);
  if (!event) return 0;
  HANDLE handle = KernelInsertHandle(event);
  SetLastError(ERROR_SUCCESS);
  return handle;
}

bool KernelSignalNamedEvent(HANDLE handle, bool signalled) {
  auto event = winapi::CHandleTable::Instance().FindAs<KernelEvent>(handle);
  if (!event) return false;
  if (signalled) {
    event->Set();
  } else {
    event->Reset();
  }
  return true;
}
