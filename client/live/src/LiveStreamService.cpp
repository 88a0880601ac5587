/*
 * Finds which server streams a camera and translates its record into an address, port and platform
 * kind. FindStreamService looks the server up, and StreamServiceOf interprets the type code;
 * failures are logged and returned as a GBK status text.
 */
#include "live/LiveStreamService.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "codepage/codepage.h"
#include "core/JEXLOMgr.h"
#include "core/TaskBeginInfo.h"
#include "mirrel/mirrel.h"

namespace {

std::string Field(const char* text, size_t width) { return std::string(text, strnlen(text, width)); }

// Empty or non-numeric text gives 0.
int32_t Number(const char* text, size_t width) { return std::atoi(Field(text, width).c_str()); }

std::string Gbk(const std::string& utf8) { return codepage::Utf8ToGbk(utf8.c_str()); }

}  // namespace

int StreamServiceOf(const app_server_s& server, STREAM_SERVICE_INFO& service, int32_t& platformKind) {
  const std::string type = Field(server.appTypeCode, sizeof server.appTypeCode);
  // The service is reset and partly filled before the type is checked, so on a 0 return only
  // platformKind is untouched.
  service = STREAM_SERVICE_INFO();
  service.address = Field(server.ip, 32);
  service.domainCode = Field(server.domainCode, sizeof server.domainCode);
  if (type == "wembar") {
    platformKind = 1;
    service.port = Number(server.serverPort, sizeof server.serverPort);
    return 1;
  }
  if (type == "vms") {
    platformKind = 0;
    // An empty field becomes -1, keeping it distinct from a port written as 0.
    const bool noExtension = server.https[0] == '\0';
    const int32_t https = noExtension ? -1 : Number(server.https, sizeof server.https);
    ChooseVmsPort(https, Number(server.httpPort, sizeof server.httpPort), service.port, service.httpsFlag);
    return 1;
  }
  return 0;
}

int FindStreamService(const TASK_BEGIN_INFO& camera, const char* where, STREAM_SERVICE_INFO& service,
                      int32_t& platformKind, std::string& status) {
  const std::string indexCode = Field(camera.indexCode, sizeof camera.indexCode);
  const std::string appCode = Field(camera.appCode, sizeof camera.appCode);
  // The name is turned into UTF-8 to join the UTF-8 literals; Gbk then converts the whole message
  // once.
  const std::string name = codepage::GbkToUtf8(Field(camera.cameraName, sizeof camera.cameraName));
  app_server_s server{};
  CJEXLOMgr* jexlo = CJEXLOMgr::GetInstance();
  if (!jexlo->Fun_FindStreamAppService(indexCode, &server)) {
    // Clears whatever the failed lookup may have written before retrying by application code.
    server = app_server_s{};
    if (!jexlo->GetAppServerByCode(appCode, &server)) {
      mirrel_write(MIRREL_ERROR, "MainUI", "<%d>\t<%s>,%s", __LINE__, where,
                   Gbk("获取监控点(" + name + "）对应的平台信息" + appCode + "失败").c_str());
      status = Gbk("获取监控点(" + name + "）对应的平台信息失败");
      return 0;
    }
  }
  if (!StreamServiceOf(server, service, platformKind)) {
    mirrel_write(MIRREL_ERROR, "MainUI", "<%d>\t<%s>,%s", __LINE__, where,
                 Gbk("获取监控点(" + indexCode + "）对应的平台类型未知").c_str());
    status = Gbk("获取监控点对应的平台类型未知");
    return 0;
  }
  return 1;
}
