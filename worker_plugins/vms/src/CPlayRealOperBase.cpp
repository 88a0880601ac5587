/*
 * Sends one camera's PTZ, zoom and cruise commands to its gateway and reports outcomes through the
 * host's message callback. TakeCamera has to supply the gateway and camera first; the first
 * command then logs in through EnsureLogin, and later ones reuse that login until Logout. Stream
 * blocks take a separate path, from OnStreamData to the relay. Result records are freed as soon as
 * the callback returns, so the host has to copy what it keeps.
 */
#include "CPlayRealOperBase.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "TarrowenLog.h"
#include "codepage/codepage.h"
#include "pargoss/pargoss_client.h"

using codepage::CopyField;

namespace {

// The texts of the results are GBK, as the client shows them.
std::string Gbk(const char* utf8) { return codepage::Utf8ToGbk(utf8); }

// A field filled to its full width has no terminator, so the length is bounded by the width.
std::string Field(const char* text, size_t width) { return std::string(text, strnlen(text, width)); }

// The commands whose stop is still reported to the host; PtzCtrl returns without a message for
// other stops.
bool EndsContinuousAction(int command) { return command == 29 || command == 21 || command == 3 || command == 2; }

}  // namespace

CPlayRealOperBase::CPlayRealOperBase() : m_settings(TarrowenSettings::Read()), m_handle(COperTable::Add(this)) {}

CPlayRealOperBase::~CPlayRealOperBase() {
  // Remove comes first: it takes the table's lock exclusively, so it waits for a callback still
  // inside With, and later ones no longer find the object.
  COperTable::Remove(m_handle);
  Logout();
}

void CPlayRealOperBase::Logout() {
  if (m_login >= 0) PARGOSS_Logout(m_login);
  // A negative handle means no login, so a second Logout does nothing and the next command logs in
  // again.
  m_login = -1;
}

void CPlayRealOperBase::SetMsgCallBack(ClientPlugInMsgCallBack callback, int user) {
  m_msgCallback = callback;
  m_msgUser = user;
}

void CPlayRealOperBase::SendMsg(int msg, int param, const void* data) const {
  if (m_msgCallback != nullptr) m_msgCallback(msg, param, static_cast<const char*>(data), m_msgUser);
}

// The new address counts from the next login on. A login already held is reused whatever the
// address, so a change of gateway needs a Logout in between.
void CPlayRealOperBase::TakeCamera(const VmsPlayRealParam& param) {
  m_gatewayAddress = Field(param.gatewayAddress, sizeof param.gatewayAddress);
  m_gatewayPort = param.gatewayPort;
  m_cameraIndexCode = Field(param.cameraIndexCode, sizeof param.cameraIndexCode);
}

void CPlayRealOperBase::OnStreamData(int type, const void* data, int length) {
  // A notice reaches the host twice, first as message 1017 and then as a data block through the
  // relay.
  if (type == PLUGIN_DATA_NOTICE) SendMsg(PLUGIN_MSG_STREAM_NOTICE, 0, nullptr);
  m_relay.Deliver(type, data, length);
}

bool CPlayRealOperBase::EnsureLogin(const char* method) {
  if (m_login >= 0) return true;
  PARGOSS_LOGIN_INFO request{};
  CopyField(request.address, m_gatewayAddress);
  CopyField(request.user, m_settings.gatewayUser);
  CopyField(request.password, m_settings.gatewayPassword);
  request.port = m_gatewayPort;
  PARGOSS_LOGIN_ANSWER answer{};
  // A failed login leaves the handle negative, so the next command tries again.
  m_login = PARGOSS_Login(&request, &answer);
  TARROWEN_LOG(3, method, "Login Pargoss %d", m_login);
  if (m_login < 0) {
    TARROWEN_LOG(5, method, "Login Pargoss Fail, %d", PARGOSS_GetLastError());
    return false;
  }
  return true;
}

