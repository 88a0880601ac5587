// Where the plug-in's configuration and logs live: "plug.xml" beside the
// module and the log folder "qorV3Log" beside it too. An installed module
// whose folder cannot take the log folder logs under the user's state
// folder instead ($XDG_STATE_HOME, else ~/.local/state, then "sorrelin").
#pragma once

#include <string>

struct PluginFolder {
  std::string folder;      // ends with "/"; empty when the module is not found
  std::string logFolder;   // empty when the module is not found
  std::string configFile;  // empty when the module is not found
};

PluginFolder FindPluginFolder();
// Makes the folder (and its parents); true when it exists afterwards.
bool MakeFolder(const std::string& path);
