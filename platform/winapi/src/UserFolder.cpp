/*
 * Finds a private per-user folder by trying candidates in order, creating each as it is tried and
 * stopping at the first that passes UsableFolder.
 */
#include "UserFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace winapi {

bool UsableFolder(const std::string& folder) {
  // The result is ignored because the folder may already exist; the checks below decide. lstat
  // does not follow a symbolic link, so a link fails the directory test.
  mkdir(folder.c_str(), 0700);
  struct stat st {};
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
  // Writable by others: they may have planted entries already.
  if ((st.st_mode & 022) != 0) return false;
  // For example, 0755 passes the write test and is narrowed here, while 0775 was already refused.
  if ((st.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0) return false;
  return true;
}

namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

std::string UserFolder(const char* variable, const char* leaf, const std::vector<std::string>& sharedBases) {
  std::string configured = Variable(variable);
  if (!configured.empty()) return UsableFolder(configured) ? configured : std::string();
  std::vector<std::string> candidates;
  if (std::string runtime = Variable("XDG_RUNTIME_DIR"); !runtime.empty()) candidates.push_back(runtime + "/" + leaf);
  for (const std::string& base : sharedBases) candidates.push_back(base + "/" + leaf + "-" + std::to_string(geteuid()));
  if (std::string home = Variable("HOME"); !home.empty()) {
    // mkdir creates one level only, so the parent must come first.
    mkdir((home + "/.kavrel").c_str(), 0700);
    candidates.push_back(home + "/.kavrel/" + leaf);
  }
  for (const std::string& folder : candidates) {
    if (UsableFolder(folder)) return folder;
  }
  return {};
}

}  // namespace winapi
