/*
 * Posts camera log records to CPlatLogMgr, joining the camera's index code with the web service
 * address, port and user from the launch data. The UTF-8 overload converts its texts and lets the
 * caller state the result; the GBK overload forwards its texts unchanged and reports result 0.
 */
#include "live/CameraPlatLog.h"

#include <cstring>

#include "codepage/codepage.h"
#include "core/LaunchPlatformData.h"
#include "core/PlatLogMgr.h"

namespace {

// N is deduced from the array itself, so the read limit matches the field, even one with no
// terminator. A plain pointer will not compile here.
template <size_t N>
std::string Text(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

}  // namespace

namespace {

// `given`: the object kind and values are the record's; otherwise the
// object is the camera itself.
void Post(const TASK_BEGIN_INFO& camera, const std::string& gbkObjectKind, const std::string& gbkAct,
          const std::string& gbkContent, bool given, const std::string& gbkValues, const char* business, int result) {
  const LAUNCH_PLATFORM_DATA launch = GetLaunchPlatformData();
  PLAT_LOG_INFO log;
  log.strIndexCode = Text(camera.indexCode);
  log.strWsIp = Text(launch.wsAddress);
  log.nWsPort = launch.wsPort;
  log.strUser = Text(launch.platformUser);
  log.strOperatorObjectType = gbkObjectKind;
  log.strContent = gbkContent;
  log.strBusiness = business;
  log.strAct = gbkAct;
  log.bObjectGiven = given;
  log.strOperatorObjectValues = gbkValues;
  log.nOperateResult = result;
  CPlatLogMgr::GetInstance()->PostPlatLog(log);
}

}  // namespace

void PostCameraPlatLog(const TASK_BEGIN_INFO& camera, const char* utf8Act, const std::string& utf8Content,
                       const char* business, int result) {
  Post(camera, codepage::Utf8ToGbk("监控点"), codepage::Utf8ToGbk(utf8Act), codepage::Utf8ToGbk(utf8Content), false,
       std::string(), business, result);
}

void PostCameraPlatLog(const TASK_BEGIN_INFO& camera, const std::string& gbkObjectKind, const std::string& gbkAct,
                       const std::string& gbkContent, const std::string& gbkValues, const char* business) {
  // These texts must already be GBK, as converting them again would garble them.
  Post(camera, gbkObjectKind, gbkAct, gbkContent, true, gbkValues, business, 0);
}
