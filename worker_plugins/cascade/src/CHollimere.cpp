/*
 * Runs the live view of one play window and carries the gateway library's reports to the host. A
 * start logs in through the connection manager, replaces the running stream and gives the library
 * the object's number, with which the callbacks come back to OnStream and OnGatewayMessage. PTZ,
 * zoom, snapshot and recording work on the login and stream that the last start left behind, so
 * they do nothing while no stream runs. The stream lock covers these operations; the host's
 * callback pointers have a lock of their own, because library threads read them.
 */
#include "CHollimere.h"

#include <cstdio>
#include <cstring>

#include "CWEMBARConnectMgr.h"
#include "HollimereCallbacks.h"
#include "HollimereLog.h"
#include "HollimereText.h"
#include "LiveQuerySet.h"
#include "stovrin/stovrin.h"
#include "tools/DebugRecord.h"

// The library gets this number and not the object's address as its callback user value.
CHollimere::CHollimere() : m_handle(HollimereObjects::Add(this)) {}

// The order matters: the query ends first, so its task thread can start no further stream, then
// the stream stops, and the table entry goes last, while all members still exist.
CHollimere::~CHollimere() {
  Fun_PlayBack_StopQuery();
  {
    // Held only for the stop. Keeping it while Remove waits could block for good against a
    // callback that wants the same lock.
    std::lock_guard<std::recursive_mutex> hold(m_streamLock);
    StopStreamLocked();
  }
  // Waits for a callback that still runs on this object.
  HollimereObjects::Remove(m_handle);
}

void CHollimere::Fun_SetMsgCallBack(ClientPlugInMsgCallBack fn, int user) {
  // Function and user value change together, so SendMsg cannot pair a new function with the old
  // value.
  std::lock_guard<std::mutex> hold(m_callbackLock);
  m_msgCallback = fn;
  m_msgUser = user;
}

void CHollimere::Fun_SetDataCallBack(ClientPlugInDataCallBack fn, int user) {
  std::lock_guard<std::mutex> hold(m_callbackLock);
  m_dataCallback = fn;
  m_dataUser = user;
}

void CHollimere::Fun_SetPlayTimeCallBack(ClientPlugInPlayTimeCallBack fn) {
  std::lock_guard<std::mutex> hold(m_callbackLock);
  m_playTimeCallback = fn;
}

void CHollimere::Fun_SetDebugWnd(HWND wnd) { m_debugWnd = wnd; }

void CHollimere::SendMsg(int msg, int param, const void* data) {
  ClientPlugInMsgCallBack callback;
  int user;
  {
    // The pair is copied and the lock released before the call, because the host may set a
    // callback from inside its own and this mutex is not recursive. A message already under way
    // can thus still reach the previous function.
    std::lock_guard<std::mutex> hold(m_callbackLock);
    callback = m_msgCallback;
    user = m_msgUser;
  }
  if (callback != nullptr) callback(msg, param, static_cast<const char*>(data), user);
}

void CHollimere::SendDebug(int level, int code, const std::string& text, const std::string& detail) {
  SendDebugRecord(m_debugWnd, level, code, text, detail);
}

// A stream head may come before the start call has returned the handle;
// other blocks of another stream (one just stopped) are dropped.
void CHollimere::OnStream(int handle, int type, const void* data, int length) {
  // Runs on a library thread without the stream lock, which is why m_stream is atomic.
  if (handle != m_stream && type != CASC_STREAM_HEAD) return;
  // Must come before the lock below, since SendMsg takes the same one.
  if (type == CASC_STREAM_NOTICE) SendMsg(PLUGIN_MSG_STREAM_NOTICE, 0, nullptr);
  // Stays held during the host's call, unlike in SendMsg. Fun_SetDataCallBack therefore returns
  // only when no block is being delivered, and the data callback must not set callbacks itself.
  std::lock_guard<std::mutex> hold(m_callbackLock);
  if (m_dataCallback == nullptr) return;
  // Any type other than data and notice is passed on as a header.
  const int hostType = type == CASC_STREAM_DATA     ? PLUGIN_DATA_MEDIA
                       : type == CASC_STREAM_NOTICE ? PLUGIN_DATA_NOTICE
                                                    : PLUGIN_DATA_HEADER;
  m_dataCallback(hostType, data, length, m_dataUser);
}

void CHollimere::OnGatewayMessage(int handle, int type, int code, const char* text) {
  if (type == 2) {
    // Asks with the object's own number, not with the library handle that came with the message.
    // An answer after the query has ended is dropped.
    if (LiveQuerySet::Contains(m_handle)) ParseQueryResult(handle, code, text);
  } else if (type == 7) {
    SendMsg(PLUGIN_MSG_GATEWAY_NOTICE7, code, nullptr);
  } else if (type == 27) {
    SendMsg(PLUGIN_MSG_GATEWAY_NOTICE27, code, nullptr);
  }
}

