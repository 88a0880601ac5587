// One operator action for the platform's operation log, filled by the pages
// and handed to CPlatLogMgr::PostPlatLog. Texts are GBK.
#pragma once

#include <string>

struct PLAT_LOG_INFO {
  std::string strIndexCode;  // the camera's key in the camera store
  std::string strWsIp;       // picks the local address that is logged
  int nWsPort = 0;           // filled by the callers, not used by the writer
  std::string strUser;       // filled by the callers, not used by the writer
  std::string strOperatorObjectType;  // used only when bObjectGiven
  std::string strContent;
  std::string strBusiness;
  std::string strAct;
  // false: the object is the camera itself ("监控点" and its name).
  bool bObjectGiven = false;
  std::string strOperatorObjectValues;  // used only when bObjectGiven
  int nOperateResult = 0;
};
