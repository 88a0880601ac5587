/*
 * Keeps what is known of the JEXLO platform in one shared object: its address, domain code, app
 * servers and TV walls. SetJexloInfo stores the address, Fun_ConnJexlo then fetches the domain
 * code and with it the app servers, and the lookups by code and type answer from that stored map.
 * m_lock guards the stored values but is let go before the web service is asked, so a slow answer
 * does not hold up other callers.
 */
#include "core/JEXLOMgr.h"

#include <cstring>

#include "LaunchLog.h"
#include "codepage/codepage.h"
#include "core/LaunchPlatformData.h"
#include "core/PlayWorkerWait.h"

namespace {

std::mutex g_instanceMutex;
CJEXLOMgr* g_instance = nullptr;

constexpr int kWorkerWaitMs = 10000;

}  // namespace

CJEXLOMgr* CJEXLOMgr::GetInstance() {
  std::lock_guard<std::mutex> lock(g_instanceMutex);
  if (g_instance == nullptr) g_instance = new CJEXLOMgr();
  return g_instance;
}

// Pointers handed out by GetInstance are dead after this; a later GetInstance makes a new object.
void CJEXLOMgr::ReleaseInstance() {
  std::lock_guard<std::mutex> lock(g_instanceMutex);
  delete g_instance;
  g_instance = nullptr;
}

int CJEXLOMgr::SetJexloInfo(const std::string& address, int port, int https, int* changed) {
  std::lock_guard<std::mutex> lock(m_lock);
  if (m_strJexloAddr.empty() || m_nPort <= 0 || m_strJexloAddr != address || m_nPort != port) {
    m_strJexloAddr = address;
    m_nPort = port;
    m_nHttps = https;
    // An empty address is stored too, but then changed is left as the caller set it.
    if (!address.empty() && changed != nullptr) *changed = 1;
  } else if (changed != nullptr) {
    *changed = 0;
  }
  return 1;
}

int CJEXLOMgr::Fun_ConnJexlo() {
  const char* where = "CJEXLOMgr::Fun_ConnJexlo";
  std::string address;
  int port, https;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    address = m_strJexloAddr;
    port = m_nPort;
    https = m_nHttps;
  }
  m_webService.Fun_SetJexloInfo(address, port, https);
  std::string domainCode;
  int result = 0;
  if (m_webService.Fun_GetAppDomainCode(domainCode) == 0) {
    LAUNCH_LOG(MIRREL_ERROR, where, "Connect JEXLO(%s:%d) GetAppDomainCode Fail", address.c_str(), port);
  } else {
    {
      std::lock_guard<std::mutex> lock(m_lock);
      m_strDomainCode = domainCode;
    }
    std::map<std::string, app_server_s> servers;
    result = m_webService.Fun_GetAllAppInfo(domainCode, servers);
    if (result == 0) {
      LAUNCH_LOG(MIRREL_ERROR, where, "Connect JEXLO(%s:%d) GetAllAppInfo Fail", address.c_str(), port);
    } else {
      std::lock_guard<std::mutex> lock(m_lock);
      // New entries are merged in; servers from an earlier connect stay until ClearAppServers.
      for (const auto& [code, server] : servers) m_mapAppServers[code] = server;
    }
  }
  // GetAppCount takes m_lock itself, so this call must stay outside the locked blocks.
  LAUNCH_LOG(MIRREL_INFO, where, "Connect JEXLO(%s:%d) Ret:%d, appcount:%d", address.c_str(), port, result,
             GetAppCount());
  // The wait also takes place after a failed connect.
  WaitPlayWorkerStarted(kWorkerWaitMs);
  return result;
}

int CJEXLOMgr::GetAppCount() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return static_cast<int>(m_mapAppServers.size());
}

void CJEXLOMgr::ClearAppServers() {
  std::lock_guard<std::mutex> lock(m_lock);
  m_mapAppServers.clear();
}

int CJEXLOMgr::GetAppServerByCode(const std::string& code, app_server_s* out) const {
  std::lock_guard<std::mutex> lock(m_lock);
  const auto it = m_mapAppServers.find(code);
  if (it == m_mapAppServers.end()) return 0;
  if (out != nullptr) *out = it->second;
  return 1;
}

int CJEXLOMgr::GetAppServerByType(const std::string& type, app_server_s* out) const {
  std::lock_guard<std::mutex> lock(m_lock);
  // With several servers of one type, the first in the map's order is given.
  for (const auto& [code, server] : m_mapAppServers) {
    if (type == server.appTypeCode) {
      if (out != nullptr) *out = server;
      return 1;
    }
  }
  return 0;
}

int CJEXLOMgr::GetCameraInfo(TASK_BEGIN_INFO& camera) {
  // For this tag the camera counts as valid without a query.
  if (GetPreviousVersionTag() == "KETMO1.X") {
    camera.valid = 1;
    return camera.valid;
  }
  m_webService.Fun_GetCameraInfo(camera);
  return camera.valid;
}

int CJEXLOMgr::Fun_FindStreamAppService(const std::string& indexCode, app_server_s* out) {
  if (indexCode.empty() || out == nullptr) {
    LAUNCH_LOG(MIRREL_ERROR, "CJEXLOMgr::Fun_FindStreamAppService", "strIndexCode is wrong...");
    return 0;
  }
  // Filled in before the call, because out->domainCode is also passed as its input.
  codepage::CopyField(out->domainCode, GetDomainCode());
  if (m_webService.FindStreamAppService(indexCode, out->domainCode, out) < 0) return 0;
  // A "vms" server gives 0 although the lookup itself did not fail.
  return std::strcmp(out->appTypeCode, "vms") == 0 ? 0 : 1;
}

std::list<TVWALL_RES_INFO> CJEXLOMgr::GetTvWallList() {
  std::string address, domainCode;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // An empty list is not reused, so the walls are asked for again on the next call.
    if (m_bTvwallRead && m_strTvwallAddr == m_strJexloAddr && !m_listTvwall.empty()) return m_listTvwall;
    address = m_strJexloAddr;
    domainCode = m_strDomainCode;
  }
  std::list<TVWALL_RES_INFO> walls;
  m_webService.Fun_GetTvWallInfo(domainCode, walls);
  std::lock_guard<std::mutex> lock(m_lock);
  m_listTvwall = walls;
  // The address read before the query is stored, so a list fetched while the address changed is
  // not taken for the new one's.
  m_strTvwallAddr = address;
  m_bTvwallRead = true;
  return walls;
}

std::string CJEXLOMgr::GetDomainCode() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_strDomainCode;
}