int CPlayRealOperBase::PtzCtrl(const PTZ_CMD_INFO& cmd) {
  if (!EnsureLogin("CPlayRealOperBase::PtzCtrl")) return PLUGIN_ERR_GATEWAY_LOGIN;
  // The sign is dropped for the gateway: -21 and 21 both go out as 21, and only the action tells
  // start from stop.
  const int command = std::abs(cmd.command);
  PARGOSS_PTZ_INFO request{};
  CopyField(request.cameraIndexCode, m_cameraIndexCode);
  request.command = command;
  request.stopFlag = cmd.action;
  request.param = cmd.param;
  request.speed = cmd.speed;
  if (command == 200) request.lockValue = cmd.value16;
  const int ret = PARGOSS_ControlPtz(m_login, &request);
  if (ret != 0) {
    SendPtzFailure(cmd, PARGOSS_GetLastError());
    return ret;
  }
  // A start (action 0) is reported for every command, a stop only for those listed in
  // EndsContinuousAction.
  if (cmd.action != 0 && !EndsContinuousAction(command)) return ret;
  auto result = std::make_unique<PTZ_RESULT_INFO>();
  result->value0 = m_login;
  result->command = command;
  // Stopping 29 reports -29. Stopping 21 reports 0 when a speed is set and -21 when the speed is
  // 0.
  if (cmd.action != 0) result->command = command == 21 && cmd.speed != 0 ? 0 : -command;
  if (command == 200) CopyField(result->text, Gbk("云台锁定成功"));
  if (command == 201) CopyField(result->text, Gbk("云台解锁成功"));
  CopyField(result->cameraIndexCode, m_cameraIndexCode);
  const std::string name = Field(cmd.cameraName, sizeof cmd.cameraName);
  char description[512];
  if (command == 8 || command == 39) {
    // Only the format is converted; the name goes in with the bytes it came with. At most 256
    // bytes of name plus the short format fit the 512.
    std::snprintf(description, sizeof description, Gbk("[%s]预置点%d").c_str(), name.c_str(), cmd.param);
  } else if (command == 37 || command == 38) {
    std::snprintf(description, sizeof description, Gbk("[%s]巡航路径%d").c_str(), name.c_str(), cmd.param);
  } else {
    std::snprintf(description, sizeof description, "%s", name.c_str());
  }
  CopyField(result->description, description);
  SendMsg(PLUGIN_MSG_PTZ_RESULT, 0, result.get());
  return ret;
}

// Tells the host about the failures it has a text for. Others end without a message, and the
// caller sees them only in PtzCtrl's return value.
void CPlayRealOperBase::SendPtzFailure(const PTZ_CMD_INFO& cmd, int error) {
  const int command = std::abs(cmd.command);
  auto result = std::make_unique<PTZ_RESULT_INFO>();
  result->value0 = m_login;
  char text[1024] = {};
  // A locked channel counts here only for a start. On a stop the same error falls through to the
  // branches by command, so stopping 37 reports the error number itself as the result.
  if (error == PARGOSS_ERR_PTZ_LOCKED && cmd.action == 0) {
    result->path = 11600;
    std::snprintf(text, sizeof text, "%s", Gbk("云台通道已经被锁定").c_str());
  } else if (error == PARGOSS_ERR_PTZ_LOCK) {
    // For a command other than 200 or 201 the message still goes out, with an empty text. The
    // command field stays 0 here and in the branch above.
    result->path = 11601;
    if (command == 200) std::snprintf(text, sizeof text, "%s", Gbk("云台锁定失败").c_str());
    if (command == 201) std::snprintf(text, sizeof text, "%s", Gbk("云台解锁失败").c_str());
  } else if (command == 34 || command == 36) {
    result->path = 11602;
    result->command = command;
    const char* format = command == 34 ? "轨迹录制失败，error[%d]" : "轨迹调用失败，error[%d]";
    std::snprintf(text, sizeof text, Gbk(format).c_str(), error);
  } else if (command == 37 || command == 38) {
    // These two commands pass the gateway's own error on as the result, where the branches above
    // use fixed codes.
    result->path = error;
    result->command = command;
    const char* format = command == 37 ? "调用巡航路径失败，error[%d]" : "停止巡航路径失败，error[%d]";
    std::snprintf(text, sizeof text, Gbk(format).c_str(), error);
  } else {
    return;
  }
  CopyField(result->text, text);
  SendMsg(PLUGIN_MSG_PTZ_RESULT, 0, result.get());
}

