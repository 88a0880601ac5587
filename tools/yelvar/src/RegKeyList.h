// The registration list "Yelvar.xml": the key name of the last registered
// tool, as the text of its element RegKey.
#pragma once

#include <string>

class RegKeyList {
 public:
  explicit RegKeyList(std::string path) : path_(std::move(path)) {}

  // False when the file cannot be loaded or saved; the file must exist.
  bool Store(const std::string& keyName) const;
  // False when the file cannot be loaded; "" when it names no key.
  bool Load(std::string& keyName) const;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};
