/*
 * Logs users in at the CAS server and keeps the session of the current one. Fun_LoginByPwd trades
 * a name and password for a ticket; Fun_LoginByToken trades that ticket for a service ticket,
 * checks it, stores the user id and then has GetUserInfo load the user's details from the camera's
 * platform. m_lock guards the session fields and is released during network calls. IsLogin and the
 * getters read what the last login stored.
 */
#include "core/UserLoginMgr.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "LaunchLog.h"
#include "codepage/codepage.h"
#include "core/JEXLOMgr.h"
#include "core/LaunchPlatformData.h"
#include "core/LocalAddress.h"
#include "pellwick/pellwick.h"

namespace {

std::mutex g_instanceMutex;
CUserLoginMgr* g_instance = nullptr;

constexpr int kTicketLen = 256;

// Reads at most the field's width, so a text that fills its field without a terminating zero is
// not overrun.
std::string Field(const char* text, size_t width) { return std::string(text, strnlen(text, width)); }

std::string UserServiceUrl(const TASK_BEGIN_INFO& camera, const char* path) {
  char url[512];
  std::snprintf(url, sizeof url, "%s://%s:%d/brovisk-web/services/%s", camera.httpsFlag != 0 ? "https" : "http",
                camera.platformAddress, camera.platformPort, path);
  return url;
}

std::string LocalAddressFor(const char* peer) {
  char address[32] = {};
  GetParityInform_IP(address, peer);
  return address;
}

std::string LocalMacList() {
  char macs[256] = {};
  GetLocalMacList(macs);
  return macs;
}

}  // namespace

CUserLoginMgr* CUserLoginMgr::GetInstance() {
  std::lock_guard<std::mutex> lock(g_instanceMutex);
  if (g_instance == nullptr) g_instance = new CUserLoginMgr();
  return g_instance;
}

void CUserLoginMgr::ReleaseInstance() {
  std::lock_guard<std::mutex> lock(g_instanceMutex);
  // Deletes the session along with the object, so pointers from GetInstance must not be used
  // afterwards.
  delete g_instance;
  g_instance = nullptr;
}

std::string CUserLoginMgr::GetCasServer(bool& https) {
  https = false;
  app_server_s cas{};
  CJEXLOMgr* jexlo = CJEXLOMgr::GetInstance();
  // An empty result means that no application list is loaded or that it has no "cas" entry.
  if (jexlo->GetAppCount() == 0 || jexlo->GetAppServerByType("cas", &cas) == 0) return {};
  char server[160];
  // The field holds the port as text: "443" selects https on that port, while an empty text or "0"
  // counts as 0 and falls back to the http port.
  if (std::atoi(cas.https) >= 1) {
    https = true;
    std::snprintf(server, sizeof server, "%s:%s", cas.ip, cas.https);
  } else {
    std::snprintf(server, sizeof server, "%s:%s", cas.ip, cas.httpPort);
  }
  return server;
}

std::string CUserLoginMgr::Fun_LoginByPwd(const std::string& user, const std::string& password, bool newMode,
                                          bool gatewayFlag) {
  bool https = false;
  const std::string server = GetCasServer(https);
  // A camera that brings no credentials is not played on someone else's
  // session: nothing to log in with is a failed login.
  if (user.empty() && password.empty()) {
    LAUNCH_LOG(MIRREL_ERROR, "CUserLoginMgr::Fun_LoginByPwd", "no user name and password to log in with");
    return {};
  }
  // Drops the port, so "host:8443" becomes "host"; without a colon the whole text stays.
  const std::string host = server.substr(0, server.find(':'));
  const std::string address = LocalAddressFor(host.c_str());
  const std::string macs = LocalMacList();
  // Zeroed first, so the result is an empty ticket if the call writes nothing.
  char ticket[kTicketLen] = {};
  CAS_LoginByPwd(server.c_str(), https, user.c_str(), password.c_str(), address.c_str(), macs.c_str(), ticket,
                 kTicketLen, newMode, gatewayFlag);
  return ticket;
}

