/*
 * Queries the platform's web services for the domain code, application servers, cameras and TV
 * walls, and turns the answers into the client's structures. Fun_SetJexloInfo has to run first for
 * the domain, server and wall queries, because they use the address it stores under m_lock; the
 * camera queries take their address from the camera record instead. Camera, device and wall
 * searches go through FindDynRes, which adds the login's user id and cookie. Each query copies the
 * shared settings out under the lock and makes its network call after releasing it.
 */
#include "core/WebServiceJexloMgr.h"

#include <json/json.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "LaunchLog.h"
#include "core/CameraInfoAnswer.h"
#include "core/JEXLOMgr.h"
#include "core/TaskInfoMgr.h"
#include "core/UserLoginMgr.h"
#include "dremmick/dremmick.h"
#include "gemmroth/gemmroth.h"
#include "markup/Markup.h"

namespace {

// Any nonzero https value selects the https scheme. The result is cut at 511 characters, because
// snprintf never writes past the buffer.
std::string ServiceUrl(const char* host, int port, int https, const char* path) {
  char url[512];
  std::snprintf(url, sizeof url, "%s://%s:%d/brovisk-web/services/%s", https != 0 ? "https" : "http", host, port,
                path);
  return url;
}

// The pointer borrows the string's own buffer, so the string must outlive the call that receives
// it. FindDynRes keeps both values in named locals for this reason.
const char* OrNull(const std::string& s) { return s.empty() ? nullptr : s.c_str(); }

// A resource search with the login's cookie as the service's ticket and
// the login's user id; the answer text, or false when the service gave none.
bool FindDynRes(const std::string& url, const char* kind, const char* parameter, std::string& answer) {
  const std::string userId = CUserLoginMgr::GetInstance()->GetUserId();
  const std::string cookie = CUserLoginMgr::GetInstance()->GetTgc();
  char* text = ZembrikClient_FindDynRes(url.c_str(), OrNull(cookie), OrNull(userId), kind, parameter);
  if (text == nullptr) return false;
  // The text is copied before it is freed, so the caller never holds memory that belongs to the
  // client library.
  answer = text;
  ZembrikClient_FreeSearchResult(text);
  return true;
}

// A missing member reads as a JSON null and gives an empty string, as do arrays and objects.
// Numbers and booleans are converted, so 12 becomes "12".
std::string JsonText(const Json::Value& v, const char* name) {
  const Json::Value& m = v[name];
  if (m.isString()) return m.asString();
  if (m.isNumeric() || m.isBool()) return m.asString();
  return {};
}

// Accepts a number or its text form: 7 and "7" both give 7. Text without leading digits, a
// fraction such as 3.5 and a missing member give 0.
int JsonInt(const Json::Value& v, const char* name) {
  const Json::Value& m = v[name];
  if (m.isIntegral()) return m.asInt();
  if (m.isString()) return std::atoi(m.asCString());
  return 0;
}

// The "dynres" array of a wall search; false when the answer is not JSON.
bool ParseWalls(const std::string& answer, std::list<TVWALL_RES_INFO>& walls) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  std::string errors;
  // The object check comes before the lookup below because jsoncpp rejects a lookup by name on a
  // value such as a number or an array.
  if (!reader->parse(answer.data(), answer.data() + answer.size(), &root, &errors) || !root.isObject()) return false;
  const Json::Value& list = root["dynres"];
  // An object without the array counts as a valid answer with no walls, not as a failure.
  if (!list.isArray()) return true;
  for (const Json::Value& item : list) {
    if (!item.isObject()) continue;
    TVWALL_RES_INFO wall;
    wall.appCode = JsonText(item, "appCode");
    wall.name = JsonText(item, "name");
    wall.originalIndexCode = JsonText(item, "originalIndexcode");
    wall.orbeltIndexCode = JsonText(item, "orbeltIndexCode");
    wall.id = JsonInt(item, "id");
    walls.push_back(wall);
  }
  return true;
}

// A server's "https" field names its HTTPS port when it holds a positive number.
bool HasHttpsPort(const app_server_s& server) { return std::atoi(server.https) >= 1; }

}  // namespace

// An empty address or a port of 0 or less is ignored, and the earlier settings stay in force. The
// address, port, flag and URL change under one lock, so a reader never sees a mix of old and new.
void CWebServiceJexloMgr::Fun_SetJexloInfo(const std::string& address, int port, int https) {
  if (address.empty() || port <= 0) return;
  std::string url;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_strJexloAddr = address;
    m_nPort = port;
    m_nHttps = https;
    m_strAppSystemUrl = ServiceUrl(address.c_str(), port, https, "remoteAppSystemService");
    url = m_strAppSystemUrl;
  }
  LAUNCH_LOG(MIRREL_INFO, "CWebServiceJexloMgr::Fun_SetJexloInfo", "m_strAppSystemUrl is %s", url.c_str());
}

