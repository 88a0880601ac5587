// Command lines: the calling process's own, and splitting one into
// arguments by the original platform's C runtime rule.
#include <fcntl.h>
#include <unistd.h>

#include <mutex>

#include "winapi/process.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The program name: up to the closing quote, or to the first blank; no
// backslash rule applies to it.
const char* SplitProgramName(const char* p, std::string* name) {
  if (*p == '"') {
    ++p;
    while (*p != '\0' && *p != '"') *name += *p++;
    // A missing closing quote is accepted; the name then runs to the end of the text.
    if (*p == '"') ++p;
  } else {
    while (*p != '\0' && !IsBlank(*p)) *name += *p++;
  }
  return p;
}

const char* SplitArgument(const char* p, std::string* arg) {
  bool quoted = false;
  // A blank ends the argument only outside quotes. Quotes may open and close in the middle, so a"
  // b"c is the single argument a bc.
  while (*p != '\0' && (quoted || !IsBlank(*p))) {
    if (*p == '\\') {
      size_t backslashes = 0;
      while (*p == '\\') {
        ++backslashes;
        ++p;
      }
      // Before a quote each pair of backslashes becomes one, and an odd one left over makes the
      // quote literal. Three and a quote give one backslash and a quote; two give one backslash,
      // and the quote is left for the next pass to open or close quoting.
      if (*p == '"') {
        arg->append(backslashes / 2, '\\');
        if (backslashes % 2 != 0) {
          *arg += '"';
          ++p;
        }
      } else {
        // Elsewhere backslashes are plain characters, so C:\dir stays unchanged.
        arg->append(backslashes, '\\');
      }
    } else if (*p == '"') {
      // A doubled quote inside quotes adds one quote and leaves quoting on.
      if (quoted && p[1] == '"') {
        *arg += '"';
        p += 2;
      } else {
        quoted = !quoted;
        ++p;
      }
    } else {
      *arg += *p++;
    }
  }
  return p;
}

}  // namespace

std::vector<std::string> SplitCommandLine(const char* commandLine) {
  std::vector<std::string> args;
  if (commandLine == nullptr) return args;
  const char* p = commandLine;
  while (IsBlank(*p)) ++p;
  if (*p == '\0') return args;
  std::string name;
  p = SplitProgramName(p, &name);
  args.push_back(name);
  for (;;) {
    while (IsBlank(*p)) ++p;
    if (*p == '\0') break;
    std::string arg;
    p = SplitArgument(p, &arg);
    // Added even when empty, so "" counts as an argument.
    args.push_back(arg);
  }
  return args;
}

LPCSTR GetCommandLineA() {
  static std::string line;
  static std::once_flag once;
  // Read once, so later calls return the same pointer, which stays valid while the program runs.
  std::call_once(once, [] {
    int fd = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
    std::string raw;
    char buffer[4096];
    ssize_t n = 0;
    while (fd >= 0 && (n = read(fd, buffer, sizeof buffer)) > 0) raw.append(buffer, static_cast<size_t>(n));
    if (fd >= 0) close(fd);
    size_t begin = 0;
    bool first = true;
    while (begin < raw.size()) {
      size_t end = raw.find('\0', begin);
      if (end == std::string::npos) end = raw.size();
      std::string arg = raw.substr(begin, end - begin);
      // The program name is quoted and the rest joined by blanks just as they are: foo, a and b
      // give "foo" a b. Parameter text passed as one argument therefore comes back unchanged.
      line += first ? "\"" + arg + "\"" : " " + arg;
      first = false;
      begin = end + 1;
    }
  });
  return line.c_str();
}
