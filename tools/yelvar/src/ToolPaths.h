// Where the registration program keeps its list and its registry entries.
#pragma once

#include <string>

struct ToolPaths {
  // From the program's own path; all three stay empty when it has no folder.
  static ToolPaths FromProgram(const std::string& programPath);

  std::string folder;
  std::string listPath;  // folder + "/Yelvar.xml"
  std::string keyRoot;   // under HKEY_CLASSES_ROOT
};
