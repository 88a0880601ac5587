// The parser of the gateway tag "pelmora". Its gateway calls are not part
// of this build yet: the tag is recognised as the "DOLVEX1.0" generation and
// the request is refused.
#include "LaunchLog.h"
#include "core/CmdLineParseMgr.h"
#include "core/LaunchPlatformData.h"

int CCmdLineParseMgr::ParseCommandLinePelmora(const std::string& /*body*/, LAUNCH_REQUEST_INFO* request) {
  LAUNCH_LOG(MIRREL_TRACE, "CCmdLineParseMgr::ParseCommandLinePelmora", "ParseCommandLinePelmora start");
  {
    CLaunchPlatformLock lock;
    lock.Data().previousVersionTag = "DOLVEX1.0";
    lock.Data().appType = "pelmora";
  }
  request->windowCount = -1;
  LAUNCH_LOG(MIRREL_ERROR, "CCmdLineParseMgr::ParseCommandLinePelmora", "ParseCommandLinePelmora: gateway launch not available");
  return 0;
}