// Returns a copy, since another thread may replace the member as soon as the lock is released.
std::string CWebServiceJexloMgr::GetAppSystemUrl() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_strAppSystemUrl;
}

// Returns 1 with the code filled in, or 0 with domainCode emptied, so a stale code from an earlier
// call does not survive a failure.
int CWebServiceJexloMgr::Fun_GetAppDomainCode(std::string& domainCode) {
  const char* where = "CWebServiceJexloMgr::Fun_GetAppDomainCode";
  std::string url, address;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    url = m_strAppSystemUrl;
    address = m_strJexloAddr;
  }
  // A writable, terminated copy of the address, separate from the member that the lock protects.
  std::vector<char> query(address.begin(), address.end());
  query.push_back('\0');
  char* code = ZembrikRmoteAppClient__GetDomainCode(url.c_str(), query.data());
  int result = 1;
  if (code == nullptr) {
    LAUNCH_LOG(MIRREL_INFO, where, "ZembrikRmoteAppClient__GetDomainCode failed");
    domainCode.clear();
    result = 0;
  } else {
    domainCode = code;
    ZembrikRmoteAppClient__FreeDomainCode(code);
  }
  LAUNCH_LOG(MIRREL_INFO, where, "GetDomainCode %s %s", address.c_str(), domainCode.c_str());
  return result;
}

// Adds to the map without clearing it: entries already there stay unless the answer has the same
// application code, and of two equal codes the later one wins. A list with a count of 0 still
// returns 1.
int CWebServiceJexloMgr::Fun_GetAllAppInfo(const std::string& domainCode,
                                           std::map<std::string, app_server_s>& servers) {
  const char* where = "CWebServiceJexloMgr::Fun_GetAllAppInfo";
  app_server_s* list = nullptr;
  const int count = ZembrikRmoteAppClient__GetAllAppByDomainCode(GetAppSystemUrl().c_str(), domainCode.c_str(), &list);
  LAUNCH_LOG(MIRREL_INFO, where, "ZembrikRmoteAppClient__GetAllAppByDomainCode return count %d", count);
  if (count == -1 || list == nullptr) return 0;
  for (int i = 0; i < count; ++i) {
    const app_server_s& s = list[i];
    LAUNCH_LOG(MIRREL_INFO, where, "appserver info appcode %s, apptype %s, %s", s.appCode, s.appTypeCode, s.ip);
    servers[s.appCode] = s;
  }
  ZembrikRmoteAppClient__FreeAllApp(list);
  return 1;
}

int CWebServiceJexloMgr::FindStreamAppService(const std::string& indexCode, const std::string& domainCode,
                                              app_server_s* out) {
  return ZembrikRmoteAppClient__FindStreamAppService(GetAppSystemUrl().c_str(), indexCode.c_str(),
                                                     domainCode.c_str(), out);
}

// The camera record is both input and output: its platform address, port, HTTPS flag and index
// code must be set before the call, and the answer fills in the rest.
int CWebServiceJexloMgr::Fun_GetCameraInfo(TASK_BEGIN_INFO& camera) {
  const char* where = "CWebServiceJexloMgr::Fun_GetCameraInfo";
  const std::string url = ServiceUrl(camera.platformAddress, camera.platformPort, camera.httpsFlag, "rmpService");
  std::string answer;
  if (!FindDynRes(url, "CAMERA_INFO", camera.indexCode, answer)) {
    LAUNCH_LOG(MIRREL_ERROR, where, "ZembrikClient search camera by indexcode %s Fail, ret=NULL", camera.indexCode);
    return 0;
  }
  if (answer.empty()) {
    LAUNCH_LOG(MIRREL_ERROR, where, "ZembrikClient search camera by indexcode %s Fail, %s", camera.indexCode,
               answer.c_str());
    return 0;
  }
  CAMERA_INFO_ANSWER extra;
  const int parsed = ParseCameraInfoAnswer(answer, camera, extra);
  // This happens before the parse result is checked, so privilege codes are stored even when the
  // rest of the answer is unusable. It must also precede the append below, which adds the device's
  // codes to the camera's.
  if (extra.indexCodeSeen) CTaskInfoMgr::GetInstance()->SetPrivilege(camera.indexCode, extra.privCodes);
  if (parsed == 0) return 0;
  CTaskInfoMgr::GetInstance()->AppendPrivilege(camera.indexCode, GetDevicePricodes(camera, extra.deviceIdx));
  LAUNCH_LOG(MIRREL_TRACE, where, "Parse camerainfo OK, index:%s,appcode:%s,decodetag:%s recpos:%s,reclocation:%s,name:%s",
             camera.indexCode, camera.appCode, camera.decoderTag, camera.recordPosition, camera.recordLocation,
             camera.cameraName);
  // Set only after every step has succeeded; the failing returns above do not touch it here.
  camera.valid = 1;
  return 1;
}