int CHollimere::Fun_PlayReal_StartPlay(REALPLAY_CAMERA_INFO* info) {
  static constexpr char kMethod[] = "CHollimere::Fun_PlayReal_StartPlay";
  if (info == nullptr) return PLUGIN_ERR_NULL_RECORD;
  std::lock_guard<std::recursive_mutex> hold(m_streamLock);
  // Both values must fit before the address and port of the extension record replace the service's
  // own: a nonzero value0 with value44 at 0 still uses serviceAddress and servicePort.
  const bool handedOver = info->streamExt.value0 != 0 && info->streamExt.value44 == 1;
  const std::string address = handedOver ? Field(info->streamExt.text, sizeof info->streamExt.text)
                                         : Field(info->serviceAddress, sizeof info->serviceAddress);
  const int port = handedOver ? info->streamExt.value36 : info->servicePort;
  const std::string camera = Field(info->indexCode, sizeof info->indexCode);
  CWEMBARConnectMgr* manager = CWEMBARConnectMgr::GetInstance();
  // Logging in comes before the stop below, so an unreachable gateway leaves the running stream as
  // it is.
  const int login = manager->ConnectToWembar(address, port);
  if (login < 0) {
    HOLLIMERE_LOG(5, kMethod, "Connect to Wembar %s%d Fail", address.c_str(), port);
    SendDebug(2, 3, Format("预览监控点%s连接联网网关(IP=%s 客户端端口=%d)失败", camera.c_str(), address.c_str(), port));
    return PLUGIN_ERR_CASCADE_CONNECT;
  }
  StopStreamLocked();
  m_login = login;
  // Set before the start, and taken back if it fails, because StopRunningLocked chooses the
  // library's stop call by it.
  m_live = true;
  // A copy, since PTZ and zoom need the camera's code long after this call.
  m_liveRequest = *info;

  CASC_REALSTREAM_REQ request;
  CopyText(request.indexCode, sizeof request.indexCode, camera);
  CopyText(request.decodeTag, sizeof request.decodeTag, Field(info->decoderTag, sizeof info->decoderTag));
  request.subStream = info->value144 != 0 ? 1 : 0;
  const std::string decodeTag = Field(info->decoderTag, sizeof info->decoderTag);
  // Decides who draws. If the worker decodes, the library gets no window but a stream callback,
  // and the configured transport applies; otherwise it gets the window and transport 0.
  const bool workerDecodes = manager->IsDecoderOnlyGetStream(decodeTag) == 1;
  request.playWnd = workerDecodes ? 0 : static_cast<int32_t>(info->videoWnd);
  request.transport = workerDecodes ? manager->GetTransMethod() : 0;
  if (request.transport == 0) {
    // The port stays in m_localPort even if the start is refused; the next StopRunningLocked
    // returns it to the manager.
    m_localPort = manager->TakeFreePort();
    CopyText(request.receiveAddress, 32, manager->GetLocalAddress());
    request.receivePort = m_localPort;
    // Replaces the camera's own tag that was copied above.
    if (workerDecodes) CopyText(request.decodeTag, sizeof request.decodeTag, "quorvane");
  }
  request.msgCallback = CascMsgCallBack;
  if (workerDecodes) request.streamCallback = CascStreamCallBack;
  request.user = m_handle;
  // Blocks may arrive before this assignment is done; OnStream lets the stream head through for
  // that reason.
  m_stream = CASC_StartRealStreamEx(login, &request);
  HOLLIMERE_LOG(3, kMethod, "%s CASC_StartRealStreamEx FromWembar %d ret:%d", camera.c_str(), login, m_stream.load());
  if (m_stream < 0) {
    m_live = false;
    const std::string detail =
        manager->GetTransMethod() == 0
            ? Format("传入参数 iTransMethod=UDP, UdpRecvIp=%s, UdpPort=%d, indexcode=%s, PlayWnd=%d, IsSubStream=%d",
                     request.receiveAddress, request.receivePort, camera.c_str(), request.playWnd, request.subStream)
            : Format("传入参数 iTransMethod=TCP, indexcode=%s, PlayWnd=%d, IsSubStream=%d", camera.c_str(),
                     request.playWnd, request.subStream);
    HOLLIMERE_LOG(5, kMethod, "%s cascade gateway %s:%d refused the stream: %s", camera.c_str(), address.c_str(), port,
                  detail.c_str());
    SendDebug(2, 4, Format("预览监控点%s,联网网关(IP=%s 客户端端口=%d)开始取流失败!", camera.c_str(), address.c_str(), port),
              detail);
    return PLUGIN_ERR_CASCADE_REALPLAY;
  }
  SendMsg(PLUGIN_MSG_REALPLAY_REQUEST, 1, nullptr);
  return PLUGIN_OK;
}

