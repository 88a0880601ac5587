/*
 * Finds the program registered for a command key under HKEY_CLASSES_ROOT, starts programs with
 * quoted arguments, and renders arguments for the log with secret values masked. StartProgram
 * quotes arguments itself, so callers pass them raw.
 */
#include "pictures/ToolLauncher.h"

#include <strings.h>

#include <cstring>

#include "winapi/process.h"
#include "winapi/registry.h"

std::string RegisteredProgram(const char* commandKey, bool* opened, bool* hasExe) {
  *opened = false;
  *hasExe = false;
  HKEY key = 0;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, commandKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  *opened = true;
  char value[257] = {};
  // One byte less than the buffer, which keeps a final zero. A longer value makes the query fail
  // and gives an empty result.
  DWORD size = 256;
  DWORD type = 0;
  LSTATUS status = RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return {};
  std::string text(value, strnlen(value, sizeof value));
  std::string program;
  // A quoted command gives the text between its quotes, so "C:\a b\t.exe" "%1" yields C:\a
  // b\t.exe. An unquoted one ends at the first space or tab.
  if (!text.empty() && text.front() == '"') {
    size_t close = text.find('"', 1);
    program = text.substr(1, close == std::string::npos ? std::string::npos : close - 1);
  } else {
    program = text.substr(0, text.find_first_of(" \t"));
  }
  for (size_t i = 0; i + 3 <= program.size(); ++i) {
    if (strncasecmp(program.c_str() + i, "exe", 3) == 0) *hasExe = true;
  }
  return *hasExe ? program : std::string();
}

std::string QuoteArgument(const std::string& argument) {
  std::string out = "\"";
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote escaped.
    out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, '\\');
  out += '"';
  return out;
}

bool StartProgram(const std::string& program, const std::vector<std::string>& arguments) {
  // The program item ends at its closing quote, with no backslash rule.
  std::string line = "\"" + program + "\"";
  for (const std::string& argument : arguments) line += " " + QuoteArgument(argument);
  STARTUPINFOA startup;
  std::memset(&startup, 0, sizeof(startup));
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info;
  std::memset(&info, 0, sizeof(info));
  if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
    return false;
  }
  // Closing the handles does not end the program; it runs on and is not waited for.
  CloseHandle(info.hProcess);
  CloseHandle(info.hThread);
  return true;
}

namespace {

// Each value of `key` in one argument (up to the next "&") as asterisks.
void MaskValues(std::string& argument, const std::string& key) {
  // The search moves on past each match, so repeated keys are masked too: token=abc&x=1 becomes
  // token=******&x=1.
  for (size_t at = argument.find(key); at != std::string::npos; at = argument.find(key, at + 1)) {
    const size_t from = at + key.size();
    const size_t end = argument.find('&', from);
    argument.replace(from, end == std::string::npos ? std::string::npos : end - from, "******");
  }
}

}  // namespace

std::string ArgumentsForLog(const std::vector<std::string>& arguments) {
  std::string out;
  // Taken by value, so masking leaves the caller's arguments intact.
  for (std::string argument : arguments) {
    MaskValues(argument, "pswd=");
    MaskValues(argument, "token=");
    out += (out.empty() ? "\"" : " \"") + argument + "\"";
  }
  return out;
}
