#include "live/CameraOperationLog.h"

#include <cstring>

#include "codepage/codepage.h"
#include "core/LaunchPlatformData.h"
#include "core/PlatLogMgr.h"

namespace {

std::string Text(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

}  // namespace

void PostCameraOperationLog(const TASK_BEGIN_INFO& camera, const char* utf8Act, const std::string& utf8Content,
                            const char* privilegeCode) {
  const LAUNCH_PLATFORM_DATA launch = GetLaunchPlatformData();
  PLAT_LOG_INFO log;
  log.strIndexCode = Text(camera.indexCode, sizeof camera.indexCode);
  log.strWsIp = Text(launch.wsAddress, sizeof launch.wsAddress);
  log.nWsPort = launch.wsPort;
  log.strUser = Text(launch.platformUser, sizeof launch.platformUser);
  log.strOperatorObjectType = codepage::Utf8ToGbk("监控点");
  log.strContent = codepage::Utf8ToGbk(utf8Content.c_str());
  log.strBusiness = privilegeCode;
  log.strAct = codepage::Utf8ToGbk(utf8Act);
  log.bObjectGiven = false;
  log.nOperateResult = 0;
  CPlatLogMgr::GetInstance()->PostPlatLog(log);
}
