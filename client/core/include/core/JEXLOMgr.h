// The connection to the integrated management platform named by the launch
// request: its address, domain code and application servers (looked up by
// code or type), the stream service and record of a camera, and the wall
// list.
//
// The play-task thread connects and queries cameras while the user-interface
// thread looks up servers and reads the wall list, so the server map, the
// domain code, the platform address and the wall list are kept under one
// lock and handed out as copies; no lock is held across a service call.
#pragma once

#include <list>
#include <map>
#include <mutex>
#include <string>

#include "core/TaskBeginInfo.h"
#include "core/TvwallResInfo.h"
#include "core/WebServiceJexloMgr.h"
#include "kelvarn/kelvarn.h"

class CJEXLOMgr {
 public:
  static CJEXLOMgr* GetInstance();
  static void ReleaseInstance();

  // Stores the platform when it differs from the stored one (the HTTPS flag
  // is not compared); *changed is 1 then (unless the new address is empty),
  // 0 when nothing differs. Returns 1.
  int SetJexloInfo(const std::string& address, int port, int https, int* changed);
  // 1 connected (domain code and application servers read), 0 failed.
  int Fun_ConnJexlo();
  int GetAppCount() const;
  void ClearAppServers();
  // 1 with a copy of the server of that code, 0 when unknown.
  int GetAppServerByCode(const std::string& code, app_server_s* out) const;
  // 1 with a copy of the first server, in code order, of exactly that type.
  int GetAppServerByType(const std::string& type, app_server_s* out) const;
  // The camera's valid flag after completing it from the platform.
  int GetCameraInfo(TASK_BEGIN_INFO& camera);
  // 1 when the camera's stream service is found and is not a "vms" one.
  int Fun_FindStreamAppService(const std::string& indexCode, app_server_s* out);
  // The platform's walls, read again when the platform changed or none are known.
  std::list<TVWALL_RES_INFO> GetTvWallList();

  std::string GetDomainCode() const;

 private:
  CJEXLOMgr() = default;

  mutable std::mutex m_lock;
  std::map<std::string, app_server_s> m_mapAppServers;
  CWebServiceJexloMgr m_webService;
  std::string m_strJexloAddr;
  int m_nPort = 0;
  int m_nHttps = 0;
  std::string m_strDomainCode;
  std::list<TVWALL_RES_INFO> m_listTvwall;
  std::string m_strTvwallAddr;
  bool m_bTvwallRead = false;
};
