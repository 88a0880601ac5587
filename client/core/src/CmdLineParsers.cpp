// The parsers of the tags "KETMO2.0" (also "KETMO1.4EX"), "RAVUN1.0" and
// "KETMO1.X".
#include "LaunchKeyTable.h"
#include "LaunchLog.h"
#include "core/CmdLineParseMgr.h"
#include "core/LaunchPlatformData.h"

namespace {

// Request-type words of these tags; a word they do not know leaves the type.
void ApplyRequestWord(const std::string& value, bool gridTrackWords, LAUNCH_REQUEST_INFO& request) {
  const std::string word = ToLowerAscii(value);
  if (word == "playback") {
    request.requestType = LAUNCH_REQ_PLAYBACK;
  } else if (word == "playreal") {
    request.requestType = LAUNCH_REQ_PLAYREAL;
  } else if (gridTrackWords && word == "playbackgridtrack9") {
    request.requestType = LAUNCH_REQ_PLAYBACK_GRIDTRACK;
    request.windowCount = 9;
  } else if (gridTrackWords && word == "playrealgridtrack9") {
    request.requestType = LAUNCH_REQ_PLAYREAL_GRIDTRACK;
    request.windowCount = 9;
  }
}

}  // namespace

int CCmdLineParseMgr::ParseCommandLineKETMO2_0(const std::string& body, LAUNCH_REQUEST_INFO* request) {
  LAUNCH_LOG(MIRREL_TRACE, "CCmdLineParseMgr::ParseCommandLineKETMO2_0", "ParseCommandLineKETMO2_0 start");
  LAUNCH_REQUEST_INFO& req = *request;
  req.windowCount = -1;
  LAUNCH_CAMERA_INFO work;
  TASK_BEGIN_INFO& camera = work.camera;
  std::string cameraList;
  CLaunchPlatformLock lock;
  LAUNCH_PLATFORM_DATA& pd = lock.Data();
  const LaunchKeyTable table = {
      {"reqtype",
       [&](const std::string& v) {
         const std::string word = ToLowerAscii(v);
         ApplyRequestWord(v, false, req);
         if (word == "playback" || word == "playreal") work.requestType = req.requestType;
         return true;
       }},
      {"clear", SetNumber(req.clear)},
      {"wndcount", SetNumber(req.windowCount)},
      {"jexloip", RequireAddress(camera.platformAddress, "ParseCommandLineKETMO2_0", "jexloip")},
      {"jexloport", RequirePort(camera.platformPort, "ParseCommandLineKETMO2_0", "jexloport")},
      {"fennowip", SetText(pd.storageAddress)},
      {"fennowport", SetNumber(pd.storagePort)},
      {"fennowuser", SetText(pd.storageUser)},
      {"fennowpwd", SetText(pd.storagePassword)},
      {"wsip", SetText(pd.wsAddress)},
      {"wsport", SetNumber(pd.wsPort)},
      {"archivecode", SetText(pd.archiveCode)},
      {"user", SetText(pd.platformUser)},
      {"platformdata", SetText(pd.platformData)},
      {"camlist", SetText(cameraList)},
      {"ivaip", SetText(pd.analysisToolAddress)},
      {"ivaport", SetNumber(pd.analysisToolPort)},
  };
  if (ApplyLaunchItems(body, table) == 0) return 0;
  const CameraEntrySyntax syntax =
      req.requestType == LAUNCH_REQ_PLAYBACK ? CameraEntrySyntax::PlaybackRange : CameraEntrySyntax::Whole;
  AppendCameraEntries(cameraList, syntax, work, req);
  return 1;
}

int CCmdLineParseMgr::ParseCommandLineRAVUN1_0(const std::string& body, LAUNCH_REQUEST_INFO* request) {
  LAUNCH_LOG(MIRREL_TRACE, "CCmdLineParseMgr::ParseCommandLineRAVUN1_0", "ParseCommandLineRAVUN1_0 start");
  LAUNCH_REQUEST_INFO& req = *request;
  req.windowCount = -1;
  LAUNCH_CAMERA_INFO work;
  TASK_BEGIN_INFO& camera = work.camera;
  std::string cameraList;
  CLaunchPlatformLock lock;
  LAUNCH_PLATFORM_DATA& pd = lock.Data();
  const LaunchKeyTable table = {
      {"reqtype",
       [&](const std::string& v) {
         ApplyRequestWord(v, true, req);
         work.requestType = req.requestType;
         return true;
       }},
      {"wndcount", SetNumber(req.windowCount)},
      {"clear", SetNumber(req.clear)},
      {"jexloip", RequireAddress(camera.platformAddress, "ParseCommandLineRAVUN1_0", "jexloip")},
      {"jexloport", RequirePort(camera.platformPort, "ParseCommandLineRAVUN1_0", "jexloport")},
      {"wsip", SetText(pd.wsAddress)},
      {"wsport", SetNumber(pd.wsPort)},
      {"platfromdata", SetText(pd.platformData)},
      {"user", SetText(pd.platformUser)},
      {"camlist",
       [&](const std::string& v) {
         LAUNCH_LOG(MIRREL_INFO, "CCmdLineParseMgr::ParseCommandLineRAVUN1_0", "ParseCommandLineRAVUN1_0 camlist %s", v.c_str());
         cameraList = v;
         return true;
       }},
  };
  if (ApplyLaunchItems(body, table) == 0) return 0;
  AppendCameraEntries(cameraList, CameraEntrySyntax::Whole, work, req);
  return 1;
}

int CCmdLineParseMgr::ParseCommandLineKETMO1_X(const std::string& body, LAUNCH_REQUEST_INFO* request) {
  LAUNCH_LOG(MIRREL_TRACE, "CCmdLineParseMgr::ParseCommandLineKETMO1_X", "ParseCommandLineKETMO1_X start");
  LAUNCH_REQUEST_INFO& req = *request;
  req.windowCount = -1;
  LAUNCH_CAMERA_INFO work;
  TASK_BEGIN_INFO& camera = work.camera;
  // The cascade gateway names complete cameras: no platform query follows.
  camera.valid = 1;
  std::string cameraList;
  const LaunchKeyTable table = {
      {"reqtype",
       [&](const std::string& v) {
         ApplyRequestWord(v, false, req);
         work.requestType = req.requestType;
         return true;
       }},
      {"wembarip", RequireAddress(camera.platformAddress, "ParseCommandLineKETMO1_X", "wembarip")},
      {"wembarport", RequirePort(camera.platformPort, "ParseCommandLineKETMO1_X", "wembarport")},
      {"camname",
       [&](const std::string& v) {
         codepage::CopyField(camera.cameraName, 128, v.c_str());
         return true;
       }},
      {"decodertag", SetText(camera.decoderTag)},
      {"camindexcode", SetText(cameraList)},
  };
  if (ApplyLaunchItems(body, table) == 0) return 0;
  AppendCameraEntries(cameraList, CameraEntrySyntax::Whole, work, req);
  return 1;
}
