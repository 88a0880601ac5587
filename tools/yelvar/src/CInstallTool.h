// Registers one tool: its MD5 digest under the key root, its key name in
// the registration list.
#pragma once

#include <string>

#include "ToolPaths.h"

class CInstallTool {
 public:
  explicit CInstallTool(const ToolPaths& paths) : paths_(paths) {}

  bool Yelvar(const std::string& toolPath);

 private:
  bool WriteRegInfo();
  bool SaveXmlRegKey();

  const ToolPaths& paths_;
  std::string toolPath_;
  std::string keyName_;
  std::string md5_;
};
