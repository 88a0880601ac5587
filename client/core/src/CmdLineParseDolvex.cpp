// The parser of the tag "DOLVEX1.0".
#include "LaunchLog.h"
#include "LaunchParseContext.h"
#include "core/CmdLineParseMgr.h"
#include "core/LaunchSecret.h"

namespace {

const char kWhere[] = "CCmdLineParseMgr::ParseCommandLineDOLVEX1_0";

}  // namespace

int CCmdLineParseMgr::ParseCommandLineDOLVEX1_0(const std::string& body, LAUNCH_REQUEST_INFO* request) {
  // The request is dereferenced without a check, so it must not be null; ParseProtocol has made
  // sure of that before it calls.
  CLaunchParseContext parse(*request, "ParseCommandLineDOLVEX1_0");
  LAUNCH_REQUEST_INFO& req = *request;
  LAUNCH_PLATFORM_DATA& pd = parse.Platform();
  TASK_BEGIN_INFO& camera = parse.camera;
  // The handlers hold references to the request, the platform data and the context, so the table
  // must not outlive this call.
  const LaunchKeyTable table = {
      {"reqtype",
       [&](const std::string& v) {
         parse.ApplyRequestWord(v, RequestWords::GridTrackOrAlternation);
         // Copied after ApplyRequestWord has run, so that it takes the request type as it stands
         // once the word is handled.
         parse.work.requestType = req.requestType;
         return true;
       }},
      {"easymode", SetFlagOfOne(req.easyMode)},
      {"clear", SetNumber(req.clear)},
      {"wndcount", SetNumber(req.windowCount)},
      {"wndselect", SetNumber(req.windowSelect)},
      {"interval", SetNumber(req.interval)},
      {"auto", ClearOnZero(req.autoFlag)},
      {"jexloip", RequireAddress(camera.platformAddress, "ParseCommandLineDOLVEX1_0", "jexloip")},
      {"jexloport", RequirePort(camera.platformPort, "ParseCommandLineDOLVEX1_0", "jexloport")},
      {"httpsflag", SetFlagOfOne(camera.httpsFlag)},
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
         // Decrypted before it is stored, so the camera field holds the plain password and must be
         // kept out of logs.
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
         // The list is kept as text for now. Its cameras are appended once the whole body has been
         // read, so keys that stand behind camlist have been handled by then.
         parse.cameraList = v;
         return true;
       }},
      {"impact", SetNumber(camera.impactFlag)},
      {"gridtrack", SetNumber(camera.gridTrackFlag)},
      {"apptype", SetText(pd.appType)},
      {"platformdata", SetText(pd.platformData)},
  };
  // On failure no camera is appended, but values that handlers have already written stay in place.
  if (parse.ReadItems(body, table) == 0) return 0;
  parse.AppendCameras(CameraEntrySyntax::Full);
  return 1;
}
