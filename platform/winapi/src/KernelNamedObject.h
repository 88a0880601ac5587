// The file behind a named kernel object, shared by the processes of one
// user.
//
// Each named object is a file "<kind>.<name>" in the user's object folder
// (KAVREL_OBJECTS_DIR, else /dev/shm/kavrel-<uid>, else /tmp/kavrel-<uid>)
// for "Global\" names, in the folder of the process's session inside it
// (Session.h) for all others.
// Every process that holds the object keeps a shared lock on its lifetime
// byte; the object exists exactly while some process holds that lock, and
// the kernel drops the lock of a process that dies. The last holder removes
// the file; files that processes dying as last holders left behind are
// removed by the next process that uses the folder. Creating and opening
// run under the file's guard byte, so "does it exist, else make it new"
// is one step for all processes. The bytes are locked with open-file-
// description locks, which belong to the open file rather than to the
// process, so two opens in one process exclude each other as well.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "winapi/wintypes.h"

class KernelNamedObject {
 public:
  // Makes an object new: called with the file under the guard when no
  // process holds it (old contents are stale then). False fails the call.
  using Initialiser = std::function<bool(int fd)>;

  // Opens the object, or (create) makes it new when no process holds it.
  // created tells which happened. Null with the last error set on failure:
  // ERROR_FILE_NOT_FOUND when !create and the object does not exist,
  // ERROR_INVALID_NAME, ERROR_ACCESS_DENIED for an object folder that is
  // not the user's own.
  static std::shared_ptr<KernelNamedObject> Acquire(const char* kind, const char* name, bool create,
                                                    const Initialiser& initialise, bool* created);
  // Dropping the last holder anywhere removes the file.
  ~KernelNamedObject();

  KernelNamedObject(const KernelNamedObject&) = delete;
  KernelNamedObject& operator=(const KernelNamedObject&) = delete;

  int Fd() const { return fd_; }

  // The ownership byte that named mutexes use: taken by one open file at a
  // time, waiting at most until the deadline (milliseconds, INFINITE).
  bool LockOwnership(DWORD milliseconds);
  void UnlockOwnership();
  // The ownership byte of an open object file, without waiting (for an
  // initialiser that takes it while the object is being made).
  static bool TryLockOwnership(int fd);

 private:
  KernelNamedObject(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

  int fd_;
  std::string path_;
};

// The user's folder of named objects, created on first use; empty with
// the last error set when it cannot be made or is not the user's own.
std::string KernelObjectFolder();