int CPlayRealOperBase::PTZZoom(const ZOOM3D_RECT& rect) {
  if (!EnsureLogin("CPlayRealOperBase::PTZZoom")) return PLUGIN_ERR_GATEWAY_LOGIN;
  PARGOSS_PTZ_INFO request{};
  CopyField(request.cameraIndexCode, m_cameraIndexCode);
  request.command = 99;
  request.speed = rect.zoom;
  request.zoomValue = 50;
  // The length is that of the gateway's field, so the record's rectangle must be at least as long.
  std::memcpy(request.rect, rect.rect, sizeof request.rect);
  const int ret = PARGOSS_ControlPtz(m_login, &request);
  // Only a locked channel produces a message; other errors show in the return value alone.
  if (ret != 0 && PARGOSS_GetLastError() == PARGOSS_ERR_PTZ_LOCKED) {
    auto result = std::make_unique<PTZ_RESULT_INFO>();
    result->value0 = m_login;
    result->path = 11600;
    CopyField(result->text, Gbk("云台通道已经被锁定"));
    SendMsg(PLUGIN_MSG_PTZ_RESULT, 0, result.get());
  }
  return ret;
}

// The host gets a cruise message for success and failure alike once the login holds; after a
// failed login there is only the return code.
int CPlayRealOperBase::GetCuriseInfo(const CRUISE_QUERY_PARAM& query) {
  if (!EnsureLogin("CPlayRealOperBase::GetCuriseInfo")) return PLUGIN_ERR_GATEWAY_LOGIN;
  PARGOSS_CRUISE_QUERY request{};
  CopyField(request.cameraIndexCode, m_cameraIndexCode);
  request.command = 104;
  request.cruiseNumber = query.routeNumber;
  auto answer = std::make_unique<PARGOSS_CRUISE_ANSWER>();
  const int ret = PARGOSS_GetPtzConfig(m_login, &request, answer.get());
  auto result = std::make_unique<CRUISE_RESULT_INFO>();
  if (ret < 0) {
    std::snprintf(result->text, sizeof result->text, Gbk("获取巡航路径失败, error[%d]").c_str(), PARGOSS_GetLastError());
    result->pointCount = -1;
  } else {
    int count = answer->pointCount;
    // The count comes from the gateway and indexes a fixed array of 256 points: 300 becomes 256
    // and -2 becomes 0. A negative count in the result is therefore left to mean failure.
    if (count < 0) count = 0;
    if (count > CRUISE_POINT_MAX) count = CRUISE_POINT_MAX;
    result->pointCount = count;
    for (int i = 0; i < count; ++i) {
      result->points[i].preset = answer->points[i].value[0];
      result->points[i].dwellSeconds = answer->points[i].value[1];
      result->points[i].speed = answer->points[i].value[2];
    }
  }
  SendMsg(PLUGIN_MSG_CRUISE_RESULT, 0, result.get());
  return ret < 0 ? PLUGIN_ERR_STATE : PLUGIN_OK;
}

// Unlike the query, this sends no message: the outcome is in the return code and the log.
int CPlayRealOperBase::SetCuriseInfo(const CRUISE_PATH_INFO& path) {
  if (!EnsureLogin("CPlayRealOperBase::SetCuriseInfo")) return PLUGIN_ERR_GATEWAY_LOGIN;
  auto request = std::make_unique<PARGOSS_CRUISE_CONFIG>();
  int count = path.pointCount;
  // The count comes with the caller's record, so it is limited to the 256 points before it bounds
  // the loop. Points beyond it stay zero in the request.
  if (count < 0) count = 0;
  if (count > CRUISE_POINT_MAX) count = CRUISE_POINT_MAX;
  request->pointCount = count;
  CopyField(request->cameraIndexCode, m_cameraIndexCode);
  request->command = 30;
  request->cruiseNumber = path.routeNumber;
  for (int i = 0; i < count; ++i) {
    request->points[i].value[0] = path.points[i].preset;
    request->points[i].value[1] = path.points[i].dwellSeconds;
    request->points[i].value[2] = path.points[i].speed;
  }
  const int ret = PARGOSS_SetPtzConfig(m_login, request.get());
  // Only a negative answer is a failure here, while PtzCtrl takes any value but 0 as one.
  if (ret < 0) {
    TARROWEN_LOG(5, "CPlayRealOperBase::SetCuriseInfo", "%s SetPTZCruise Fail, pargoss %d return %d, errorcode[%d]",
                 m_cameraIndexCode.c_str(), m_login, ret, PARGOSS_GetLastError());
    return PLUGIN_ERR_STATE;
  }
  TARROWEN_LOG(3, "CPlayRealOperBase::SetCuriseInfo", "%s SetPTZCruise Sucess", m_cameraIndexCode.c_str());
  return PLUGIN_OK;
}
