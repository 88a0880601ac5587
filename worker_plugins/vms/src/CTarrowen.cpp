/*
 * Runs a play window's live view: asks the management service how to reach the camera, then picks
 * the object that opens the stream. Callbacks set by the host are stored here and also handed to
 * the live-view object, which is replaced at each start that gets that far. PTZ, zoom and cruise
 * calls are passed to that object, so they work only once a start has created it.
 */
#include "CTarrowen.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "CPlayRealOperGRELMAC.h"
#include "CPlayRealOperPargoss.h"
#include "CXmlMgr.h"
#include "TarrowenLog.h"
#include "TarrowenText.h"
#include "codepage/codepage.h"
#include "gemmroth/gemmroth.h"
#include "tools/DebugRecord.h"
#include "winapi/winuser.h"

using codepage::CopyField;

// m_handle is the last member declared, so all other members have their initial values when the
// object enters the table.
CTarrowen::CTarrowen() : m_handle(CTarrowenTable::Add(this)) {}

CTarrowen::~CTarrowen() {
  Fun_PlayBack_StopQuery();
  CTarrowenTable::Remove(m_handle);
  if (m_realOper != nullptr) m_realOper->StopRealStream();
  m_realOper.reset();
}

// The pair is stored because no live-view object may exist yet; Fun_PlayReal_StartPlay hands it to
// the next one.
void CTarrowen::Fun_SetMsgCallBack(ClientPlugInMsgCallBack fn, int user) {
  m_msgCallback = fn;
  m_msgUser = user;
  if (m_realOper != nullptr) m_realOper->SetMsgCallBack(fn, user);
}

// The relay's detection is kept: a stream that is delivering keeps its
// decision, and the next stream start resets it.
void CTarrowen::Fun_SetDataCallBack(ClientPlugInDataCallBack fn, int user) {
  m_dataCallback = fn;
  m_dataUser = user;
  m_relay.SetTarget(fn, user);
  if (m_realOper != nullptr) m_realOper->Relay().SetTarget(fn, user);
}

void CTarrowen::SendDebug(int level, int code, const char* format, ...) const {
  va_list args;
  va_start(args, format);
  char text[1024];
  // Longer text is cut to 1023 bytes and its terminator.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  SendDebugRecord(m_debugWnd, level, code, text, std::string());
}

void CTarrowen::SendMsg(int msg, int param, const void* data) const {
  if (m_msgCallback != nullptr) m_msgCallback(msg, param, static_cast<const char*>(data), m_msgUser);
}

// Fills m_realParam from the service's answer. It is cleared first, so a failed request leaves
// nothing of the previous camera behind, and valid is set only after the answer has been parsed.
int CTarrowen::ReadPlayRealParam(const REALPLAY_CAMERA_INFO& info) {
  const char* method = "CTarrowen::Fun_PlayReal_StartPlay";
  m_realParam.Init();
  const std::string endpoint =
      CuServiceEndpoint(FieldText(info.serviceAddress, sizeof info.serviceAddress), info.servicePort, info.httpsFlag != 0);
  const std::string camera = FieldText(info.indexCode, sizeof info.indexCode);
  const std::string channel = FieldText(info.domainCode, sizeof info.domainCode);
  char* answer = nullptr;
  const int ret = VmsCuClient_GetPlayRealParam(endpoint.c_str(), camera.c_str(), channel.c_str(), &answer);
  TARROWEN_LOG(3, method, "%s GetPlayRealParam %s %d", camera.c_str(), endpoint.c_str(), ret);
  if (ret != 0 || answer == nullptr) {
    // The answer buffer belongs to the client library and goes back to it even when the request
    // failed.
    if (answer != nullptr) VmsCuClient_FreeBuf(answer);
    return PLUGIN_ERR_NO_REALPLAY_ANSWER;
  }
  // With a copy, the library's buffer can be released once, ahead of the several returns below.
  const std::string text = answer;
  VmsCuClient_FreeBuf(answer);
  if (text.empty()) return PLUGIN_ERR_BAD_REALPLAY_ANSWER;
  if (CXmlMgr::ParsePlayRealParam(m_realParam, text) == 0) {
    // A failed parse may have filled some fields already, so they are cleared again.
    m_realParam.Init();
    return PLUGIN_ERR_BAD_REALPLAY_ANSWER;
  }
  m_realParam.valid = 1;
  TARROWEN_LOG(3, method, "%s VmsPlarRealParam pargoss:%s:%d, vtdu:%d, iDevType:%d, cascade:%d", camera.c_str(),
               m_realParam.gatewayAddress, m_realParam.gatewayPort, static_cast<int>(m_realParam.streamServers.size()),
               m_realParam.deviceType, m_realParam.cascadeId);
  return PLUGIN_OK;
}

