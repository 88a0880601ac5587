// Thread-owned mutexes, named ones shared between processes.
#include "KernelMutex.h"

#include <unistd.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>

#include "KernelHandles.h"

namespace {

// Byte of the file's contents that holds the "held" mark.
constexpr off_t kHeldMark = 0;

// One KernelMutex per name in this process. The pointers are weak, so the registry does not keep a
// mutex alive once its handles and waiters are gone.
struct NamedMutexes {
  std::mutex lock;
  std::map<std::string, std::weak_ptr<KernelMutex>> byName;
};

NamedMutexes& Registry() {
  static NamedMutexes* registry = new NamedMutexes;  // outlives static destructors
  return *registry;
}

}  // namespace

KernelMutex::KernelMutex(bool initialOwner) {
  if (initialOwner) {
    owner_ = std::this_thread::get_id();
    count_ = 1;
  }
}

std::shared_ptr<KernelMutex> KernelMutex::Named(const char* name, bool create, bool initialOwner,
                                                bool* alreadyExisted) {
  NamedMutexes& registry = Registry();
  // Held through the whole lookup and creation, so two threads asking for the same name cannot
  // build two objects with competing file locks.
  std::lock_guard<std::mutex> guard(registry.lock);
  auto& slot = registry.byName[name];
  // An existing mutex is returned as it is: initialOwner gives the caller no ownership here.
  if (auto existing = slot.lock()) {
    *alreadyExisted = true;
    return existing;
  }
  std::shared_ptr<KernelMutex> mutex(new KernelMutex);
  bool created = false;
  bool owned = false;
  auto initialise = [&](int fd) {
    if (ftruncate(fd, 0) != 0 || ftruncate(fd, 8) != 0) return false;
    if (initialOwner) {
      // Taken under the guard, so no other process can get in first.
      const char held = 1;
      // Ownership counts only when both the lock and the mark succeed; the mark lets a later owner
      // notice if this one dies.
      owned = KernelNamedObject::TryLockOwnership(fd) && pwrite(fd, &held, 1, kHeldMark) == 1;
    }
    return true;
  };
  mutex->file_ = KernelNamedObject::Acquire("mutex", name, create, initialise, &created);
  if (!mutex->file_) {
    // Looking up the name inserted a slot, which must not stay behind empty.
    registry.byName.erase(name);
    return nullptr;
  }
  // No other thread can reach the object yet, so its fields are set without SyncMutex().
  if (owned) {
    mutex->owner_ = std::this_thread::get_id();
    mutex->count_ = 1;
    mutex->fileLocked_ = true;
  }
  *alreadyExisted = !created;
  slot = mutex;
  return mutex;
}

bool KernelMutex::ReadHeldMark() const {
  char mark = 0;
  return pread(file_->Fd(), &mark, 1, kHeldMark) == 1 && mark != 0;
}

void KernelMutex::WriteHeldMark(bool held) const {
  char mark = held ? 1 : 0;
  if (pwrite(file_->Fd(), &mark, 1, kHeldMark) != 1) {
    // The file is in memory; a failed write leaves the mark as it was,
    // which at worst reports one abandonment too many or too few.
  }
}

bool KernelMutex::TakeLocked() {
  owner_ = std::this_thread::get_id();
  count_ = 1;
  if (!file_) return false;
  // Read before it is overwritten. Release clears the mark, so one still set when the ownership
  // byte is obtained means the last owner went without releasing.
  bool abandoned = ReadHeldMark();
  WriteHeldMark(true);
  return abandoned;
}

bool KernelMutex::IsSignaledLocked() {
  if (owner_ == std::this_thread::get_id()) return true;
  // While another thread waits for the file with SyncMutex() dropped, owner_ is still empty;
  // acquiring_ keeps the mutex from looking free.
  if (owner_ != std::thread::id() || acquiring_) return false;
  if (!file_ || fileLocked_) return true;
  // A zero timeout tries once without blocking. The lock stays with the process even if this wait
  // takes another object, and a later wait here finds fileLocked_ set.
  fileLocked_ = file_->LockOwnership(0);
  return fileLocked_;
}

