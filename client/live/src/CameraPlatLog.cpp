#include "live/CameraPlatLog.h"

#include <cstring>

#include "codepage/codepage.h"
#include "core/LaunchPlatformData.h"
#include "core/PlatLogMgr.h"

namespace {

template <size_t N>
std::string Text(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

}  // namespace

void PostCameraPlatLog(const TASK_BEGIN_INFO& camera, const char* utf8Act, const std::string& utf8Content,
                       const char* business, int result) {
  const LAUNCH_PLATFORM_DATA launch = GetLaunchPlatformData();
  PLAT_LOG_INFO log;
  log.strIndexCode = Text(camera.indexCode);
  log.strWsIp = Text(launch.wsAddress);
  log.nWsPort = launch.wsPort;
  log.strUser = Text(launch.platformUser);
  log.strOperatorObjectType = codepage::Utf8ToGbk("监控点");
  log.strContent = codepage::Utf8ToGbk(utf8Content);
  log.strBusiness = business;
  log.strAct = codepage::Utf8ToGbk(utf8Act);
  log.bObjectGiven = false;
  log.nOperateResult = result;
  CPlatLogMgr::GetInstance()->PostPlatLog(log);
}