void CTarrowen::HandOverCascade(REALPLAY_CAMERA_INFO& info, const VmsPlayRealParam& param) {
  info.streamExt.value0 = 1;
  CopyField(info.streamExt.text, 16, param.cascadeAddress);
  info.streamExt.value36 = param.cascadePort;
  info.streamExt.value44 = 1;
  info.gateway.value40 = param.cascadePort;
  CopyField(info.gateway.text44, 16, param.cascadeAddress);
}

// Writes what it learns back into info, so the host sees the camera's details as well as the
// result. info must not be null.
int CTarrowen::Fun_PlayReal_StartPlay(REALPLAY_CAMERA_INFO* info) {
  const int read = ReadPlayRealParam(*info);
  if (read != 0) return read;
  // Copied before the fields below are written, so m_realInfo keeps the request as the host made
  // it.
  m_realInfo = *info;
  SendMsg(PLUGIN_MSG_DEVICE_TYPE, m_realParam.deviceType, nullptr);
  info->gateway.value0 = m_realParam.cascadeId;
  info->gateway.value76 = m_realParam.deviceType;
  info->gateway.value80 = m_realParam.voiceEncoding;
  CopyField(info->gateway.text84, m_realParam.deviceIndexCode);
  // Zero is a cascade number too; only a negative one means none. The host receives the cascade's
  // address in info, with PLUGIN_ERR_CASCADE telling it to use another plug-in. No stream is
  // opened, and an existing live-view object is left as it is.
  if (m_realParam.cascadeId >= 0) {
    TARROWEN_LOG(3, "CTarrowen::Fun_PlayReal_StartPlay", "%s Is Cascade, Change Plugin", m_realParam.cameraIndexCode);
    HandOverCascade(*info, m_realParam);
    return PLUGIN_ERR_CASCADE;
  }
  info->gateway.value4 = m_realParam.gatewayPort;
  CopyField(info->gateway.text8, 16, m_realParam.gatewayAddress);
  // Channel and stream come from the host's request. They are set only now because
  // ReadPlayRealParam clears the whole record.
  CopyField(m_realParam.channel, FieldText(info->domainCode, sizeof info->domainCode));
  m_realParam.stream = info->value144;

  m_realOper.reset();  // a live-view object stops its stream when it goes
  // Any stream server in the answer selects the relay URL; with an empty list, the stream comes
  // from the access gateway.
  if (!m_realParam.streamServers.empty()) {
    m_realOper = std::make_unique<CPlayRealOperGRELMAC>();
  } else {
    m_realOper = std::make_unique<CPlayRealOperPargoss>();
  }
  SendMsg(PLUGIN_MSG_REALPLAY_REQUEST, 0, nullptr);
  // Callbacks and relay must be ready before the start, since blocks can arrive before
  // StartRealStream returns.
  m_realOper->SetMsgCallBack(m_msgCallback, m_msgUser);
  m_realOper->Relay().SetTarget(m_dataCallback, m_dataUser);
  m_realOper->Relay().Reset();
  // The object is kept even if the start fails, so PTZ and cruise calls still reach it.
  return m_realOper->StartRealStream(m_realParam);
}

// Stopping a window that plays nothing succeeds: there is nothing left to stop.
int CTarrowen::Fun_PlayReal_StopPlay() {
  // The stream ends but the object stays, so the camera can still be steered after a stop.
  if (m_realOper != nullptr) m_realOper->StopRealStream();
  return PLUGIN_OK;
}

int CTarrowen::Fun_3DZoom(ZOOM3D_RECT* rect) { return m_realOper ? m_realOper->PTZZoom(*rect) : PLUGIN_ERR_STATE; }
int CTarrowen::Fun_PtzCtrl(PTZ_CMD_INFO* cmd) { return m_realOper ? m_realOper->PtzCtrl(*cmd) : PLUGIN_ERR_STATE; }

int CTarrowen::Fun_GetCruise(CRUISE_QUERY_PARAM* query) {
  return m_realOper ? m_realOper->GetCuriseInfo(*query) : PLUGIN_ERR_STATE;
}

int CTarrowen::Fun_SetCruise(CRUISE_PATH_INFO* path) {
  return m_realOper ? m_realOper->SetCuriseInfo(*path) : PLUGIN_ERR_STATE;
}
