// The client's single-sign-on login: a ticket by user name and password
// through the login form, a ticket turned into a user id and granting
// cookie, the user's record, and whether a ticket is the one logged in.
//
// The play-task thread logs in while the user-interface thread and the
// operation log read the accessors, so the state is kept under a lock and
// handed out as copies; no lock is held across a service call. Tickets,
// cookies and passwords never reach a log line.
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "core/TaskBeginInfo.h"
#include "trossel/trossel.h"

class CUserLoginMgr {
 public:
  static CUserLoginMgr* GetInstance();
  static void ReleaseInstance();

  // The granting ticket of a web-form login; "" when it failed.
  std::string Fun_LoginByPwd(const std::string& user, const std::string& password, bool newMode, bool gatewayFlag);
  // 0 logged in; -1 or the single-sign-on service's error code otherwise.
  int Fun_LoginByToken(const std::string& ticket, const TASK_BEGIN_INFO& camera);
  // 1 when the ticket is the one logged in (always outside "DOLVEX1.0").
  int IsLogin(const std::string& ticket) const;
  // 1 with the user's record read, 0 on failure.
  int GetUserInfo(const TASK_BEGIN_INFO& camera);
  void ClearTickets();

  std::string GetUserId() const;
  std::string GetTgc() const;
  std::string GetUserName() const;
  std::string GetUserPwd() const;
  std::string GetUserCode() const;
  std::string GetUserOrgCode() const;

  // The single-sign-on server as "address:port" ("" when the platform has
  // none) and whether it speaks HTTPS.
  static std::string GetCasServer(bool& https);

 private:
  CUserLoginMgr() = default;

  mutable std::mutex m_lock;
  std::map<std::string, std::string> m_mapTickets;  // ticket -> user id
  std::string m_strLastTicket;
  std::string m_strUserId;
  std::string m_strTgc;
  USER_INFO m_userInfo{};
};
