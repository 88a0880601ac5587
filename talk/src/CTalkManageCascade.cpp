// The session's cascade path: login to the cascade gateway, the voice talk
// for a camera code, and local capture once the gateway names the voice type.
#include <netdb.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>

#include "CTalkManage.h"
#include "TalkText.h"
#include "stovrin/stovrin.h"

using talk::CopyField;
using talk::FieldText;
using talk::Format;
using talk::Gbk;

namespace {

const int kVoiceTypeMessage = 16;

}  // namespace

// Returns 0 once the gateway has accepted the talk, without starting local capture itself: that
// happens when CASC_TalkMsgCB receives the voice type. On failure the host is told here and
// StartTalk does the clean-up.
int CTalkManage::StartTalk_WEMBAR(const std::string& address, int port) {
  const char* method = "CTalkManage::StartTalk_WEMBAR";
  const char* camera = m_request.wembarinfo.szCameraCode;
  if (ConnectToWembar(address, port) != 0) {
    TALK_LOG(MIRREL_ERROR, method, Format("StartTalk_WEMBAR error WembarIP[%s], uiPort[%d].", address.c_str(), port));
    ReportError(Format("监控点[%s]级联对讲连接WEMBAR[%s:%d]失败！", camera, address.c_str(), port));
    return -1;
  }
  CASC_TALK_REQ talk;
  CopyField(talk.cameraCode, sizeof talk.cameraCode, FieldText(camera, 32));
  // Without a known local address the field keeps what the request type gives it by default.
  if (!m_localIp.empty()) CopyField(talk.localAddress, sizeof talk.localAddress, m_localIp);
  talk.timeoutMs = 60000;
  talk.msgCallback = CASC_TalkMsgCB;
  talk.streamCallback = CASC_TalkStreamCB;
  talk.user = this;
  CascTalkSessionID = CASC_StartYSVoiceTalk(iCascClientHandle, &talk);
  // A session number of 0 counts as a failure, whereas a client handle of 0 is valid.
  // StopTalk_WEMBAR uses the same limits.
  if (CascTalkSessionID <= 0) {
    TALK_LOG(MIRREL_ERROR, method,
             Format("StartTalk_WEMBAR CASC_StartYSVoiceTalk error[%s] uiPort[%d] SessionID[%d]", address.c_str(), port,
                    CascTalkSessionID.load()));
    ReportError(Format("监控点[%s]级联对讲调用开始接口失败！", camera));
    return -1;
  }
  TALK_LOG(MIRREL_INFO, method,
           Format("StartTalk_WEMBAR WembarIP[%s] uiPort[%d] iCascClientHandle.load()[%d] CascTalkSessionID.load()[%d] LocalIp[%s]",
                  address.c_str(), port, iCascClientHandle.load(), CascTalkSessionID.load(), m_localIp.c_str()));
  return 0;
}

int CTalkManage::ConnectToWembar(const std::string& address, int port) {
  const char* method = "CTalkManage::ConnectToWembar";
  if (address.empty()) {
    TALK_LOG(MIRREL_ERROR, method, "strWembarIp empty");
    return -1;
  }
  if (port <= 0) {
    TALK_LOG(MIRREL_ERROR, method, "iWembarPort <= 0");
    return -1;
  }
  // Looked up before the early return below, so a restart on a kept login also gets the current
  // address.
  GetLocalHostIP();
  // A session that starts again keeps its one login.
  if (iCascClientHandle >= 0) return 0;
  CASC_LOGIN_INFO login;
  CopyField(login.address, sizeof login.address, address);
  login.port = port;
  CopyField(login.fourth, sizeof login.fourth, "2012");
  iCascClientHandle = CASC_Login(&login);
  if (iCascClientHandle < 0) {
    iCascClientHandle = -1;
    return -1;
  }
  TALK_LOG(MIRREL_INFO, method,
           Format("CASC_Login %s:%d return CascHandle %d", address.c_str(), port, iCascClientHandle.load()));
  return 0;
}

// Takes the first IPv4 address the PC's own host name resolves to. If a step fails, m_localIp
// keeps its earlier value, empty at first.
void CTalkManage::GetLocalHostIP() {
  char name[255] = {0};
  // One byte is held back, so the zero-filled buffer ends in a zero even if the name is cut short.
  if (gethostname(name, sizeof name - 1) != 0) return;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (getaddrinfo(name, nullptr, &hints, &found) != 0 || found == nullptr) return;
  char text[INET_ADDRSTRLEN] = {0};
  // The hints ask for AF_INET alone, which makes this cast valid.
  const auto* in = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) != nullptr) m_localIp = text;
  freeaddrinfo(found);
}

