// The error texts of the two gateway client libraries, read once from the
// host's "ErrorStrXml" folder.
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "singleton.h"

class CErrorCodeToString : public singleton<CErrorCodeToString> {
 public:
  // Both tables from the files of the host executable's folder.
  void Load();
  // Both tables from the files of `folder` (ending in a separator).
  void LoadFrom(const std::string& folder);
  // The text in the ANSI code page: module "PARGOSSClient" or "Cascade";
  // "" for any other module, an unknown code or a text that cannot be
  // converted.
  std::string GetErrorText(const std::string& module, int code);

 private:
  std::mutex m_lock;
  std::map<int, std::string> m_cascade;  // UTF-8 as read
  std::map<int, std::string> m_pargoss;
};
