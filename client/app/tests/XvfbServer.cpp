/*
 * Forks an Xvfb child that reports its display number through a pipe, and keeps its pid so the
 * destructor can end and reap it.
 */
#include "XvfbServer.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

XvfbServer::~XvfbServer() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

std::string XvfbServer::Start() {
  int fds[2];
  if (pipe(fds) != 0) return {};
  pid_ = fork();
  if (pid_ == 0) {
    close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  // Without this close the parent would hold the pipe open itself, and a child that died early
  // would not show as end of file.
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < until && number.find('\n') == std::string::npos) {
    if (poll(&p, 1, 200) <= 0) continue;
    char c[16];
    const ssize_t n = read(fds[0], c, sizeof c);
    if (n <= 0) break;
    number.append(c, static_cast<size_t>(n));
  }
  close(fds[0]);
  // Text without a line feed may be a cut-off number; "99" and a line feed become ":99".
  if (number.find('\n') == std::string::npos) return {};
  return ":" + number.substr(0, number.find('\n'));
}
