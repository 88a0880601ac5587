#include "CHollimere.h"

#include <cstdio>
#include <cstring>

#include "CWEMBARConnectMgr.h"
#include "HollimereLog.h"
#include "plugin/CallbackUserTable.h"
#include "stovrin/stovrin.h"

namespace {

using Objects = CallbackUserTable<CHollimere>;

std::string Field(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

void CopyText(char* field, size_t size, const std::string& text) {
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

int CascStreamCallBack(int32_t, int32_t type, const void* data, int32_t length, int32_t user) {
  Objects::With(user, [&](CHollimere& object) { object.OnStream(type, data, length); });
  return 0;
}

int CascMsgCallBack(int32_t, int32_t type, int32_t code, const char*, int32_t user) {
  Objects::With(user, [&](CHollimere& object) { object.OnGatewayMessage(type, code); });
  return 0;
}

}  // namespace

CHollimere::CHollimere() : m_handle(Objects::Add(this)) {}

CHollimere::~CHollimere() {
  {
    std::lock_guard<std::recursive_mutex> hold(m_streamLock);
    StopLiveLocked();
  }
  // Waits for a callback that still runs on this object.
  Objects::Remove(m_handle);
}

void CHollimere::Fun_SetMsgCallBack(ClientPlugInMsgCallBack fn, int user) {
  std::lock_guard<std::mutex> hold(m_callbackLock);
  m_msgCallback = fn;
  m_msgUser = user;
}

void CHollimere::Fun_SetDataCallBack(ClientPlugInDataCallBack fn, int user) {
  std::lock_guard<std::mutex> hold(m_callbackLock);
  m_dataCallback = fn;
  m_dataUser = user;
}

void CHollimere::Fun_SetPlayTimeCallBack(ClientPlugInPlayTimeCallBack) {}

// Record queries and playback through the gateway are not offered yet.
int CHollimere::Fun_PlayBack_StartQuery(PLAYBACK_CAMERA_INFO*) { return PLUGIN_ERR_STATE; }
int CHollimere::Fun_PlayBack_StopQuery() { return PLUGIN_ERR_STATE; }
int CHollimere::Fun_PlayBack_StartPlay(int) { return PLUGIN_ERR_STATE; }
int CHollimere::Fun_PlayBack_StopPlay() { return PLUGIN_ERR_STATE; }
int CHollimere::Fun_PlayBack_SpeedCtrl(int) { return PLUGIN_ERR_STATE; }
int CHollimere::Fun_PlayBack_PauseStream() { return PLUGIN_ERR_STATE; }
int CHollimere::Fun_PlayBack_ResumeStream() { return PLUGIN_ERR_STATE; }
int CHollimere::Fun_PlayBack_SeekByTime(int) { return PLUGIN_ERR_STATE; }

void CHollimere::SendMsg(int msg, int param, const char* data) {
  std::lock_guard<std::mutex> hold(m_callbackLock);
  if (m_msgCallback != nullptr) m_msgCallback(msg, param, data, m_msgUser);
}

void CHollimere::OnStream(int type, const void* data, int length) {
  std::lock_guard<std::mutex> hold(m_callbackLock);
  if (m_dataCallback == nullptr) return;
  const int hostType = type == CASC_STREAM_DATA     ? PLUGIN_DATA_MEDIA
                       : type == CASC_STREAM_NOTICE ? PLUGIN_DATA_NOTICE
                                                    : PLUGIN_DATA_HEADER;
  m_dataCallback(hostType, data, length, m_dataUser);
}

void CHollimere::OnGatewayMessage(int type, int code) {
  if (type == 7) SendMsg(PLUGIN_MSG_GATEWAY_NOTICE7, code, nullptr);
  if (type == 27) SendMsg(PLUGIN_MSG_GATEWAY_NOTICE27, code, nullptr);
}

int CHollimere::Fun_PlayReal_StartPlay(REALPLAY_CAMERA_INFO* info) {
  static constexpr char kMethod[] = "CHollimere::Fun_PlayReal_StartPlay";
  if (info == nullptr) return PLUGIN_ERR_NULL_RECORD;
  std::lock_guard<std::recursive_mutex> hold(m_streamLock);
  const bool handedOver = info->streamExt.value0 != 0 && info->streamExt.value44 == 1;
  const std::string address = handedOver ? Field(info->streamExt.text, sizeof info->streamExt.text)
                                         : Field(info->serviceAddress, sizeof info->serviceAddress);
  const int port = handedOver ? info->streamExt.value36 : info->servicePort;
  const std::string camera = Field(info->indexCode, sizeof info->indexCode);
  CWEMBARConnectMgr* manager = CWEMBARConnectMgr::GetInstance();
  const int login = manager->ConnectToWembar(address, port);
  if (login < 0) {
    HOLLIMERE_LOG(5, kMethod, "Connect to Wembar %s%d Fail", address.c_str(), port);
    return PLUGIN_ERR_CASCADE_CONNECT;
  }
  StopLiveLocked();
  m_login = login;
  m_live = *info;

  CASC_REALSTREAM_REQ request;
  CopyText(request.indexCode, sizeof request.indexCode, camera);
  CopyText(request.decodeTag, sizeof request.decodeTag, Field(info->decoderTag, sizeof info->decoderTag));
  request.subStream = info->value144 != 0 ? 1 : 0;
  const std::string decodeTag = Field(info->decoderTag, sizeof info->decoderTag);
  const bool workerDecodes = manager->IsDecoderOnlyGetStream(decodeTag) == 1;
  request.playWnd = workerDecodes ? 0 : static_cast<int32_t>(info->videoWnd);
  request.transport = workerDecodes ? manager->GetTransMethod() : 0;
  if (request.transport == 0) {
    m_localPort = manager->TakeFreePort();
    CopyText(request.receiveAddress, 32, manager->GetLocalAddress());
    request.receivePort = m_localPort;
    if (workerDecodes) CopyText(request.decodeTag, sizeof request.decodeTag, "quorvane");
  }
  request.msgCallback = CascMsgCallBack;
  if (workerDecodes) request.streamCallback = CascStreamCallBack;
  request.user = m_handle;
  m_stream = CASC_StartRealStreamEx(login, &request);
  HOLLIMERE_LOG(3, kMethod, "%s CASC_StartRealStreamEx FromWembar %d ret:%d", camera.c_str(), login, m_stream);
  if (m_stream < 0) {
    HOLLIMERE_LOG(5, kMethod, "%s cascade gateway %s:%d refused the stream, transport %d, port %d, window %d, sub %d",
                  camera.c_str(), address.c_str(), port, request.transport, request.receivePort, request.playWnd,
                  request.subStream);
    return PLUGIN_ERR_CASCADE_REALPLAY;
  }
  SendMsg(PLUGIN_MSG_REALPLAY_REQUEST, 1, nullptr);
  return PLUGIN_OK;
}

void CHollimere::StopLiveLocked() {
  if (m_stream >= 0) {
    CASC_StopRealStreamEx(m_login, m_stream);
    m_stream = -1;
  }
  if (m_localPort > 0) CWEMBARConnectMgr::GetInstance()->ReturnPort(m_localPort);
  m_localPort = -1;
}

int CHollimere::Fun_PlayReal_StopPlay() {
  std::lock_guard<std::recursive_mutex> hold(m_streamLock);
  StopLiveLocked();
  return PLUGIN_OK;
}

int CHollimere::Fun_3DZoom(ZOOM3D_RECT* rect) {
  std::lock_guard<std::recursive_mutex> hold(m_streamLock);
  if (m_stream < 0 || rect == nullptr) return -1;
  CASC_PTZ_CTRL record;
  CopyText(record.indexCode, sizeof record.indexCode, Field(m_live.indexCode, sizeof m_live.indexCode));
  record.command = 99;
  record.action = 0;
  record.startX = rect->rect[0];
  record.startY = rect->rect[1];
  record.endX = rect->rect[2];
  record.endY = rect->rect[3];
  record.speed = rect->zoom;
  const int result = CASC_PTZCtrl(m_login, &record);
  HOLLIMERE_LOG(3, "CHollimere::Fun_3DZoom", "%s 3DZoom iStartX:%d iStartY:%d iEndX:%d iEndY:%d ret:%d",
                record.indexCode, record.startX, record.startY, record.endX, record.endY, result);
  return result;
}

int CHollimere::ReportedCommand(int command, int action) {
  const bool ends = action == 1 && (command == 29 || command == 3 || command == 2);
  return ends ? -command : command;
}

int CHollimere::Fun_PtzCtrl(PTZ_CMD_INFO* cmd) {
  std::lock_guard<std::recursive_mutex> hold(m_streamLock);
  if (m_stream < 0 || cmd == nullptr) return -1;
  CASC_PTZ_CTRL record;
  const std::string camera = Field(m_live.indexCode, sizeof m_live.indexCode);
  CopyText(record.indexCode, sizeof record.indexCode, camera);
  record.command = cmd->command;
  record.action = cmd->action;
  record.speed = cmd->speed;
  if (cmd->param != -1) record.preset = cmd->param;
  const int result = CASC_PTZCtrl(m_login, &record);
  HOLLIMERE_LOG(3, "CHollimere::Fun_PtzCtrl", "%s PTZ command %d, action %d: %d", camera.c_str(), cmd->command,
                cmd->action, result);
  if (result != 0) return result;
  PTZ_RESULT_INFO report;
  report.value0 = m_login;
  report.path = 0;
  report.command = ReportedCommand(cmd->command, cmd->action);
  CopyText(report.cameraIndexCode, sizeof report.cameraIndexCode, camera);
  const std::string text = Field(cmd->cameraName, sizeof cmd->cameraName);
  if (cmd->command == 8 || cmd->command == 39) {
    std::snprintf(report.description, sizeof report.description, "[%s]预置点%d", text.c_str(), cmd->param);
  } else {
    CopyText(report.description, sizeof report.description, text);
  }
  SendMsg(PLUGIN_MSG_PTZ_RESULT, 0, reinterpret_cast<const char*>(&report));
  return PLUGIN_OK;
}

int CHollimere::Fun_GetCruise(CRUISE_QUERY_PARAM*) { return -1; }
int CHollimere::Fun_SetCruise(CRUISE_PATH_INFO*) { return -1; }

// The worker takes pictures and clips of the stream itself; the gateway
// client has no capture of its own.
int CHollimere::Fun_DecodeSnap(void*) {
  std::lock_guard<std::recursive_mutex> hold(m_streamLock);
  return m_stream < 0 ? 0 : -1;
}

int CHollimere::Fun_Record(const char*) {
  std::lock_guard<std::recursive_mutex> hold(m_streamLock);
  return m_stream < 0 ? 0 : -1;
}

void CHollimere::Fun_SetDebugWnd(HWND) {}