int CHollimere::Fun_PlayReal_StopPlay() {
  std::lock_guard<std::recursive_mutex> hold(m_streamLock);
  StopStreamLocked();
  return PLUGIN_OK;
}

int CHollimere::Fun_3DZoom(ZOOM3D_RECT* rect) {
  std::lock_guard<std::recursive_mutex> hold(m_streamLock);
  if (m_stream < 0 || rect == nullptr) return -1;
  CASC_PTZ_CTRL record;
  CopyText(record.indexCode, sizeof record.indexCode, Field(m_liveRequest.indexCode, sizeof m_liveRequest.indexCode));
  record.command = 99;
  record.action = 0;
  // The rectangle is read as start x, start y, end x, end y.
  record.startX = rect->rect[0];
  record.startY = rect->rect[1];
  record.endX = rect->rect[2];
  record.endY = rect->rect[3];
  // The zoom value travels in the speed field.
  record.speed = rect->zoom;
  const int result = CASC_PTZCtrl(m_login, &record);
  HOLLIMERE_LOG(3, "CHollimere::Fun_3DZoom", "%s 3DZoom iStartX:%d iStartY:%d iEndX:%d iEndY:%d ret:%d",
                record.indexCode, record.startX, record.startY, record.endX, record.endY, result);
  return result;
}

int CHollimere::ReportedCommand(int command, int action) {
  // Command 29 with action 1 is reported as -29 and with action 0 as 29; command 8 stays 8 with
  // either action.
  const bool ends = action == 1 && (command == 29 || command == 3 || command == 2);
  return ends ? -command : command;
}

int CHollimere::Fun_PtzCtrl(PTZ_CMD_INFO* cmd) {
  std::lock_guard<std::recursive_mutex> hold(m_streamLock);
  if (m_stream < 0 || cmd == nullptr) return -1;
  CASC_PTZ_CTRL record;
  const std::string camera = Field(m_liveRequest.indexCode, sizeof m_liveRequest.indexCode);
  CopyText(record.indexCode, sizeof record.indexCode, camera);
  record.command = cmd->command;
  record.action = cmd->action;
  record.speed = cmd->speed;
  // With -1 the record keeps its default preset.
  if (cmd->param != -1) record.preset = cmd->param;
  const int result = CASC_PTZCtrl(m_login, &record);
  HOLLIMERE_LOG(3, "CHollimere::Fun_PtzCtrl", "%s PTZ command %d, action %d: %d", camera.c_str(), cmd->command,
                cmd->action, result);
  SendDebug(0, 0, Format("%s云台控制命令%d，action %d", camera.c_str(), cmd->command, cmd->action));
  // A refused command gives the host the library's own code and no result message.
  if (result != 0) return result;
  PTZ_RESULT_INFO report;
  report.value0 = m_login;
  report.path = 0;
  report.command = ReportedCommand(cmd->command, cmd->action);
  CopyText(report.cameraIndexCode, sizeof report.cameraIndexCode, camera);
  const std::string text = Field(cmd->cameraName, sizeof cmd->cameraName);
  // These two commands add the number to the name: "Gate" with param 3 becomes [Gate]预置点3. Others
  // report the name alone.
  if (cmd->command == 8 || cmd->command == 39) {
    std::snprintf(report.description, sizeof report.description, "[%s]预置点%d", text.c_str(), cmd->param);
  } else {
    CopyText(report.description, sizeof report.description, text);
  }
  // The report lives on this stack frame, so the host must copy what it wants to keep before its
  // callback returns.
  SendMsg(PLUGIN_MSG_PTZ_RESULT, 0, reinterpret_cast<const char*>(&report));
  return PLUGIN_OK;
}

int CHollimere::Fun_GetCruise(CRUISE_QUERY_PARAM*) { return -1; }
int CHollimere::Fun_SetCruise(CRUISE_PATH_INFO*) { return -1; }

// The gateway client has the pictures of a stream it draws itself; the
// worker takes those of the streams it decodes.
int CHollimere::Fun_DecodeSnap(void* request) {
  std::lock_guard<std::recursive_mutex> hold(m_streamLock);
  if (m_stream < 0) return 0;
  // The request is the picture's path as a C string. A null is replaced only for the log line and
  // reaches the library as it is.
  const char* path = static_cast<const char*>(request);
  const int result = CASC_PictureCapture(m_login, m_stream, path, 0);
  HOLLIMERE_LOG(3, "CHollimere::Fun_DecodeSnap", "%s, %d", path != nullptr ? path : "", result);
  return result;
}

int CHollimere::Fun_Record(const char* file) {
  std::lock_guard<std::recursive_mutex> hold(m_streamLock);
  if (m_stream < 0) return 0;
  // One entry for both directions: a path starts the recording, null or an empty text stops it.
  return file != nullptr && *file != '\0' ? CASC_StartRecord(m_login, m_stream, file)
                                          : CASC_StopRecord(m_login, m_stream);
}
