/*
 * Unregisters the tool whose key name the registration list holds, so the name must be read before
 * the registry key can be deleted. The list itself is not changed and still names the key
 * afterwards.
 */
#include "CUninstallTool.h"

#include "RegKeyList.h"
#include "YelvarLog.h"
#include "winapi/registry.h"

bool CUninstallTool::ToolUnreg() {
  if (!GetRegKey()) {
    YELVAR_LOG(MIRREL_ERROR, "CUninstallTool::ToolUnreg", "GetRegKey failed");
    return false;
  }
  if (!DelRegInfo()) {
    YELVAR_LOG(MIRREL_ERROR, "CUninstallTool::ToolUnreg", "DelRegInfo failed");
    return false;
  }
  return true;
}

bool CUninstallTool::GetRegKey() {
  RegKeyList list(paths_.listPath);
  if (!list.Load(keyName_)) {
    YELVAR_LOG(MIRREL_ERROR, "CUninstallTool::GetRegKey", "xmlAnaly.Load failed, xml is %s",
               paths_.listPath.c_str());
    return false;
  }
  // An empty name must stop here, or the path built next would name no tool's key.
  return !keyName_.empty();
}

bool CUninstallTool::DelRegInfo() {
  const char* fn = "CUninstallTool::DelRegInfo";
  const std::string key = paths_.keyRoot + "\\" + keyName_;
  HKEY handle = 0;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_WRITE, &handle) != ERROR_SUCCESS) {
    YELVAR_LOG(MIRREL_ERROR, fn, "RegOpenKeyEx failed, key is %s", key.c_str());
    return false;
  }
  // The key was opened only to find out whether it exists, so the handle is closed before the
  // deletion.
  RegCloseKey(handle);
  // RegDeleteKeyA refuses a key that has subkeys, which ends here as a failure.
  if (RegDeleteKeyA(HKEY_CLASSES_ROOT, key.c_str()) != ERROR_SUCCESS) {
    YELVAR_LOG(MIRREL_ERROR, fn, "RegDeleteKey failed, key is %s", key.c_str());
    return false;
  }
  return true;
}
