/*
 * Writes a crash report from inside a signal handler and then lets the signal end the process.
 * Installing stores the previous signal actions in g_previous, and removing puts them back;
 * g_installed keeps the two paired. The dump folder is prepared and stored ahead of time, so the
 * handler only has to append a file name to it. The handler builds its text with small helpers in
 * stack buffers, because the heap may be locked or damaged when the signal arrives.
 */
#include "feskarl/Feskarl.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t kSignalCount = sizeof kSignals / sizeof kSignals[0];

// Everything the handler touches is set up beforehand: inside it only
// async-signal-safe calls run (plus backtrace, whose library is loaded at
// install time).
char g_dumpDir[4096] = ".";
struct sigaction g_previous[kSignalCount];
bool g_installed = false;
// A stack overflow raises SIGSEGV with no room left on the normal stack, so the handler needs one
// of its own.
char g_altStack[64 * 1024];

// Appends the decimal or hex form of v at p; returns the new end.
char* PutNumber(char* p, unsigned long v, unsigned base) {
  char tmp[32];
  // Digits come out lowest first: 26 in base 16 gives 'a', then '1', and the second loop turns
  // them into "1a". The do-while makes 0 print as "0".
  int n = 0;
  do {
    tmp[n++] = "0123456789abcdef"[v % base];
    v /= base;
  } while (v != 0);
  while (n > 0) *p++ = tmp[--n];
  return p;
}

// Writes no terminator and returns the new end, so calls can be chained; the caller terminates the
// text or uses its length.
char* PutText(char* p, const char* s) {
  while (*s) *p++ = *s++;
  return p;
}

const char* SignalName(int sig) {
  switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
  }
}

void WriteAll(int fd, const char* data, size_t size) {
  // write may take only part of the data, so the loop goes on with the rest. An error ends it, so
  // the handler cannot spin here.
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n <= 0) return;
    data += n;
    size -= static_cast<size_t>(n);
  }
}

void OnFatalSignal(int sig, siginfo_t* info, void*) {
  // The 64 extra bytes hold the file name: 7 for "/crash_", two numbers of at most 20 digits, '_',
  // ".txt" and the terminator make 53.
  char path[sizeof g_dumpDir + 64];
  char* p = PutText(path, g_dumpDir);
  p = PutText(p, "/crash_");
  p = PutNumber(p, static_cast<unsigned long>(getpid()), 10);
  *p++ = '_';
  p = PutNumber(p, static_cast<unsigned long>(time(nullptr)), 10);
  p = PutText(p, ".txt");
  *p = '\0';
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd >= 0) {
    char head[256];
    char* h = PutText(head, "Crash report\nsignal: ");
    h = PutText(h, SignalName(sig));
    h = PutText(h, " (");
    h = PutNumber(h, static_cast<unsigned long>(sig), 10);
    h = PutText(h, ")\naddress: 0x");
    h = PutNumber(h, reinterpret_cast<unsigned long>(info ? info->si_addr : nullptr), 16);
    h = PutText(h, "\npid: ");
    h = PutNumber(h, static_cast<unsigned long>(getpid()), 10);
    h = PutText(h, "\nbacktrace:\n");
    WriteAll(fd, head, static_cast<size_t>(h - head));
    void* frames[128];
    int count = backtrace(frames, 128);
    // Writes straight to the descriptor; backtrace_symbols would allocate memory.
    backtrace_symbols_fd(frames, count, fd);
    close(fd);
  }
  // The default action ends the process with the signal.
  signal(sig, SIG_DFL);
  // The signal is blocked while its handler runs, so this one stays pending and takes effect when
  // the handler returns.
  raise(sig);
}

}  // namespace

bool Feskarl_Install() {
  // A second pass would store OnFatalSignal itself in g_previous, and the original actions would
  // be lost.
  if (g_installed) return true;
  // Loads the unwinder now, not inside the handler.
  void* warm[4];
  backtrace(warm, 4);
  stack_t ss{};
  ss.ss_sp = g_altStack;
  ss.ss_size = sizeof g_altStack;
  sigaltstack(&ss, nullptr);
  struct sigaction sa {};
  sa.sa_sigaction = OnFatalSignal;
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&sa.sa_mask);
  for (size_t i = 0; i < kSignalCount; ++i) {
    if (sigaction(kSignals[i], &sa, &g_previous[i]) != 0) return false;
  }
  g_installed = true;
  return true;
}

bool Feskarl_SetDumpDir(const char* dir) {
  if (dir == nullptr || *dir == '\0') return false;
  std::string d(dir);
  for (char& c : d) {
    if (c == '\\') c = '/';
  }
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  if (d.size() >= sizeof g_dumpDir) return false;
  // Creates the path level by level: "/a/b" makes "/a", then "/a/b". Starting at 1 skips the
  // leading slash, which would give an empty name.
  for (size_t i = 1; i <= d.size(); ++i) {
    if (i == d.size() || d[i] == '/') {
      std::string part = d.substr(0, i);
      if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
  }
  // Copied only once the whole path exists, so a failure keeps the folder set before.
  std::memcpy(g_dumpDir, d.c_str(), d.size() + 1);
  return true;
}

void Feskarl_Remove() {
  if (!g_installed) return;
  for (size_t i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
  g_installed = false;
}
