// The platform connection's calls to the platform's web services: the
// application system (domain code, application servers, stream services),
// the resource service (cameras, devices, walls) and the wall servers'
// resource lists. It keeps the platform address it was given; the calls
// themselves keep nothing.
#pragma once

#include <list>
#include <map>
#include <mutex>
#include <string>

#include "core/TaskBeginInfo.h"
#include "core/TvwallResInfo.h"
#include "kelvarn/kelvarn.h"

class CWebServiceJexloMgr {
 public:
  // Keeps a non-empty address with a positive port and builds the
  // application-system address from them.
  void Fun_SetJexloInfo(const std::string& address, int port, int https);
  // 1 with the platform's domain code, 0 when the service gives none.
  int Fun_GetAppDomainCode(std::string& domainCode);
  // 1 with the domain's application servers by code (a later server with
  // the same code replaces the earlier), 0 on failure.
  int Fun_GetAllAppInfo(const std::string& domainCode, std::map<std::string, app_server_s>& servers);
  // The kelvarn call: its result, out written as the service answers.
  int FindStreamAppService(const std::string& indexCode, const std::string& domainCode, app_server_s* out);
  // 1 with the camera's record completed from the platform, 0 on failure.
  int Fun_GetCameraInfo(TASK_BEGIN_INFO& camera);
  // The privilege codes the user holds on a device; "" when there are none.
  std::string GetDevicePricodes(const TASK_BEGIN_INFO& camera, const std::string& deviceIdx);
  // 1 with the platform's walls, each with its wall server's proxy, 0 on failure.
  int Fun_GetTvWallInfo(const std::string& domainCode, std::list<TVWALL_RES_INFO>& walls);

  std::string GetAppSystemUrl() const;

 private:
  void ReadWallProxy(const std::string& domainCode, TVWALL_RES_INFO& wall);

  mutable std::mutex m_lock;
  std::string m_strJexloAddr;
  int m_nPort = 0;
  int m_nHttps = 0;
  std::string m_strAppSystemUrl;
};
