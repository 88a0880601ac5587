// The parser of the gateway tag "pelmora": the request names the gateway,
// the app key with its encrypted secret and a time with its secret; the
// gateway allows the launch and gives the integration platform's account.
#include "LaunchLog.h"
#include "LaunchParseContext.h"
#include "core/CmdLineParseMgr.h"
#include "core/LaunchSecret.h"
#include "core/PelmoraGateway.h"
#include "core/ReportLaunchError.h"

namespace {

// Reads the items of one launch text into the request and the platform data, then asks the gateway
// for leave and for an account before any camera is added. Inside the inner block a parse context
// holds the launch values while a table of handlers stores the items; after it, local copies feed
// the gateway calls. The camera list stays plain text until the account is known, because the
// account goes into the record that AppendCameraEntries copies for each camera.
const char kWhere[] = "CCmdLineParseMgr::ParseCommandLinePelmora";

// Case does not matter, and there is no error result: an unknown or empty word counts as
// alternation.
int32_t PelmoraRequestType(const std::string& value) {
  const std::string word = ToLowerAscii(value);
  if (word == "playback") return LAUNCH_REQ_PLAYBACK;
  if (word == "playreal") return LAUNCH_REQ_PLAYREAL;
  if (word == "ptzcontrol") return LAUNCH_REQ_PTZ;
  if (word == "snap") return LAUNCH_REQ_SNAP;
  if (word == "record") return LAUNCH_REQ_RECORD;
  if (word == "playbackctrl") return LAUNCH_REQ_PLAYBACK_CTRL;
  if (word == "stopplay") return LAUNCH_REQ_STOP_PLAY;
  return LAUNCH_REQ_ALTERNATION;  // "alternation", "playalter" and every other word
}

// The page chooses the folder a worker writes to, but a file name stays a
// name: one with a path separator or ".." is refused and left empty.
template <size_t N>
LaunchKeyHandler SetFileName(char (&field)[N], const char* key) {
  // The handler keeps a reference to the field, so it must not outlive the request it writes to. A
  // name such as "a..b" is refused as well, since ".." is looked for anywhere in it.
  return [&field, key](const std::string& value) {
    if (value.find_first_of("/\\") != std::string::npos || value.find("..") != std::string::npos) {
      LAUNCH_LOG(MIRREL_ERROR, kWhere, "==>[%s] refused: not a plain file name", key);
      field[0] = '\0';
      return true;
    }
    codepage::CopyField(field, value);
    return true;
  };
}

LaunchKeyHandler SetGatewayText(std::string& field, bool* named, const char* key) {
  return [&field, named, key](const std::string& value) {
    // The flag tells that the key was present, not that it had a value: an empty svrip is logged,
    // yet still counts as a named gateway.
    if (named != nullptr) *named = true;
    if (value.empty()) LAUNCH_LOG(MIRREL_ERROR, kWhere, "==>[%s] not find", key);
    field = value;
    return true;
  };
}

}  // namespace

