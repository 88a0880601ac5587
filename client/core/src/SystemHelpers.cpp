/*
 * Small helpers for paths, process names, times and text checks. GetProgramFolder resolves the
 * running executable and lets NormaliseProgramFolder reduce the path to its folder, and
 * TimeToString formats what TimeToSystemTime fills in. They keep no state between calls, and the
 * ones that return a string report failure with an empty one.
 */
#include "core/SystemHelpers.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "codepage/codepage.h"
#include "winapi/process.h"

namespace {

void ReplaceUntilGone(std::string& s, const std::string& from, const std::string& to) {
  // Each search starts again at the front, so "a///b" becomes "a//b" and then "a/b". The loop
  // would never end if the replacement contained the searched text.
  for (size_t p; (p = s.find(from)) != std::string::npos;) s.replace(p, from.size(), to);
}

bool IsDriveRoot(const std::string& s) {
  return s.size() == 3 && std::isalpha(static_cast<unsigned char>(s[0])) && s[1] == ':' && s[2] == '/';
}

}  // namespace

// Returns the folder with a trailing slash: "C:\App\.\bin\x.exe" becomes "C:/App/bin/". The last
// component is cut off whether it names a file or a folder, and a name without any separator gives
// an empty text.
std::string NormaliseProgramFolder(const std::string& programPath) {
  std::string prefix;
  std::string rest = programPath;
  // A "\\server\" prefix stays as it is.
  if (rest.compare(0, 2, "\\\\") == 0) {
    size_t sep = rest.find('\\', 2);
    size_t cut = sep == std::string::npos ? rest.size() : sep + 1;
    prefix = rest.substr(0, cut);
    rest = rest.substr(cut);
  }
  for (char& c : rest) {
    if (c == '\\') c = '/';
  }
  ReplaceUntilGone(rest, "//", "/");
  ReplaceUntilGone(rest, "/./", "/");
  if (rest.compare(0, 2, "./") == 0) rest.erase(0, 2);
  if (rest.size() >= 2 && rest.compare(rest.size() - 2, 2, "/.") == 0) rest.erase(rest.size() - 2);
  // A drive root keeps its slash; "D:/" cut to "D:" would have no separator left and give an empty
  // folder.
  if (rest.size() > 1 && rest.back() == '/' && !IsDriveRoot(rest)) rest.pop_back();
  size_t last = rest.rfind('/');
  if (last == std::string::npos) return prefix.empty() ? std::string() : prefix;
  return prefix + rest.substr(0, last) + "/";
}

std::string GetProgramFolder() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : NormaliseProgramFolder(exe.string());
}

std::string GetProcessImageName(DWORD processId) {
  if (processId == 0) return {};
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
  if (process == 0) return {};
  char name[MAX_PATH] = {};
  HMODULE module = 0;
  DWORD needed = 0;
  std::string image;
  // There is room for one module handle, so only the first module is asked for its name. If either
  // call fails, image stays empty and the process handle is still closed.
  if (EnumProcessModules(process, &module, sizeof module, &needed) &&
      GetModuleBaseNameA(process, module, name, sizeof name) > 0) {
    image = name;
  }
  CloseHandle(process);
  return image;
}

int TimeToSystemTime(int64_t t, SYSTEMTIME& st) {
  std::memset(&st, 0, sizeof st);
  time_t tt = static_cast<time_t>(t);
  struct tm tmv {};
  if (localtime_r(&tt, &tmv) == nullptr) return 0;
  // tm counts years from 1900 and months from 0, so 124 and 0 stand for January 2024.
  st.wYear = static_cast<WORD>(tmv.tm_year + 1900);
  st.wMonth = static_cast<WORD>(tmv.tm_mon + 1);
  st.wDayOfWeek = static_cast<WORD>(tmv.tm_wday);
  st.wDay = static_cast<WORD>(tmv.tm_mday);
  st.wHour = static_cast<WORD>(tmv.tm_hour);
  st.wMinute = static_cast<WORD>(tmv.tm_min);
  st.wSecond = static_cast<WORD>(tmv.tm_sec);
  return 1;
}

std::string TimeToString(int64_t t) {
  SYSTEMTIME st;
  if (TimeToSystemTime(t, st) == 0) return {};
  char buf[128];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", st.wYear, st.wMonth, st.wDay, st.wHour,
                st.wMinute, st.wSecond);
  return buf;
}

std::string IntToString(int value) { return std::to_string(value); }

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  // An empty search text matches at every position, so the loop would not end.
  if (from.empty()) return;
  // The search goes on behind the inserted text, so replacing "a" by "aa" in "aba" gives "aabaa"
  // and stops.
  for (size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size())) {
    text.replace(p, from.size(), to);
  }
}

const char* GetInvalidNameChars() { return "\\/:*?\"<|'%>"; }

bool HasInvalidNameChar(const char* text) {
  return text != nullptr && std::strpbrk(text, GetInvalidNameChars()) != nullptr;
}

bool IsAllDigits(const char* text) {
  // Empty text does not count as a number, and neither does one with a sign, such as "-1".
  if (text == nullptr || *text == '\0') return false;
  for (; *text != '\0'; ++text) {
    if (*text < '0' || *text > '9') return false;
  }
  return true;
}
