/*
 * Gives the arguments of another process as one line, joined by blanks and without the program
 * name. The process comes from a handle, its text from /proc, and the handle's pidfd confirms
 * afterwards that the text belongs to it.
 */
#include "winapi/ProcessStartLine.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "KernelHandles.h"
#include "ProcessObject.h"

BOOL GetProcessStartLine(HANDLE process, std::string* line) {
  auto object = KernelLookupHandleAs<ProcessObject>(process);
  if (!object || line == nullptr) return FALSE;
  char path[48];
  std::snprintf(path, sizeof path, "/proc/%u/cmdline", object->ProcessId());
  std::ifstream in(path, std::ios::binary);
  if (!in) return FALSE;
  std::ostringstream text;
  text << in.rdbuf();
  const std::string raw = text.str();
  // Checked after reading: had the process ended, its id could already name another one, whose
  // text this would be.
  if (raw.empty() || object->HasEnded()) return FALSE;
  line->clear();
  // The arguments are zero-terminated one after another; the first is the program.
  size_t begin = raw.find('\0');
  // Each round starts at the zero before an argument. For foo, a and b it adds " a" and " b", then
  // stops at the last zero; the leading blank is removed below, leaving "a b".
  while (begin != std::string::npos && begin + 1 < raw.size()) {
    const size_t end = raw.find('\0', begin + 1);
    *line += " " + raw.substr(begin + 1, end == std::string::npos ? std::string::npos : end - begin - 1);
    begin = end;
  }
  if (!line->empty()) line->erase(0, 1);
  return TRUE;
}
