/*
 * Finds the existing file behind a name written with either slash and in any letter case.
 * SkinResolvePath cuts the name into parts, and ResolveFrom walks them from a base folder while
 * MatchEntry looks up each one on disk. An empty string means "not found" at each stage.
 */
#include "SkinPath.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

bool Exists(const std::string& p) {
  struct stat st{};
  return stat(p.c_str(), &st) == 0;
}

// The entry of `folder` whose name equals `part` regardless of case.
std::string MatchEntry(const std::string& folder, const std::string& part) {
  std::string exact = folder + "/" + part;
  // An exact match saves reading the folder and wins when two names differ only in case.
  if (Exists(exact)) return exact;
  DIR* d = opendir(folder.empty() ? "/" : folder.c_str());
  if (d == nullptr) return "";
  std::string found;
  while (dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, part.c_str()) == 0) {
      found = folder + "/" + e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

std::string ResolveFrom(const std::string& base, const std::vector<std::string>& parts) {
  std::string current = base;
  for (const auto& part : parts) {
    if (part == ".") continue;
    if (part == "..") {
      // Works on the text alone. At the root `current` is empty and stays empty, so going up from
      // there remains at the root.
      current = current.substr(0, current.rfind('/'));
      continue;
    }
    current = MatchEntry(current, part);
    if (current.empty()) return "";
  }
  return current;
}

std::string ProgramFolder() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  // readlink writes no closing zero, so the length comes from its result.
  std::string p(buf, static_cast<size_t>(n));
  return p.substr(0, p.rfind('/'));
}

}  // namespace

std::string SkinResolvePath(const std::string& path) {
  std::string p = path;
  for (char& c : p) {
    if (c == '\\') c = '/';
  }
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= p.size()) {
    size_t slash = p.find('/', start);
    if (slash == std::string::npos) slash = p.size();
    // Skips empty parts, so "a//b" and "a/b/" cause no trouble.
    if (slash > start) parts.push_back(p.substr(start, slash - start));
    start = slash + 1;
  }
  if (parts.empty()) return "";
  if (p[0] == '/') return ResolveFrom("", parts);
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd) != nullptr) {
    std::string found = ResolveFrom(cwd, parts);
    if (!found.empty()) return found;
  }
  return ResolveFrom(ProgramFolder(), parts);
}

std::string SkinFolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}
