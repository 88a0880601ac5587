/*
 * Formats times and takes file paths apart or joins them for the picture code. Paths may use
 * either separator, and LocalPath turns them into the slash form just before a file is opened.
 */
#include "pictures/PictureText.h"

#include <cstdio>
#include <ctime>

std::string FormatLocalTime(int64_t seconds) {
  time_t t = static_cast<time_t>(seconds);
  struct tm local {};
  localtime_r(&t, &local);
  char text[32] = {};
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

std::string LocalTimeStamp(const char* prefix) {
  time_t now = time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  char text[96] = {};
  std::snprintf(text, sizeof text, "%s%04d%02d%02d%02d%02d%02d", prefix, local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

std::string ReduceDoubledBackslashes(std::string text) {
  // The search resumes at the same position after an erase, so a run of four backslashes shrinks
  // to one, not two.
  for (size_t at = text.find("\\\\"); at != std::string::npos; at = text.find("\\\\", at)) text.erase(at, 1);
  return text;
}

std::string LocalPath(std::string path) {
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

bool SplitFilePath(const std::string& full, std::string& folder, std::string& name) {
  // A slash is looked for only when there is no backslash. The folder keeps its final separator,
  // which JoinFilePath relies on to add none.
  size_t at = full.rfind('\\');
  if (at == std::string::npos) at = full.rfind('/');
  if (at == std::string::npos) return false;
  folder = ReduceDoubledBackslashes(full.substr(0, at + 1));
  name = full.substr(at + 1);
  return true;
}

std::string JoinFilePath(const std::string& folder, const std::string& name) {
  // A folder keeps the separator it ends with; one without gets this
  // system's.
  const bool ended = folder.empty() || folder.back() == '/' || folder.back() == '\\';
  return ReduceDoubledBackslashes(ended ? folder + name : folder + "/" + name);
}

std::string NameWithoutExtension(const std::string& name) {
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

void SnapRecordPaths(const std::string& a, const std::string& b, std::string& full, std::string& thumbnail) {
  // Two record forms are told apart by b. A bare name is joined to folder a, and the picture
  // serves as its own thumbnail; otherwise a is the full path and b the thumbnail's.
  if (!b.empty() && b.find_first_of("\\/") == std::string::npos) {
    full = a.empty() || a.back() == '/' || a.back() == '\\' ? a + b : a + "/" + b;
    thumbnail = full;
    return;
  }
  full = a;
  thumbnail = b;
}