// A failed or empty search gives an empty string, which the caller appends like any other result,
// so a missing device answer does not fail the camera query.
std::string CWebServiceJexloMgr::GetDevicePricodes(const TASK_BEGIN_INFO& camera, const std::string& deviceIdx) {
  const char* where = "CWebServiceJexloMgr::GetDevicePricodes";
  const std::string url = ServiceUrl(camera.platformAddress, camera.platformPort, camera.httpsFlag, "rmpService");
  std::string answer;
  if (!FindDynRes(url, "DEVICE_INFO", deviceIdx.c_str(), answer)) {
    LAUNCH_LOG(MIRREL_ERROR, where, "GetDevicePricodes by indexcode %s Fail, ret=NULL", deviceIdx.c_str());
    return {};
  }
  if (answer.empty()) {
    LAUNCH_LOG(MIRREL_ERROR, where, "GetDevicePricodes by indexcode %s Fail, %s", deviceIdx.c_str(), answer.c_str());
    return {};
  }
  return ExtractPrivCodes(answer);
}

int CWebServiceJexloMgr::Fun_GetTvWallInfo(const std::string& domainCode, std::list<TVWALL_RES_INFO>& walls) {
  const char* where = "CWebServiceJexloMgr::Fun_GetTvWallInfo";
  std::string url;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // Built inside the lock so that address, port and flag belong to the same call of
    // Fun_SetJexloInfo.
    url = ServiceUrl(m_strJexloAddr.c_str(), m_nPort, m_nHttps, "rmpService");
  }
  std::string answer;
  if (!FindDynRes(url, "TVWALL_INFO", nullptr, answer)) {
    LAUNCH_LOG(MIRREL_ERROR, where, "ZembrikClient search TVWallInfo Fail, ret=NULL");
    return 0;
  }
  LAUNCH_LOG(MIRREL_INFO, where, "%s", answer.c_str());
  // Cleared only once an answer has arrived: a failed search leaves the caller's list as it was,
  // while an answer that is not JSON leaves it empty.
  walls.clear();
  if (!ParseWalls(answer, walls)) return 0;
  // A wall whose proxy cannot be found stays in the list, and the result is still 1.
  for (TVWALL_RES_INFO& wall : walls) ReadWallProxy(domainCode, wall);
  return 1;
}

void CWebServiceJexloMgr::ReadWallProxy(const std::string& domainCode, TVWALL_RES_INFO& wall) {
  app_server_s server{};
  if (CJEXLOMgr::GetInstance()->GetAppServerByCode(wall.appCode, &server) == 0) return;
  char url[512];
  // With "8443" in the https field the URL uses https and that port; with "0" or an empty field it
  // uses http and httpPort.
  if (HasHttpsPort(server)) {
    std::snprintf(url, sizeof url, "https://%s:%s/vms/services/CuService", server.ip, server.https);
  } else {
    std::snprintf(url, sizeof url, "http://%s:%s/vms/services/CuService", server.ip, server.httpPort);
  }
  char* list = nullptr;
  if (VmsCuClient_GetResourceList(url, wall.orbeltIndexCode.c_str(), "server_20007", domainCode.c_str(), &list) !=
          0 ||
      list == nullptr) {
    return;
  }
  const std::string text = list;
  VmsCuClient_FreeBuf(list);
  LAUNCH_LOG(MIRREL_INFO, "CWebServiceJexloMgr::Fun_GetTvWallInfo", "%s", text.c_str());
  CMarkup xml;
  // Steps into the root element and takes its first row; further rows are not read. Without a row
  // the wall's proxy fields stay unchanged.
  if (!xml.SetDoc(text) || !xml.FindElem() || !xml.IntoElem() || !xml.FindElem("row")) return;
  wall.proxyAddress = xml.GetAttrib("proxyIp");
  // A missing attribute reads as empty text, which gives port 0.
  wall.proxyPort = std::atoi(xml.GetAttrib("proxyPort").c_str());
}
