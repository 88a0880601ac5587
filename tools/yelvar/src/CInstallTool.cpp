/*
 * Registers a tool in two places: its digest goes under a registry key named after the file, and
 * that key name goes into the registration list. Each step runs only if the one before succeeded,
 * and they share their results through the members. The ToolPaths object is held by reference and
 * must outlive this one.
 */
#include "CInstallTool.h"

#include "FileMd5.h"
#include "RegKeyList.h"
#include "YelvarLog.h"
#include "winapi/registry.h"

bool CInstallTool::Yelvar(const std::string& toolPath) {
  const char* fn = "CInstallTool::Yelvar";
  YELVAR_LOG(MIRREL_INFO, fn, "tool full path is %s", toolPath.c_str());
  toolPath_ = toolPath;
  // An empty digest is FileMd5's only sign of failure.
  md5_ = FileMd5(toolPath_);
  YELVAR_LOG(MIRREL_TRACE, fn, "after calc md5, md5 is %s", md5_.c_str());
  if (md5_.empty()) {
    YELVAR_LOG(MIRREL_ERROR, fn, "calc md5 failed, file path is %s", toolPath_.c_str());
    return false;
  }
  size_t slash = toolPath_.rfind('/');
  if (slash == std::string::npos) return false;
  std::string fileName = toolPath_.substr(slash + 1);
  size_t underscore = fileName.find('_');
  if (underscore == std::string::npos) return false;
  // The key name is the file name up to its first underscore: "/opt/Abc_1.2.run" gives "Abc". A
  // path without "/" or a file name without an underscore is refused.
  keyName_ = fileName.substr(0, underscore);
  YELVAR_LOG(MIRREL_TRACE, fn, "tool reg key is %s", keyName_.c_str());
  if (!WriteRegInfo()) {
    YELVAR_LOG(MIRREL_ERROR, fn, "WriteRegInfo failed");
    return false;
  }
  return true;
}

bool CInstallTool::WriteRegInfo() {
  const std::string key = paths_.keyRoot + "\\" + keyName_;
  HKEY handle = 0;
  // An existing key is reused, so registering again replaces its md5 value; otherwise the key is
  // created and then opened the same way.
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_WRITE, &handle) != ERROR_SUCCESS) {
    HKEY created = 0;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                        nullptr, &created, nullptr) != ERROR_SUCCESS)
      return false;
    RegCloseKey(created);
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_WRITE, &handle) != ERROR_SUCCESS) return false;
  }
  // The size of a REG_SZ value includes the closing zero, hence the one added.
  LSTATUS written = RegSetValueExA(handle, "md5", 0, REG_SZ, reinterpret_cast<const BYTE*>(md5_.c_str()),
                                   static_cast<DWORD>(md5_.size() + 1));
  RegCloseKey(handle);
  if (written != ERROR_SUCCESS) return false;
  if (!SaveXmlRegKey()) {
    YELVAR_LOG(MIRREL_ERROR, "CInstallTool::WriteRegInfo", "SaveXmlRegKey failed");
    return false;
  }
  return true;
}

bool CInstallTool::SaveXmlRegKey() {
  RegKeyList list(paths_.listPath);
  if (!list.Store(keyName_)) {
    // Store also returns false when saving fails, so this message does not prove that loading was
    // the problem.
    YELVAR_LOG(MIRREL_ERROR, "CInstallTool::SaveXmlRegKey", "xmlAnaly.Load failed, xml is %s",
               paths_.listPath.c_str());
    return false;
  }
  return true;
}
