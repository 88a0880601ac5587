// Yelvar: records the MD5 digest of an installed tool in the registry, or
// removes that record again. It prints nothing; outcomes go to the log, and
// the exit code is 0 on success and 1 on any failure.
#include <filesystem>
#include <string>

#include "CInstallTool.h"
#include "CUninstallTool.h"
#include "ToolPaths.h"
#include "YelvarLog.h"

namespace {

// The command text as one line: the arguments joined by single blanks, as
// the shell left them (quotes it removed are gone, quotes passed on stay).
std::string CommandText(int argc, char** argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += argv[i];
  }
  return text;
}

bool Install(const ToolPaths& paths, const std::string& text) {
  size_t at = text.find("install") + 8;
  std::string path = at <= text.size() ? text.substr(at) : "";
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    YELVAR_LOG(MIRREL_ERROR, "main", "file %s not exist", path.c_str());
    return false;
  }
  CInstallTool tool(paths);
  if (tool.Yelvar(path)) {
    YELVAR_LOG(MIRREL_INFO, "main", "cInstallTool.Yelvar succeed, exe full path is %s", path.c_str());
    return true;
  }
  YELVAR_LOG(MIRREL_ERROR, "main", "cInstallTool.Yelvar failed, exe full path is %s", path.c_str());
  return false;
}

bool Uninstall(const ToolPaths& paths) {
  CUninstallTool tool(paths);
  if (tool.ToolUnreg()) {
    YELVAR_LOG(MIRREL_INFO, "main", "cUninstallTool.ToolUnreg succeed");
    return true;
  }
  YELVAR_LOG(MIRREL_ERROR, "main", "cUninstallTool.ToolUnreg failed");
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  mirrel_open("log4cxx.property", 0);
  YELVAR_LOG(MIRREL_INFO, "main", "Yelvar Version:2016-03-21 9:33");
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) {
    YELVAR_LOG(MIRREL_ERROR, "main", "get exe itself  failed");
  } else {
    YELVAR_LOG(MIRREL_ERROR, "main", "get exe itself  succeed");
  }
  const ToolPaths paths = ToolPaths::FromProgram(self.string());
  const std::string text = CommandText(argc, argv);
  YELVAR_LOG(MIRREL_INFO, "main", "command line:%s", text.c_str());
  bool done = false;
  if (text.find("install") == std::string::npos) {
    YELVAR_LOG(MIRREL_ERROR, "main", "command line is invalid, command line:%s", text.c_str());
  } else if (text.find("uninstall") != std::string::npos) {
    done = Uninstall(paths);
  } else {
    done = Install(paths, text);
  }
  mirrel_close();
  return done ? 0 : 1;
}
