/*
 * Supplies the folder listing and path helpers that both picker windows build on. ListFolder reads
 * and sorts a directory, FillEntryList shows the result, and the path functions work on strings
 * with '/' as separator. Typed text should go through NormalisePath first, since the other helpers
 * do not treat a backslash as a separator.
 */
#include "FolderEntries.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "codepage/codepage.h"
#include "solvind32/Solvind32.h"

namespace {

// Tries the patterns one by one: for "*.mp4;*.avi" the name "A.AVI" fails the first and matches
// the second, as case is ignored. An empty list never enters the loop and matches nothing.
bool Matches(const std::string& name, const std::string& patterns) {
  size_t start = 0;
  while (start < patterns.size()) {
    size_t end = patterns.find(';', start);
    if (end == std::string::npos) end = patterns.size();
    std::string p = patterns.substr(start, end - start);
    // "*.*" stands for every name as on Windows; fnmatch alone would refuse a name without a dot,
    // such as "README".
    if (!p.empty() && (p == "*.*" || fnmatch(p.c_str(), name.c_str(), FNM_CASEFOLD) == 0)) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

std::vector<FolderEntry> ListFolder(const std::string& folder, const std::string& patterns) {
  std::vector<FolderEntry> folders, files;
  // A folder that cannot be opened gives an empty list, not an error.
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      // The leading dot test also drops "." and "..".
      if (name.empty() || name[0] == '.') continue;
      if (IsFolder(JoinPath(folder, name))) {
        folders.push_back({name, true});
      } else if (Matches(name, patterns)) {
        files.push_back({name, false});
      }
    }
    closedir(d);
  }
  // Compares bytes, so "Zoo" sorts before "abc".
  auto byName = [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; };
  std::sort(folders.begin(), folders.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  folders.insert(folders.end(), files.begin(), files.end());
  return folders;
}

bool IsFolder(const std::string& path) {
  struct stat st{};
  // stat follows symbolic links, so a link to a folder counts as a folder.
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string ParentFolder(const std::string& folder) {
  size_t slash = folder.rfind('/');
  // For "/a" the slash is at 0, and cutting there would leave an empty path. The input should have
  // no trailing slash: "/a/b/" would give "/a/b".
  if (slash == std::string::npos || slash == 0) return "/";
  return folder.substr(0, slash);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string NormalisePath(const std::string& path) {
  std::string p = path;
  // "a\\b\\" becomes "a/b/" and then "a/b"; the size test in the loop keeps the root "/" from
  // becoming empty.
  std::replace(p.begin(), p.end(), '\\', '/');
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

std::string CurrentFolder() {
  char buf[4096];
  return getcwd(buf, sizeof buf) ? buf : "/";
}

void FillEntryList(CSkinCtrl* list, const std::vector<FolderEntry>& entries, const char* cellName) {
  SkinList_DeleteAllItems(list);
  for (const auto& e : entries) {
    int row = SkinList_InsertItem(list, -1);
    // The brackets are for display only. Callers take the name from entries by row number, so rows
    // must be added in the order of the vector.
    std::string shown = e.folder ? "[" + e.name + "]" : e.name;
    SetCtrlText(SkinCell_GetControl(SkinList_GetCell(list, row, 0), cellName), shown.c_str(), codepage::CP_UTF8);
  }
  SkinList_Refresh(list);
}
