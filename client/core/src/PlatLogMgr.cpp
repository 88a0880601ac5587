#include "core/PlatLogMgr.h"

#include <json/json.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "LaunchLog.h"
#include "common/StringConv.h"
#include "core/GatewaySign.h"
#include "core/JEXLOMgr.h"
#include "core/LaunchPlatformData.h"
#include "core/LocalAddress.h"
#include "core/PelmoraGateway.h"
#include "core/TaskInfoMgr.h"
#include "core/UserLoginMgr.h"
#include "kestrow/kestrow.h"

namespace {

std::mutex g_instanceMutex;
CPlatLogMgr* g_instance = nullptr;
// Managers whose thread was still writing when they were released; they
// stay allocated for that thread until the process ends (the list itself is
// never destroyed, so nothing frees them under a thread still running).
std::vector<CPlatLogMgr*>* g_parked = new std::vector<CPlatLogMgr*>();
// Set once a release has left a thread inside a write: the process must then
// end without its static destructors and exit handlers, which take down the
// TLS and socket layers that write is still in.
std::atomic<bool> g_writerLeftBehind{false};

const char kCameraObjectType[] = "\xBC\xE0\xBF\xD8\xB5\xE3";  // "监控点" in GBK
constexpr int kRestTimeoutSeconds = 10;

// What one record sends, in GBK, once the camera and the operator are known.
struct OperLogRecord {
  std::string appCode, userId, userName, orgCode, ip, mac;
  std::string objectType, objectKeys, objectValues;
  std::string content, business, act;
  int operateResult = 0;
};

std::string Text(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

std::string FindAppCode(const std::string& appType) {
  app_server_s server{};
  CJEXLOMgr* jexlo = CJEXLOMgr::GetInstance();
  const std::string type = appType.empty() ? "quelt" : appType;
  if (jexlo->GetAppServerByType(type, &server) == 0 && jexlo->GetAppServerByType("quelt", &server) == 0) return {};
  return Text(server.appCode, sizeof server.appCode);
}

void SendRestLog(const OperLogRecord& r, const PELMORA_LAUNCH_PARAM& gateway) {
  // The launch data may hold a gateway the launch itself refused.
  if (!IsAllowedGateway(gateway.serverAddress, gateway.serverPort)) {
    LAUNCH_LOG(MIRREL_ERROR, "CPlatLogMgr::WritePlatLog", "gateway refused: [%s]:[%s]",
               gateway.serverAddress.c_str(), gateway.serverPort.c_str());
    return;
  }
  HeaderMap headers{{"Accept", "application/json"}, {"Content-Type", "application/json;charset=UTF-8"}};
  char url[512];
  std::snprintf(url, sizeof url, "https://%s:%s/pelmora/api/common/v1/RemoteOperationLogRestService/save",
                gateway.serverAddress.c_str(), gateway.serverPort.c_str());
  Json::Value body;
  body["appCode"] = AnsiToUtf8(r.appCode);
  body["userId"] = AnsiToUtf8(r.userId);
  body["operator"] = AnsiToUtf8(r.userName);
  body["ip"] = AnsiToUtf8(r.ip);
  body["mac"] = AnsiToUtf8(r.mac);
  body["operatorObjectType"] = AnsiToUtf8(r.objectType);
  body["operatorObjectKeys"] = AnsiToUtf8(r.objectKeys);
  body["operatorObjectValues"] = AnsiToUtf8(r.objectValues);
  body["content"] = AnsiToUtf8(r.content);
  body["business"] = AnsiToUtf8(r.business);
  body["act"] = AnsiToUtf8(r.act);
  body["operateResult"] = r.operateResult;
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  writer["emitUTF8"] = true;
  const std::string text = Json::writeString(writer, body) + "\n";
  const std::string answer =
      SignedHttpPost(url, headers, text, gateway.appKey, gateway.appSecret, kRestTimeoutSeconds, {});
  LAUNCH_LOG(MIRREL_INFO, "CPlatLogMgr::WritePlatLog", "HttpPost: %s", answer.c_str());
}

void SendSoapLog(const OperLogRecord& r, const TASK_BEGIN_INFO& camera) {
  char endpoint[512];
  std::snprintf(endpoint, sizeof endpoint, "%s://%s:%d/brovisk-web/services/remoteOperLogService",
                camera.httpsFlag != 0 ? "https" : "http", camera.platformAddress, camera.platformPort);
  kestrow(endpoint, AnsiToUtf8(r.appCode).c_str(), AnsiToUtf8(r.userId).c_str(), AnsiToUtf8(r.userName).c_str(),
          AnsiToUtf8(r.orgCode).c_str(), AnsiToUtf8(r.ip).c_str(), AnsiToUtf8(r.mac).c_str(),
          AnsiToUtf8(r.objectType).c_str(), AnsiToUtf8(r.objectKeys).c_str(), AnsiToUtf8(r.objectValues).c_str(),
          AnsiToUtf8(r.content).c_str(), AnsiToUtf8(r.business).c_str(), AnsiToUtf8(r.act).c_str(),
          r.operateResult);
}

}  // namespace

CPlatLogMgr::CPlatLogMgr() { Start(); }

CPlatLogMgr::~CPlatLogMgr() = default;

CPlatLogMgr* CPlatLogMgr::GetInstance() {
  std::lock_guard<std::mutex> lock(g_instanceMutex);
  if (g_instance == nullptr) g_instance = new CPlatLogMgr();
  return g_instance;
}

void CPlatLogMgr::ReleaseInstance() {
  std::lock_guard<std::mutex> lock(g_instanceMutex);
  if (g_instance == nullptr) return;
  g_instance->StopWait(kStopWaitMs);
  // Every record posted is done only when the thread no longer touches the
  // manager; otherwise the abandoned thread still runs (or will run) one.
  if (g_instance->m_nDone == g_instance->m_nPosted) {
    delete g_instance;
  } else {
    g_parked->push_back(g_instance);
    g_writerLeftBehind = true;
    LAUNCH_LOG(MIRREL_WARN, "CPlatLogMgr::ReleaseInstance", "%ld record(s) not written, writer left behind",
               g_instance->m_nPosted - g_instance->m_nDone);
  }
  g_instance = nullptr;
}

bool CPlatLogMgr::WriterLeftBehind() { return g_writerLeftBehind; }

long CPlatLogMgr::LeftBehindRecords() {
  std::lock_guard<std::mutex> lock(g_instanceMutex);
  long left = 0;
  for (const CPlatLogMgr* parked : *g_parked) left += parked->m_nPosted - parked->m_nDone;
  return left;
}

long CPlatLogMgr::PendingRecords() {
  std::lock_guard<std::mutex> lock(g_instanceMutex);
  return g_instance == nullptr ? 0 : g_instance->m_nPosted - g_instance->m_nDone;
}

int CPlatLogMgr::PostPlatLog(const PLAT_LOG_INFO& info) {
  ++m_nPosted;
  PostTask(new PLAT_LOG_INFO(info), kTaskPlatLog);
  return 1;
}

int CPlatLogMgr::HandleTask(void* task, int kind) {
  if (kind == kTaskPlatLog && task != nullptr) {
    auto* info = static_cast<PLAT_LOG_INFO*>(task);
    // The HTTP and SOAP layers report failures as results; nothing they
    // raise may end the log thread.
    try {
      WritePlatLog(info);
    } catch (const std::exception& e) {
      LAUNCH_LOG(MIRREL_ERROR, "CPlatLogMgr::HandleTask", "%s", e.what());
    }
    delete info;
  }
  // The last touch of the manager for this task.
  if (kind == kTaskPlatLog) ++m_nDone;
  return 1;
}

void CPlatLogMgr::WritePlatLog(PLAT_LOG_INFO* info) {
  TASK_BEGIN_INFO camera;
  if (CTaskInfoMgr::GetInstance()->GetTaskInfoByCode(info->strIndexCode, camera) == 0 || camera.valid == 0) return;
  if (m_strIp.empty()) {
    char address[32] = {};
    GetParityInform_IP(address, info->strWsIp.c_str());
    char macs[256] = {};
    GetLocalMacList(macs);
    m_strIp = address;
    m_strMac = macs;
  }
  const LAUNCH_PLATFORM_DATA launch = GetLaunchPlatformData();
  if (launch.previousVersionTag == "KETMO2.0" || launch.appType == "ketmo") return;

  OperLogRecord r;
  r.appCode = FindAppCode(launch.appType);
  r.objectKeys = Text(camera.indexCode, sizeof camera.indexCode);
  if (info->bObjectGiven) {
    r.objectType = info->strOperatorObjectType;
    r.objectValues = info->strOperatorObjectValues;
  } else {
    r.objectType = kCameraObjectType;
    r.objectValues = Text(camera.cameraName, sizeof camera.cameraName);
  }
  CUserLoginMgr* login = CUserLoginMgr::GetInstance();
  r.userId = login->GetUserId();
  r.userName = login->GetUserName();
  r.orgCode = login->GetUserOrgCode();
  if (r.userName.empty()) return;
  r.ip = m_strIp;
  r.mac = m_strMac;
  r.content = info->strContent;
  r.business = info->strBusiness;
  r.act = info->strAct;
  r.operateResult = info->nOperateResult;

  if (launch.appType == "pelmora") SendRestLog(r, launch.pelmora);
  SendSoapLog(r, camera);
}
