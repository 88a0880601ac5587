// Helpers of the launch, configuration and secret tests: a temporary
// folder per test, this process's log text, a fresh set of launch values.
#pragma once

#include <filesystem>
#include <string>

namespace launchtest {

// A folder that lives as long as the object.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  // The path with a trailing "/", as the program folder is written.
  std::string Folder() const { return path_.string() + "/"; }

 private:
  std::filesystem::path path_;
};

void WriteFile(const std::filesystem::path& path, const std::string& text);
std::string ReadFile(const std::filesystem::path& path);

// Everything this test process has logged so far, as UTF-8.
std::string LogText();

// Empties the process-wide launch values.
void ResetLaunchPlatformData();

}  // namespace launchtest
