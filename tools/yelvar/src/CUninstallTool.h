// Removes the registry key of the tool named in the registration list.
#pragma once

#include <string>

#include "ToolPaths.h"

class CUninstallTool {
 public:
  explicit CUninstallTool(const ToolPaths& paths) : paths_(paths) {}

  bool ToolUnreg();

 private:
  bool GetRegKey();
  bool DelRegInfo();

  const ToolPaths& paths_;
  std::string keyName_;
};
