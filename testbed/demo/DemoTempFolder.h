// A private scratch folder (0700) that lives as long as the object: what
// must not stay behind (the launch key, the stand-in servers' files) goes
// here rather than into the output folder.
#pragma once

#include <filesystem>

class DemoTempFolder {
 public:
  DemoTempFolder();  // throws DemoFailure
  ~DemoTempFolder();
  DemoTempFolder(const DemoTempFolder&) = delete;
  DemoTempFolder& operator=(const DemoTempFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};