int CTalkManage::CASC_TalkMsgCB(int32_t session, int32_t type, int32_t code, const char* text, void* user) {
  TALK_LOG(MIRREL_INFO, "CASC_TalkMsgCB",
           Format("CASC_TalkMsgCB iSessionHandle[%d] iMsgType[%d]STARTSTREAM7 VOICETYPE16 RECVERROR21 iMsgCode[%d] "
                  "pResult[%s] pUsrData[%p]",
                  session, type, code, text != nullptr ? text : "", user));
  auto* self = static_cast<CTalkManage*>(user);
  // The voice type comes as decimal text: "2" becomes 2 and selects G711A, while text without a
  // number becomes 0, which is G722.
  if (type == kVoiceTypeMessage && text != nullptr && self != nullptr) {
    self->CascStartCaptureLocalVoice(std::atoi(text));
  }
  return 0;
}

// Runs on the gateway's thread. The lock spans the check and the start, so a release by StopTalk
// comes wholly before or after; the second ReleaseLocalAudio there catches a start that slipped in
// behind the first. The methods called below lock again, hence the recursive mutex.
void CTalkManage::CascStartCaptureLocalVoice(int voiceType) {
  const char* method = "CTalkManage::CascStartCaptureLocalVoice";
  TALK_LOG(MIRREL_INFO, method, Format("CascStartCaptureLocalVoice iVoiceType[%d]", voiceType));
  std::lock_guard<std::recursive_mutex> hold(m_audioLock);
  // A repeated announcement while capture runs changes nothing.
  if (m_captureHandle != -1) {
    TALK_LOG(MIRREL_INFO, method, Format("CascStartCaptureLocalVoice ignored, capture runs with [%d]", m_cascVoiceType.load()));
    return;
  }
  // Stored first, because TransformVoiceType reads the code from this member.
  m_cascVoiceType = voiceType;
  TALK_LOG(MIRREL_INFO, method, Format("CASC_TalkMsgCB SetCascTalkVoiceType[%d]", voiceType));
  TransformVoiceType();
  if (StartCaptureLocalVoice() != 0) {
    const std::string text = Format("监控点[%s]级联对讲本地音频采集失败！", m_request.wembarinfo.szCameraCode);
    TALK_LOG(MIRREL_INFO, method, Format("CascStartCaptureLocalVoice[%s]", text.c_str()));
    ReportError(text);
    // Frees a half-opened card and returns the capture handle to -1, so a further voice type
    // message can try again. The gateway talk itself goes on.
    ReleaseLocalAudio();
  }
}

int CTalkManage::CASC_TalkStreamCB(int32_t session, int32_t type, const void* data, int32_t length, void* user) {
  auto* self = static_cast<CTalkManage*>(user);
  if (type != CASC_STREAM_DATA || data == nullptr || self == nullptr) return 0;
  // Read once, so the log shows the type the audio was handed on with.
  const int voiceType = self->m_cascVoiceType;
  self->OnDeviceAudio(voiceType, data, length);
  TALK_LOG(MIRREL_TRACE, "CASC_TalkStreamCB",
           Format("CASC_TalkStreamCB iSessionHandle[%d] iDataType[%d]HEAD0 VIDEO1 pData[%p] iDataLen[%d]  VoiceType[%d]", session,
                  type, data, length, voiceType));
  return 0;
}

void CTalkManage::SendLocalDataToWembar(const void* data, int length) {
  CASC_TALK_DATA audio;
  audio.data = data;
  audio.length = length;
  // A failed send costs this one frame; it is logged and not repeated.
  const int result = CASC_SendYSVoiceTalk(iCascClientHandle, CascTalkSessionID, &audio);
  if (result != 0) {
    TALK_LOG(MIRREL_ERROR, "CTalkManage::SendLocalDataToWembar",
             Format("SendLocalDataToWembar CASC_SendYSVoiceTalk error, iRet[%d], clientHandle[%d], sessionid[%d],data[%p] len[%d]",
                    result, iCascClientHandle.load(), CascTalkSessionID.load(), data, length));
    return;
  }
  TALK_LOG(MIRREL_INFO, "CTalkManage::SendLocalDataToWembar", "SendLocalDataToWembar end");
}

// Ends the talk and keeps the login, which ConnectToWembar reuses and the destructor closes. The
// session number is cleared even after an error, so a second stop returns at the first line.
void CTalkManage::StopTalk_WEMBAR() {
  if (iCascClientHandle < 0 || CascTalkSessionID <= 0) return;
  const char* method = "CTalkManage::StopTalk_WEMBAR";
  const int result = CASC_StopYSVoiceTalk(iCascClientHandle, CascTalkSessionID);
  if (result != 0) {
    TALK_LOG(MIRREL_ERROR, method, Format("StopTalk_WEMBAR error[%d]", result));
    ReportError(Format("监控点[%s]级联对讲调用停止接口失败！", m_request.wembarinfo.szCameraCode));
  }
  TALK_LOG(MIRREL_INFO, method, Format("StopTalk_WEMBAR client[%d] session[%d]", iCascClientHandle.load(), CascTalkSessionID.load()));
  CascTalkSessionID = -1;
}
