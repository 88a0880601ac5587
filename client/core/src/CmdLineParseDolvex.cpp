// The parser of the tag "DOLVEX1.0".
#include "LaunchKeyTable.h"
#include "LaunchLog.h"
#include "core/CmdLineParseMgr.h"
#include "core/LaunchPlatformData.h"
#include "core/LaunchSecret.h"

namespace {

const char kWhere[] = "CCmdLineParseMgr::ParseCommandLineDOLVEX1_0";

// Every word this tag does not list for another type asks for alternation.
void ApplyRequestWord(const std::string& value, LAUNCH_REQUEST_INFO& request) {
  const std::string word = ToLowerAscii(value);
  if (word == "playback") {
    request.requestType = LAUNCH_REQ_PLAYBACK;
  } else if (word == "playreal") {
    request.requestType = LAUNCH_REQ_PLAYREAL;
  } else if (word == "playbackgridtrack9") {
    request.requestType = LAUNCH_REQ_PLAYBACK_GRIDTRACK;
    request.windowCount = 9;
  } else if (word == "playrealgridtrack9") {
    request.requestType = LAUNCH_REQ_PLAYREAL_GRIDTRACK;
    request.windowCount = 9;
  } else {
    request.requestType = LAUNCH_REQ_ALTERNATION;
  }
}

}  // namespace

int CCmdLineParseMgr::ParseCommandLineDOLVEX1_0(const std::string& body, LAUNCH_REQUEST_INFO* request) {
  LAUNCH_LOG(MIRREL_TRACE, kWhere, "ParseCommandLineDOLVEX1_0 start");
  LAUNCH_REQUEST_INFO& req = *request;
  req.windowCount = -1;
  LAUNCH_CAMERA_INFO work;
  TASK_BEGIN_INFO& camera = work.camera;
  std::string cameraList;
  CLaunchPlatformLock lock;
  LAUNCH_PLATFORM_DATA& pd = lock.Data();
  auto flagOfOne = [](const std::string& v) { return LaunchAtoi(v) == 1 ? 1 : 0; };
  const LaunchKeyTable table = {
      {"reqtype",
       [&](const std::string& v) {
         ApplyRequestWord(v, req);
         work.requestType = req.requestType;
         return true;
       }},
      {"easymode",
       [&](const std::string& v) {
         req.easyMode = static_cast<uint8_t>(flagOfOne(v));
         return true;
       }},
      {"clear", SetNumber(req.clear)},
      {"wndcount", SetNumber(req.windowCount)},
      {"wndselect", SetNumber(req.windowSelect)},
      {"interval", SetNumber(req.interval)},
      {"auto",
       [&](const std::string& v) {
         if (v == "0") req.autoFlag = 0;
         return true;
       }},
      {"jexloip", RequireAddress(camera.platformAddress, "ParseCommandLineDOLVEX1_0", "jexloip")},
      {"jexloport", RequirePort(camera.platformPort, "ParseCommandLineDOLVEX1_0", "jexloport")},
      {"httpsflag",
       [&](const std::string& v) {
         camera.httpsFlag = flagOfOne(v);
         return true;
       }},
      {"user",
       [&](const std::string& v) {
         // The platform user of this generation is the single-sign-on ticket.
         codepage::CopyField(pd.platformUser, v);
         codepage::CopyField(camera.ticket, v);
         return true;
       }},
      {"loginname", SetText(camera.loginName)},
      {"loginpwd",
       [&](const std::string& v) {
         codepage::CopyField(camera.loginPassword, DecryptLaunchSecret(v));
         return true;
       }},
      {"parentwnd",
       [&](const std::string& v) {
         SetHostWindow(v);
         return true;
       }},
      {"camlist",
       [&](const std::string& v) {
         LAUNCH_LOG(MIRREL_INFO, kWhere, "ParseCommandLineDOLVEX1_0 camlist %s", v.c_str());
         cameraList = v;
         return true;
       }},
      {"impact", SetNumber(camera.impactFlag)},
      {"gridtrack", SetNumber(camera.gridTrackFlag)},
      {"apptype", SetText(pd.appType)},
      {"platformdata", SetText(pd.platformData)},
  };
  if (ApplyLaunchItems(body, table) == 0) return 0;
  AppendCameraEntries(cameraList, CameraEntrySyntax::Full, work, req);
  return 1;
}