void KernelMutex::AcquireLocked() {
  if (owner_ == std::this_thread::get_id()) {
    ++count_;
    return;
  }
  // A wait on several objects cannot report abandonment; the mark is
  // taken over all the same.
  TakeLocked();
}

bool KernelMutex::WaitAlone(DWORD milliseconds, DWORD* result) {
  auto self = std::this_thread::get_id();
  std::unique_lock<std::mutex> guard(winapi::SyncMutex());
  if (owner_ == self) {
    ++count_;
    *result = WAIT_OBJECT_0;
    return true;
  }
  // First stage of the wait: threads of this process settle among themselves before one of them
  // goes on to the file.
  auto isFree = [&] { return owner_ == std::thread::id() && !acquiring_; };
  auto start = std::chrono::steady_clock::now();
  auto& freed = winapi::SyncWaitersCv();
  if (milliseconds == INFINITE) {
    freed.wait(guard, isFree);
  } else if (!freed.wait_until(guard, start + std::chrono::milliseconds(milliseconds), isFree)) {
    *result = WAIT_TIMEOUT;
    return true;
  }
  if (file_ && !fileLocked_) {
    DWORD left = INFINITE;
    if (milliseconds != INFINITE) {
      auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
      // Both stages share one timeout: after 300 ms of a 1000 ms wait spent on the first, 700 ms
      // remain for the file.
      left = spent.count() >= milliseconds ? 0 : milliseconds - static_cast<DWORD>(spent.count());
    }
    acquiring_ = true;
    // LockOwnership can block for long, and SyncMutex() guards the layer's other waitable objects
    // too, so it is released meanwhile.
    guard.unlock();
    bool got = file_->LockOwnership(left);
    guard.lock();
    acquiring_ = false;
    if (!got) {
      // Clearing acquiring_ made the mutex available to this process's other waiters, which sleep
      // until told.
      winapi::NotifyWaiters();
      *result = WAIT_TIMEOUT;
      return true;
    }
    fileLocked_ = true;
  }
  *result = TakeLocked() ? WAIT_ABANDONED : WAIT_OBJECT_0;
  return true;
}

bool KernelMutex::Release() {
  std::lock_guard<std::mutex> guard(winapi::SyncMutex());
  if (owner_ != std::this_thread::get_id()) {
    SetLastError(ERROR_NOT_OWNER);
    return false;
  }
  // A thread that acquired the mutex three times must release it three times; only the last
  // release frees it.
  if (--count_ > 0) return true;
  if (file_) {
    // The mark is cleared while the ownership byte is still held. Unlocking first would let
    // another process take the mutex, see the old mark and report abandonment, or have its own
    // mark erased.
    WriteHeldMark(false);
    file_->UnlockOwnership();
    fileLocked_ = false;
  }
  // Waiters test owner_ when woken, so it is emptied before they are notified.
  owner_ = std::thread::id();
  winapi::NotifyWaiters();
  return true;
}

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCSTR name) {
  std::shared_ptr<KernelMutex> mutex;
  bool existed = false;
  // An empty name counts as none and gives a mutex private to this process, with no file behind
  // it.
  if (name == nullptr || *name == '\0') {
    mutex = std::make_shared<KernelMutex>(initialOwner != FALSE);
  } else {
    mutex = KernelMutex::Named(name, true, initialOwner != FALSE, &existed);
    if (!mutex) return 0;
  }
  HANDLE handle = KernelInsertHandle(mutex);
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

HANDLE OpenMutexA(DWORD, BOOL, LPCSTR name) {
  if (name == nullptr || *name == '\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  bool existed = false;
  // Opening does not make the caller the owner; it still has to wait on the handle.
  auto mutex = KernelMutex::Named(name, false, false, &existed);
  if (!mutex) return 0;
  HANDLE handle = KernelInsertHandle(mutex);
  SetLastError(ERROR_SUCCESS);
  return handle;
}

BOOL ReleaseMutex(HANDLE handle) {
  auto mutex = KernelLookupHandleAs<KernelMutex>(handle);
  if (!mutex) return FALSE;
  // A FALSE from here means the caller is not the owner, with ERROR_NOT_OWNER set by Release.
  return mutex->Release() ? TRUE : FALSE;
}