// Returns 0 on success, -1 when the ticket, the server or the user details are lacking, and
// otherwise the code of the CAS call that failed.
int CUserLoginMgr::Fun_LoginByToken(const std::string& ticket, const TASK_BEGIN_INFO& camera) {
  const char* where = "CUserLoginMgr::Fun_LoginByToken";
  if (ticket.empty()) return -1;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // The ticket of the last login with a known user needs no new round trip to the server.
    if (ticket == m_strLastTicket && !m_strUserId.empty()) return 0;
    // Cleared before the attempt, so after a failed check the same ticket does not pass the test
    // above and goes to the server again.
    m_strUserId.clear();
    m_strLastTicket = ticket;
  }
  bool https = false;
  const std::string server = GetCasServer(https);
  if (server.empty()) return -1;
  const std::string url = (https ? "https://" : "http://") + server + "/cas/services/remoteSsoService/";

  LAUNCH_LOG(MIRREL_INFO, where, "CAS_ApplyST , %s,%s!", MaskSecret(ticket.c_str()), url.c_str());
  char st[kTicketLen] = {};
  int rc = CAS_ApplyST(url.c_str(), ticket.c_str(), st, kTicketLen);
  if (rc != 0) {
    LAUNCH_LOG(MIRREL_INFO, where, "cas_apply_token fail, %d", rc);
    return rc;
  }
  LAUNCH_LOG(MIRREL_INFO, where, "cas_apply_token sucess, %s", MaskSecret(st));
  char userId[kTicketLen] = {};
  char tgc[kTicketLen] = {};
  // Verification is tried first; if it fails, a login with a new service ticket follows, and both
  // ways fill userId and tgc.
  rc = CAS_VerifyToken(url.c_str(), st, userId, tgc, kTicketLen);
  if (rc != 0) {
    LAUNCH_LOG(MIRREL_INFO, where, "VerifyToken Fail, try Login");
    // A service ticket is good for one check only: ask for a fresh one.
    rc = CAS_ApplyST(url.c_str(), ticket.c_str(), st, kTicketLen);
    if (rc != 0) {
      LAUNCH_LOG(MIRREL_INFO, where, "cas_apply_token fail, %d", rc);
      return rc;
    }
    rc = CAS_LoginByST(url.c_str(), st, userId, tgc, kTicketLen);
  }
  if (rc != 0) {
    LAUNCH_LOG(MIRREL_INFO, where, "cas_login_by_token fail, %d", rc);
    return rc;
  }
  LAUNCH_LOG(MIRREL_INFO, where, "cas_login_by_token sucess");
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // Must be stored before GetUserInfo runs, which takes the user id and the tgc from these
    // fields. The block ends before that call because GetUserInfo takes m_lock again.
    m_strUserId = userId;
    m_strTgc = tgc;
    m_mapTickets[ticket] = userId;
  }
  const int result = GetUserInfo(camera) == 1 ? 0 : -1;
  LAUNCH_LOG(MIRREL_INFO, where, "Login Sucess tgt %s user %s", MaskSecret(ticket.c_str()), GetUserName().c_str());
  return result;
}

int CUserLoginMgr::IsLogin(const std::string& ticket) const {
  if (GetPreviousVersionTag() != "DOLVEX1.0") return 1;
  std::lock_guard<std::mutex> lock(m_lock);
  const auto it = m_mapTickets.find(ticket);
  // A ticket counts only while its user is the current one: after ticket A logs in user 1 and
  // ticket B user 2, A answers 0 although it is still in the map.
  return (it != m_mapTickets.end() && !m_strUserId.empty() && it->second == m_strUserId) ? 1 : 0;
}

int CUserLoginMgr::GetUserInfo(const TASK_BEGIN_INFO& camera) {
  const char* where = "CUserLoginMgr::GetUserInfo";
  // GetUserId takes m_lock itself, so this method must be called without it.
  const std::string userId = GetUserId();
  USER_INFO user{};
  const int rc = trossel_getbyid(UserServiceUrl(camera, "remoteUserService").c_str(), userId.c_str(), user);
  LAUNCH_LOG(MIRREL_INFO, where, "GetUserInfo %s %d", camera.platformAddress, rc);
  if (rc != 0) return 0;
  AUTOLOGIN_INFO info{};
  {
    // The lock covers just the copying; the address lookups and the web call below run without it.
    std::lock_guard<std::mutex> lock(m_lock);
    m_userInfo = user;
    codepage::CopyField(info.tgc, m_strTgc);
  }
  codepage::CopyField(info.ipAddress, LocalAddressFor(camera.platformAddress));
  codepage::CopyField(info.macAddress, LocalMacList());
  char* codes =
      trossel_getautocode(UserServiceUrl(camera, "userAuthWebService").c_str(), userId.c_str(), "app_code_all", &info);
  // The codes are not kept: a non-null answer is the test for success, and the library's own
  // function then releases it.
  if (codes == nullptr) {
    LAUNCH_LOG(MIRREL_ERROR, where, "getautocode failed [%s],[%s],[%s],[%s].", camera.platformAddress, userId.c_str(),
               info.ipAddress, info.macAddress);
    return 0;
  }
  trossel_Free(codes);
  return 1;
}

void CUserLoginMgr::ClearTickets() {
  std::lock_guard<std::mutex> lock(m_lock);
  // The user id and the last ticket stay, so a repeated Fun_LoginByToken with that ticket still
  // returns 0 without putting it back in the map.
  m_mapTickets.clear();
}

std::string CUserLoginMgr::GetUserId() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_strUserId;
}

std::string CUserLoginMgr::GetTgc() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_strTgc;
}

std::string CUserLoginMgr::GetUserName() const {
  std::lock_guard<std::mutex> lock(m_lock);
  // The getters return copies made under the lock, so a later login cannot change a text the
  // caller holds.
  return Field(m_userInfo.name, sizeof m_userInfo.name);
}

std::string CUserLoginMgr::GetUserPwd() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return Field(m_userInfo.pwd, sizeof m_userInfo.pwd);
}

std::string CUserLoginMgr::GetUserCode() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return Field(m_userInfo.code, sizeof m_userInfo.code);
}

std::string CUserLoginMgr::GetUserOrgCode() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return Field(m_userInfo.orgIndexCode, sizeof m_userInfo.orgIndexCode);
}
