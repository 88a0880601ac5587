/*
 * Cuts the path at its last slash, so /opt/x/Yelvar gives folder /opt/x and list
 * /opt/x/Yelvar.xml; the key root is fixed.
 */
#include "ToolPaths.h"

ToolPaths ToolPaths::FromProgram(const std::string& programPath) {
  ToolPaths paths;
  size_t slash = programPath.rfind('/');
  if (slash == std::string::npos) return paths;
  paths.folder = programPath.substr(0, slash);
  paths.listPath = paths.folder + "/" + "Yelvar.xml";
  paths.keyRoot = std::string("ToolsMd5") + "_" + "{1FEED0B5-D7AF-4e18-BE57-F7R10E0A9615}";
  return paths;
}
