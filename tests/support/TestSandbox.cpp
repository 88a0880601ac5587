/*
 * Makes private folders and names them in environment variables, which programs started later with
 * this environment inherit. The variables belong to the whole process, so a later call replaces
 * what an earlier one set.
 */
#include "TestSandbox.h"

#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace fs = std::filesystem;

fs::path MakePrivateFolder(const fs::path& folder) {
  fs::create_directories(folder);
  // Replacing the mode shuts out group and others whatever the umask left; it applies to the last
  // folder only.
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
  return folder;
}

TempFolder::TempFolder(const std::string& prefix) : maker_(getpid()) {
  std::string pattern = "/tmp/" + prefix + "-XXXXXX";
  // mkdtemp writes the name it chose over the X's, so it needs a writable, zero-ended copy; on
  // failure path_ stays empty.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) != nullptr) path_ = name.data();
}

TempFolder::~TempFolder() {
  // A forked child that ends normally leaves the folder to its parent.
  if (path_.empty() || getpid() != maker_) return;
  // With an error code a failed removal does not throw out of the destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

const fs::path& ProcessSandbox() {
  static const TempFolder root("kavrel-test");
  static const bool made = [] {
    if (root.Path().empty()) return false;
    setenv("KAVREL_OBJECTS_DIR", MakePrivateFolder(root.Path() / "objects").c_str(), 1);
    setenv("KAVREL_WINAPI_DIR", MakePrivateFolder(root.Path() / "windows").c_str(), 1);
    return true;
  }();
  (void)made;
  return root.Path();
}

void SandboxLogs(const fs::path& folder) { setenv("MIRREL_LOG_DIR", MakePrivateFolder(folder).c_str(), 1); }

void SandboxRegistry(const fs::path& file) { setenv("KAVREL_REGISTRY", file.c_str(), 1); }

void SandboxXdgFolders(const fs::path& root) {
  setenv("XDG_STATE_HOME", MakePrivateFolder(root / "state").c_str(), 1);
  setenv("XDG_DATA_HOME", MakePrivateFolder(root / "data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", MakePrivateFolder(root / "config").c_str(), 1);
}