int CCmdLineParseMgr::ParseCommandLinePelmora(const std::string& body, LAUNCH_REQUEST_INFO* request) {
  LAUNCH_REQUEST_INFO& req = *request;
  PELMORA_LAUNCH_PARAM gateway;
  std::string cameraList;
  LAUNCH_CAMERA_INFO work;
  bool gatewayNamed = false;
  {
    // The launch values are locked while the items are read, and released
    // before the gateway is asked.
    CLaunchParseContext parse(req, "ParseCommandLinePelmora");
    LAUNCH_PLATFORM_DATA& pd = parse.Platform();
    pd.previousVersionTag = "DOLVEX1.0";
    pd.appType = "pelmora";
    PELMORA_LAUNCH_PARAM& pm = pd.pelmora;
    // Old values are dropped, so a request without its own time items stops at the checks below
    // instead of passing with what was stored before.
    pm.time.clear();
    pm.timeSecret.clear();
    TASK_BEGIN_INFO& camera = parse.camera;
    camera.httpsFlag = 1;
    camera.impactFlag = 0;
    camera.gridTrackFlag = 0;
    const LaunchKeyTable table = {
        {"reqtype",
         [&](const std::string& v) {
           req.requestType = PelmoraRequestType(v);
           parse.work.requestType = req.requestType;
           return true;
         }},
        {"ptzcmd", SetNumber(req.ptz.command)},
        {"ptzaction", SetNumber(req.ptz.action)},
        {"preset", SetNumber(req.ptz.preset)},
        {"ptzspeed", SetNumber(req.ptz.speed)},
        {"playtype", SetNumber(req.playType)},
        {"wndselect", SetNumber(req.windowSelect)},
        {"actiontype",
         [&](const std::string& v) {
           // The flag is the reverse of the number: "0" gives 1 and "2" gives 0. Text that is no
           // number reads as 0 and so gives 1.
           req.clip.flag = LaunchAtoi(v) == 0 ? 1 : 0;
           return true;
         }},
        {"recordsavepath", SetText(req.clip.folder)},
        {"recordsavename", SetFileName(req.clip.fileName, "recordsavename")},
        {"pictype",
         [&](const std::string& v) {
           req.snapshot.pictureFormat = LaunchAtoi(v) != 0 ? 1 : 0;
           return true;
         }},
        {"picsavepath", SetText(req.snapshot.folder)},
        {"picsavename", SetFileName(req.snapshot.fileName, "picsavename")},
        {"ctrltype", SetNumber(req.playbackCtrl.controlType)},
        {"speedselect",
         [&](const std::string& v) {
           const int32_t step = LaunchAtoi(v);
           // Steps 0 to 6 are kept; 7 or -1 falls back to 3, while text without digits reads as 0
           // and stays 0.
           req.playbackCtrl.speedStep = (step >= 0 && step <= 6) ? step : 3;
           return true;
         }},
        {"easymode", SetFlagOfOne(req.easyMode)},
        {"clear", SetNumber(req.clear)},
        {"wndcount", SetNumber(req.windowCount)},
        {"interval", SetNumber(req.interval)},
        {"auto", ClearOnZero(req.autoFlag)},
        {"svrip", SetGatewayText(pm.serverAddress, &gatewayNamed, "svrip")},
        {"svrport", SetGatewayText(pm.serverPort, nullptr, "svrport")},
        {"appkey", SetText(pm.appKey)},
        {"appsecret",
         [&](const std::string& v) {
           pm.appSecret = DecryptLaunchSecret(v);
           return true;
         }},
        {"parentwnd",
         [&](const std::string& v) {
           SetHostWindow(v);
           return true;
         }},
        {"camlist",
         [&](const std::string& v) {
           LAUNCH_LOG(MIRREL_INFO, kWhere, "==> camlist %s", v.c_str());
           parse.cameraList = v;
           return true;
         }},
        {"time", SetText(pm.time)},
        {"timesecret", SetText(pm.timeSecret)},
        {"httpsflag", SetFlagOfOne(camera.httpsFlag)},
        {"platformdata", SetText(pd.platformData)},
        {"fennowtoken", SetText(pd.storageToken)},
    };
    parse.ReadItems(body, table);
    // Copies are taken before the block ends, since parse and its lock are gone when the gateway
    // is asked.
    gateway = pm;
    cameraList = parse.cameraList;
    work = parse.work;
  }

  // Without an svrip item the method ends here with 1: no gateway is asked and camlist adds no
  // camera.
  if (!gatewayNamed) {
    LAUNCH_LOG(MIRREL_ERROR, kWhere, "ParseCommandLinePelmora: ini sys command.");
    return 1;
  }
  // Both values are tested for empty first and for "0" in a second pass, so time "0" with an empty
  // timeSecret is reported as null.
  for (const char* zero : {"", "0"}) {
    if (gateway.time == zero || gateway.timeSecret == zero) {
      LAUNCH_LOG(MIRREL_ERROR, kWhere, "ParseCommandLinePelmora: time or timeSecret is null.");
      ReportLaunchError(*zero == '\0' ? "time or timeSecret is null" : "time or timeSecret is 0");
      return 0;
    }
  }
  if (GetAgreementByPelmora(gateway.time, gateway.timeSecret, gateway) == 0) {
    LAUNCH_LOG(MIRREL_ERROR, kWhere, "GetAgreementByPelmora failed, gateway %s:%s, appkey %s",
               gateway.serverAddress.c_str(), gateway.serverPort.c_str(), gateway.appKey.c_str());
    return 0;
  }
  // A PTZ request ends before the account query and adds no cameras; its values were stored by the
  // item handlers.
  if (req.requestType == LAUNCH_REQ_PTZ) return 1;

  JEXLO_LOGIN_INFO account;
  if (GetJexloInfoByPelmora(gateway, account) == 0) {
    LAUNCH_LOG(MIRREL_ERROR, kWhere, "GetJexloInfoByPelmora failed, gateway %s:%s, appkey %s",
               gateway.serverAddress.c_str(), gateway.serverPort.c_str(), gateway.appKey.c_str());
    // A failed account query does not stop the launch: the cameras are still added, with a fresh
    // default account in place of anything half filled in.
    account = JEXLO_LOGIN_INFO{};
  }
  TASK_BEGIN_INFO& camera = work.camera;
  codepage::CopyField(camera.platformAddress, account.address);
  camera.platformPort = account.port;
  codepage::CopyField(camera.loginName, account.userName);
  codepage::CopyField(camera.loginPassword, account.password);
  camera.ticket[0] = '\0';
  camera.gatewayFlag = 1;
  AppendCameraEntries(cameraList, CameraEntrySyntax::Full, work, req);
  return 1;
}
