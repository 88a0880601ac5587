// Private folders of a test process in place of the per-user ones, each
// moved by its setting: the named objects (KAVREL_OBJECTS_DIR), the window
// layer's shared windows, surfaces and clipboard (KAVREL_WINAPI_DIR), the
// logs (MIRREL_LOG_DIR), the registry file (KAVREL_REGISTRY) and the XDG
// state, data and configuration folders. Tests run side by side and never
// touch the user's own.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

// A folder only its owner can reach, made with its parents.
std::filesystem::path MakePrivateFolder(const std::filesystem::path& folder);

// The sandbox of this test process, made on first use: "objects" and
// "windows" under a fresh folder of /tmp, named to the window layer and the
// named objects, and removed when the process ends. Both keep the folders
// they first saw, so this comes before the process's first window or object.
const std::filesystem::path& ProcessSandbox();

// The logs of this process and of the programs it starts go to `folder`.
void SandboxLogs(const std::filesystem::path& folder);
// The registry is the file `file` (made when first written).
void SandboxRegistry(const std::filesystem::path& file);
// The XDG state, data and configuration folders are "state", "data" and
// "config" under `root`.
void SandboxXdgFolders(const std::filesystem::path& root);

// A fresh folder of /tmp for one test, removed with the object by the
// process that made it.
class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix = "kavrel-test");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
  pid_t maker_;
};
