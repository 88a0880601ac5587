// Fork, fork again and exec, reporting the program's id and any exec error.
#include "ProcessLauncher.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "ProcessObject.h"

#ifndef CLOSE_RANGE_CLOEXEC
#define CLOSE_RANGE_CLOEXEC (1U << 2)
#endif

namespace {

// A pipe may deliver less than asked for, hence the loop. False also means that the writers closed
// their end early, which the launch relies on as a signal.
bool ReadAll(int fd, void* buffer, size_t size) {
  auto* bytes = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < size) {
    ssize_t n = read(fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

void WriteAll(int fd, const void* buffer, size_t size) {
  const auto* bytes = static_cast<const char*>(buffer);
  while (size > 0) {
    ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
}

// Only system calls from here on: the forked copy of a threaded process
// may not take locks another thread held at the fork.
[[noreturn]] void RunProgram(const char* program, char* const* argv, const char* directory, int goFd, int errorFd) {
  setsid();
  char go = 0;
  // Waits until the launching process has its pidfd. If that process closes the pipe without
  // sending the byte, the program is never run.
  if (!ReadAll(goFd, &go, 1)) _exit(127);
  int error = 0;
  if (directory != nullptr && chdir(directory) != 0) {
    error = errno;
  } else {
    // Marks every descriptor from 3 up to be closed by exec instead of closing it now, since
    // errorFd is still needed if the exec fails.
    syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC);
    // Returns only on failure. On success the exec closes errorFd with nothing written.
    execv(program, argv);
    error = errno;
  }
  WriteAll(errorFd, &error, sizeof error);
  _exit(127);
}

// Calls the kernel directly, so the C library's fork handlers do not run a second time in the
// intermediate process.
pid_t RawFork() {
#ifdef SYS_fork
  return static_cast<pid_t>(syscall(SYS_fork));
#else
  return static_cast<pid_t>(syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0));
#endif
}

void CloseBoth(int fds[2]) {
  if (fds[0] >= 0) close(fds[0]);
  if (fds[1] >= 0) close(fds[1]);
}

}  // namespace

ProcessLaunchResult ProcessLaunch(const std::string& program, const std::vector<std::string>& argv,
                                  const char* directory) {
  ProcessLaunchResult result;
  std::vector<char*> args;
  // Built before the fork, because the children may not allocate. The pointers borrow from argv,
  // which must stay unchanged until the launch is over.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  int idPipe[2] = {-1, -1}, goPipe[2] = {-1, -1}, errorPipe[2] = {-1, -1};
  if (pipe2(idPipe, O_CLOEXEC) != 0 || pipe2(goPipe, O_CLOEXEC) != 0 || pipe2(errorPipe, O_CLOEXEC) != 0) {
    result.error = errno;
    CloseBoth(idPipe);
    CloseBoth(goPipe);
    CloseBoth(errorPipe);
    return result;
  }
  pid_t middle = fork();
  // Saved at once, as the close calls below may change errno.
  int forkError = errno;
  if (middle == 0) {
    close(idPipe[0]);
    close(goPipe[1]);
    close(errorPipe[0]);
    pid_t child = RawFork();
    if (child == 0) RunProgram(program.c_str(), args.data(), directory, goPipe[0], errorPipe[1]);
    // A failed fork sends -1 through the same pipe, and the reader treats that as an error.
    WriteAll(idPipe[1], &child, sizeof child);
    _exit(0);
  }
  // These copies must go, or the reads below would never see the end of a pipe once the children
  // are done.
  close(idPipe[1]);
  close(goPipe[0]);
  close(errorPipe[1]);
  pid_t child = -1;
  if (middle < 0) {
    result.error = forkError;
  } else {
    // Reaps the intermediate process; the program itself is then no child of ours.
    while (waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (!ReadAll(idPipe[0], &child, sizeof child) || child <= 0) result.error = EAGAIN;
  }
  if (result.error == 0) {
    // Opened before the program may run, so the id cannot be reused under us.
    result.pidfd = ProcessOpenPidfd(child);
    const char go = 1;
    WriteAll(goPipe[1], &go, 1);
  }
  // After an error no go byte was sent, and this close lets a waiting child end.
  close(goPipe[1]);
  close(idPipe[0]);
  if (result.error == 0) {
    int execError = 0;
    // Blocks until the exec has succeeded or failed. A whole int is the errno of the failure; an
    // end of the pipe without data means that the program took over.
    if (ReadAll(errorPipe[0], &execError, sizeof execError)) {
      result.error = execError;
      if (result.pidfd >= 0) close(result.pidfd);
      result.pidfd = -1;
    } else {
      result.processId = static_cast<DWORD>(child);
    }
  }
  close(errorPipe[0]);
  return result;
}
