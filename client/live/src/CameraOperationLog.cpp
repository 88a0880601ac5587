/*
 * Builds a platform log record from a camera and the launch data, then posts it through
 * CPlatLogMgr. Both public overloads end in Post: one takes UTF-8 texts, converts them to GBK and
 * logs the camera as the object, while the other expects GBK texts and passes on the caller's
 * object kind and values.
 */
#include "live/CameraOperationLog.h"

#include <cstring>

#include "codepage/codepage.h"
#include "core/LaunchPlatformData.h"
#include "core/PlatLogMgr.h"

namespace {

// Stops at the terminator or at the field's width, so a field filled to its last byte is still
// read within bounds.
std::string Text(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

// `given`: the object kind and values are the record's; otherwise the
// object is the camera itself.
void Post(const TASK_BEGIN_INFO& camera, const std::string& gbkObjectKind, const std::string& gbkAct,
          const std::string& gbkContent, bool given, const std::string& gbkValues, const char* privilegeCode) {
  const LAUNCH_PLATFORM_DATA launch = GetLaunchPlatformData();
  PLAT_LOG_INFO log;
  log.strIndexCode = Text(camera.indexCode, sizeof camera.indexCode);
  log.strWsIp = Text(launch.wsAddress, sizeof launch.wsAddress);
  log.nWsPort = launch.wsPort;
  log.strUser = Text(launch.platformUser, sizeof launch.platformUser);
  log.strOperatorObjectType = gbkObjectKind;
  log.strContent = gbkContent;
  log.strBusiness = privilegeCode;
  log.strAct = gbkAct;
  log.bObjectGiven = given;
  log.strOperatorObjectValues = gbkValues;
  // The result is fixed at 0 for both overloads; callers have no way to pass another.
  log.nOperateResult = 0;
  CPlatLogMgr::GetInstance()->PostPlatLog(log);
}

}  // namespace

void PostCameraOperationLog(const TASK_BEGIN_INFO& camera, const char* utf8Act, const std::string& utf8Content,
                            const char* privilegeCode) {
  Post(camera, codepage::Utf8ToGbk("监控点"), codepage::Utf8ToGbk(utf8Act), codepage::Utf8ToGbk(utf8Content.c_str()),
       false, std::string(), privilegeCode);
}

void PostCameraOperationLog(const TASK_BEGIN_INFO& camera, const std::string& gbkObjectKind,
                            const std::string& gbkAct, const std::string& gbkContent, const std::string& gbkValues,
                            const char* privilegeCode) {
  Post(camera, gbkObjectKind, gbkAct, gbkContent, true, gbkValues, privilegeCode);
}
