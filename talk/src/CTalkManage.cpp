// The session's common steps and its access-gateway path; the cascade path
// is in CTalkManageCascade.cpp.
#include "CTalkManage.h"

#include <cstring>

#include "CErrorCodeToString.h"
#include "TalkSettings.h"
#include "TalkText.h"
#include "pargoss/pargoss_client.h"
#include "stovrin/stovrin.h"

using talk::CopyField;
using talk::FieldText;
using talk::Format;
using talk::Gbk;

namespace {

struct VoiceTypeEntry {
  int code;
  int codec;
  const char* name;
};

// The first row doubles as the default, so G722 must stay on top. Codes 3 and 4 have no row.
const VoiceTypeEntry kVoiceTypes[] = {
    {0, ORLINDE_CODEC_G722, "G722"}, {1, ORLINDE_CODEC_G711U, "G711U"}, {2, ORLINDE_CODEC_G711A, "G711A"},
    {5, ORLINDE_CODEC_MPEG2, "MPEG2"}, {6, ORLINDE_CODEC_G726, "G726"}, {7, ORLINDE_CODEC_AAC, "AAC"},
    {8, ORLINDE_CODEC_PCM, "PCM"},
};

// An unlisted code gives the first row: 3, or the -1 of a type not yet known, becomes G722, while
// 7 finds AAC.
const VoiceTypeEntry& VoiceTypeOf(int code) {
  for (const auto& entry : kVoiceTypes) {
    if (entry.code == code) return entry;
  }
  return kVoiceTypes[0];
}

}  // namespace

CTalkManage::CTalkManage() {
  std::memset(&m_request, 0, sizeof m_request);
  m_request.wembarinfo.iReserved = -1;
  std::memset(&m_soundCard, 0, sizeof m_soundCard);
  PARGOSS_Init();
  CASC_Init();
}

CTalkManage::~CTalkManage() {
  // The talk ends first, while the callback is still set, because a failing stop may report to the
  // host. Handles already at -1 make this harmless after an earlier StopTalk.
  StopTalk();
  // The cascade library is counted: this session ends its own login and
  // drops its own count, and other sessions' talks go on.
  if (iCascClientHandle >= 0) CASC_Logout(iCascClientHandle);
  iCascClientHandle = -1;
  CASC_Destroy();
  m_callback = nullptr;
  m_userData = nullptr;
}

void CTalkManage::SetResultCallback(PARLUNE_RESULT_CALLBACK callback, void* user) {
  m_callback = callback;
  m_userData = user;
}

// The controller deletes its request after the start, so the session keeps its own copy for later
// messages and for stopping. Each text passes with the size of both its source and its target
// field.
void CTalkManage::CopyRequest(const REQ_PARLUNE& r) {
  REQ_PARLUNE& c = m_request;
  c.iInstanceId = r.iInstanceId;
  c.bCascade = r.bCascade;
  c.iVoiceType = r.iVoiceType;
  c.iDeviceType = r.iDeviceType;
  c.bRecord = r.bRecord;
  CopyField(c.szRecordPath, sizeof c.szRecordPath, FieldText(r.szRecordPath, sizeof r.szRecordPath));
  CopyField(c.szDeviceName, sizeof c.szDeviceName, FieldText(r.szDeviceName, sizeof r.szDeviceName));
  CopyField(c.deviceinfo.szDeviceIndexCode, sizeof c.deviceinfo.szDeviceIndexCode,
            FieldText(r.deviceinfo.szDeviceIndexCode, sizeof r.deviceinfo.szDeviceIndexCode));
  CopyField(c.deviceinfo.szYorlinURL, sizeof c.deviceinfo.szYorlinURL,
            FieldText(r.deviceinfo.szYorlinURL, sizeof r.deviceinfo.szYorlinURL));
  c.deviceinfo.iPort = r.deviceinfo.iPort;
  c.wembarinfo.iReserved = r.wembarinfo.iReserved;
  CopyField(c.wembarinfo.szWembarIp, sizeof c.wembarinfo.szWembarIp,
            FieldText(r.wembarinfo.szWembarIp, sizeof r.wembarinfo.szWembarIp));
  c.wembarinfo.iWembarPort = r.wembarinfo.iWembarPort;
  CopyField(c.wembarinfo.szCameraCode, sizeof c.wembarinfo.szCameraCode,
            FieldText(r.wembarinfo.szCameraCode, sizeof r.wembarinfo.szCameraCode));
  c.pfnResultCallback = r.pfnResultCallback;
  c.pUserData = r.pUserData;
}

int CTalkManage::StartTalk(const REQ_PARLUNE& request) {
  CopyRequest(request);
  // Set before either path begins, since TransformVoiceType, the capture callback and StopTalk
  // choose their branch by it.
  m_bCascade = request.bCascade != 0;
  const int result = m_bCascade ? StartTalk_WEMBAR(FieldText(m_request.wembarinfo.szWembarIp, 16),
                                                   m_request.wembarinfo.iWembarPort)
                                : StartTalk_PARGOSS(m_request.iVoiceType);
  int encodeType = 0;
  {
    // The cascade gateway's thread may be setting it meanwhile.
    std::lock_guard<std::recursive_mutex> hold(m_audioLock);
    encodeType = emEncodeType;
  }
  const std::string line = Format("Start talk local voiceType [%d] G722_3 G711U_2 G711A_1", encodeType);
  if (result != 0) {
    TALK_LOG(MIRREL_ERROR, "CTalkManage::StartTalk", line);
    // A start can fail halfway, with handles already open. StopTalk closes them, apart from a
    // cascade login, which is kept for the next start.
    StopTalk();
    return result;
  }
  // Until this is set PlayDeviceAudio drops what the device sends. On the cascade path local
  // capture may still be waiting for the voice type at this point, so status 0 means the gateway
  // took the talk, not that the microphone runs.
  m_bTalking = true;
  if (m_callback != nullptr) {
    PARLUNE_RESULT started{};
    started.iInstanceId = m_request.iInstanceId;
    started.iStatus = 0;
    started.pUserData = m_userData;
    m_callback(started);
  }
  m_bRecordRequested = m_request.bRecord != 0;
  if (m_bRecordRequested) StartRecord();
  TALK_LOG(MIRREL_INFO, "CTalkManage::StartTalk", line);
  return 0;
}

// Sets codec and name together under the lock, as the cascade gateway's thread may do so while the
// task thread reads them. The code comes from the gateway's message on the cascade path and from
// the request otherwise: 2 gives ORLINDE_CODEC_G711A and "G711A".
void CTalkManage::TransformVoiceType() {
  std::lock_guard<std::recursive_mutex> hold(m_audioLock);
  const int code = m_bCascade ? m_cascVoiceType.load() : iVoiceType;
  const VoiceTypeEntry& entry = VoiceTypeOf(code);
  emEncodeType = entry.codec;
  strVoiceType = entry.name;
  TALK_LOG(MIRREL_INFO, "CTalkManage::TransformVoiceType",
           Format("TransformVoiceType m_bCascade[%d] iVoiceType[%d] emEncodeType[%d] strVoiceType[%s]", m_bCascade ? 1 : 0,
                  code, emEncodeType, strVoiceType.c_str()));
}

// The sound card starts before the gateway login, so the capture thread can already be sending
// while the login runs; the handles it reads are atomic for that reason. On failure nothing is
// undone here, StartTalk does it.
int CTalkManage::StartTalk_PARGOSS(int voiceType) {
  iVoiceType = voiceType;
  TransformVoiceType();
  int result = StartCaptureLocalVoice();
  if (result != 0) {
    TALK_LOG(MIRREL_ERROR, "CTalkManage::StartTalk_PARGOSS", Gbk("StartCaptureLocalVoice error！"));
    return result;
  }
  result = StartCaptureDeviceVoice();
  if (result != 0) {
    TALK_LOG(MIRREL_ERROR, "CTalkManage::StartTalk_PARGOSS", Gbk("StartCaptureDeviceVoice error！"));
    return result;
  }
  return 0;
}

// Opens playback and capture on one card in a fixed order and returns at the first failure with
// the library's code. Handles opened by then stay in the members, and the caller must see to
// ReleaseLocalAudio: StartTalk does so through StopTalk, CascStartCaptureLocalVoice directly.
int CTalkManage::StartCaptureLocalVoice() {
  std::lock_guard<std::recursive_mutex> hold(m_audioLock);
  const char* method = "CTalkManage::StartCaptureLocalVoice";
  int32_t count = 0;
  int result = ORLINDE_GetSoundCardNum(&count);
  if (result != ORLINDE_OK) {
    TALK_LOG(MIRREL_ERROR, method, Gbk("获取系统声卡数量失败！"));
    return result;
  }
  std::memset(&m_soundCard, 0, sizeof m_soundCard);
  result = ORLINDE_GetOneSoundCardInfo(1, &m_soundCard);
  if (result != ORLINDE_OK) {
    TALK_LOG(MIRREL_ERROR, method, Gbk("获取指定声卡的设备信息失败！"));
    return result;
  }
  int32_t handle = -1;
  result = ORLINDE_CreatePlayHandle(&handle, &m_soundCard);
  if (result != ORLINDE_OK) {
    TALK_LOG(MIRREL_ERROR, method, Format("创建音频播放解码端口号失败！err:%d", ORLINDE_GetLastError(handle)));
    return result;
  }
  // Stored only after success, so ReleaseLocalAudio never meets a handle whose creation failed.
  m_playHandle = handle;
  handle = -1;
  result = ORLINDE_CreateCaptureHandle(&handle, &m_soundCard);
  if (result != ORLINDE_OK) {
    TALK_LOG(MIRREL_ERROR, method, Format("创建音频采集端口号失败！err:%d", ORLINDE_GetLastError(handle)));
    return result;
  }
  m_captureHandle = handle;
  // The callback is in place before capture starts, so the first frame has somewhere to go. It
  // carries this session's address, so capture must be stopped before the session is deleted.
  result = ORLINDE_RegisterOutputDataCallBack(handle, emEncodeType, OnLocalVoiceCaptured, this);
  if (result != ORLINDE_OK) {
    TALK_LOG(MIRREL_ERROR, method, Format("注册采集编码回调函数失败！err:%d", ORLINDE_GetLastError(handle)));
    return result;
  }
  result = ORLINDE_StartCapture(handle);
  if (result != ORLINDE_OK) {
    TALK_LOG(MIRREL_ERROR, method, Format("音频数据采集失败！err:%d", ORLINDE_GetLastError(handle)));
    return result;
  }
  return 0;
}

std::string CTalkManage::PargossErrorText(int code) {
  CErrorCodeToString* texts = CErrorCodeToString::Instance();
  return texts != nullptr ? texts->GetErrorText("PARGOSSClient", code) : std::string();
}

// Logs in, then opens the talk on that login. If the second step fails the login handle stays set,
// and the StopTalk that follows in StartTalk logs it out.
int CTalkManage::StartCaptureDeviceVoice() {
  const char* method = "CTalkManage::StartCaptureDeviceVoice";
  PARGOSS_LOGIN_INFO login;
  std::memset(&login, 0, sizeof login);
  CopyField(login.address, sizeof login.address, FieldText(m_request.deviceinfo.szYorlinURL, 16));
  const talk::TalkAccount account = talk::ReadTalkAccount();
  CopyField(login.user, sizeof login.user, account.user);
  CopyField(login.password, sizeof login.password, account.password);
  login.port = m_request.deviceinfo.iPort;
  PARGOSS_LOGIN_ANSWER answer;
  std::memset(&answer, 0, sizeof answer);
  iPargossHandle = PARGOSS_Login(&login, &answer);
  TALK_LOG(MIRREL_INFO, method, Format("StartTalk_PARGOSS szYorlinURL[%s], iPort[%d]", login.address, login.port));
  if (iPargossHandle == -1) {
    // Read straight after the failure, before another library call could replace it.
    const int code = PARGOSS_GetLastError();
    const std::string text = PargossErrorText(code);
    ReportError(Format("PARGOSS登陆失败！%s", text.c_str()));
    TALK_LOG(MIRREL_ERROR, method, Format("PARGOSS登陆失败,错误码：%d(%s)", code, text.c_str()));
    return -1;
  }
  PARGOSS_TALK_INFO talk;
  std::memset(&talk, 0, sizeof talk);
  CopyField(talk.deviceIndexCode, sizeof talk.deviceIndexCode, FieldText(m_request.deviceinfo.szDeviceIndexCode, 128));
  talk.value128 = 1;
  talk.callback = OnPargossTalkData;
  talk.user = this;
  TALK_LOG(MIRREL_INFO, method, Format("StartTalk_PARGOSS deviceinfo.szDeviceIndexCode[%s]", talk.deviceIndexCode));
  m_talkHandle = PARGOSS_StartParlune(iPargossHandle, &talk);
  if (m_talkHandle == -1) {
    const int code = PARGOSS_GetLastError();
    const std::string text = PargossErrorText(code);
    ReportError(Format("%s语音对讲失败,%s！", m_request.szDeviceName, text.c_str()));
    TALK_LOG(MIRREL_ERROR, method, Format("%s语音对讲失败,错误码：%d(%s)", talk.deviceIndexCode, code, text.c_str()));
    return -1;
  }
  return 0;
}

// Runs on the sound library's thread for a captured frame and hands it to the gateway in use,
// without taking m_audioLock, under which ReleaseLocalAudio stops capture.
void CTalkManage::OnLocalVoiceCaptured(const ORLINDE_FRAME* frame, void* user) {
  auto* session = static_cast<CTalkManage*>(user);
  if (frame == nullptr || session == nullptr) return;
  if (session->m_bCascade) {
    session->SendLocalDataToWembar(frame->data, frame->length);
  } else {
    session->SendLocalDataToPargoss(frame->data, frame->length);
  }
}

void CTalkManage::SendLocalDataToPargoss(const void* data, int length) {
  PARGOSS_TALK_DATA talkData;
  std::memset(&talkData, 0, sizeof talkData);
  talkData.talk = m_talkHandle;
  talkData.length = length;
  talkData.data = data;
  if (PARGOSS_SendTalkData(iPargossHandle, &talkData) != 0) {
    TALK_LOG(MIRREL_ERROR, "CTalkManage::SendLocalDataToPargoss",
             Format("SendLocalDataToPargoss PARGOSS_SendTalkData error[%d], clientHandle[%d], TalkHandle[%d],data[%p] len[%d]",
                    PARGOSS_GetLastError(), iPargossHandle.load(), m_talkHandle.load(), data, length));
    return;
  }
  TALK_LOG(MIRREL_INFO, "CTalkManage::SendLocalDataToPargoss", "SendLocalDataToPargoss end");
}

int32_t CTalkManage::OnPargossTalkData(int32_t voiceType, const void* data, int32_t length, void* user) {
  auto* session = static_cast<CTalkManage*>(user);
  if (session != nullptr) session->OnDeviceAudio(voiceType, data, length);
  return 0;
}

void CTalkManage::OnDeviceAudio(int voiceType, const void* data, int length) {
  // A negative type means none is known yet: cascade audio that arrives before the first voice
  // type message carries -1 and is neither played nor recorded.
  if (voiceType < 0) return;
  PlayDeviceAudio(voiceType, data, length);
  if (m_bRecording) m_audioCap.Write(data, length);
}

void CTalkManage::PlayDeviceAudio(int voiceType, const void* data, int length) {
  if (data == nullptr || length < 0 || !m_bTalking) return;
  // Read once, because ReleaseLocalAudio on another thread may set the member to -1 between the
  // calls below.
  const int handle = m_playHandle;
  // The first packet's voice type fixes the decoder; a different type in later packets has no
  // effect until StopTalk clears the flag.
  if (!m_bStreamOpened) {
    ORLINDE_OpenStream(handle, VoiceTypeOf(voiceType).codec);
    ORLINDE_StartPlay(handle);
    m_bStreamOpened = true;
  }
  ORLINDE_InputStreamData(handle, data, length);
}

// The -1 marks make a repeated call do nothing, which StopTalk relies on when it releases twice on
// the cascade path.
void CTalkManage::ReleaseLocalAudio() {
  std::lock_guard<std::recursive_mutex> hold(m_audioLock);
  if (m_captureHandle != -1) {
    ORLINDE_StopCapture(m_captureHandle);
    ORLINDE_ReleaseCaptureHandle(m_captureHandle);
    m_captureHandle = -1;
  }
  if (m_playHandle != -1) {
    ORLINDE_StopPlay(m_playHandle);
    ORLINDE_ReleasePlayHandle(m_playHandle);
    m_playHandle = -1;
  }
}

// Local capture ends first so that no new frames go into a closing talk. The gateway follows, and
// the recording closes last, so device audio that arrives until then can still be kept. With
// nothing started, the handle checks leave each step without effect.
int CTalkManage::StopTalk() {
  ReleaseLocalAudio();
  if (m_bCascade) {
    StopTalk_WEMBAR();
    // A voice type that came while the talk was being stopped may have
    // started capture again.
    ReleaseLocalAudio();
  } else {
    StopTalk_PARGOSS();
  }
  m_bStreamOpened = false;
  m_bTalking = false;
  if (m_bRecording) StopRecord();
  return 0;
}

// The talk lives inside the login, so it is stopped before the logout. Both handles return to -1
// even when the library reports an error, so a second call does not try again.
void CTalkManage::StopTalk_PARGOSS() {
  const char* method = "CTalkManage::StopTalk_PARGOSS";
  TALK_LOG(MIRREL_INFO, method, Format("StopTalk_PARGOSS iPargossHandle.load()[%d]", iPargossHandle.load()));
  if (iPargossHandle != -1 && m_talkHandle != -1) {
    if (PARGOSS_StopParlune(iPargossHandle, m_talkHandle) == -1) {
      const int code = PARGOSS_GetLastError();
      TALK_LOG(MIRREL_ERROR, method,
               Format("%s停止语音对讲失败,错误码：%d(%s)", m_request.deviceinfo.szDeviceIndexCode, code, PargossErrorText(code).c_str()));
    }
    m_talkHandle = -1;
  }
  if (iPargossHandle != -1) {
    if (PARGOSS_Logout(iPargossHandle) == -1) {
      const int code = PARGOSS_GetLastError();
      TALK_LOG(MIRREL_ERROR, method, Format("PARGOSS登出失败,错误码：%d(%s)", code, PargossErrorText(code).c_str()));
    }
    iPargossHandle = -1;
  }
}

void CTalkManage::ReportError(const std::string& text) {
  if (m_callback == nullptr || text.empty()) return;
  PARLUNE_RESULT failed{};
  CopyField(failed.szText, sizeof failed.szText, text);
  failed.iInstanceId = m_request.iInstanceId;
  failed.iStatus = -1;
  failed.pUserData = m_userData;
  m_callback(failed);
}

void CTalkManage::StartRecord() {
  std::string codec;
  {
    // The cascade gateway's thread may be changing the name, so it is copied under the lock.
    std::lock_guard<std::recursive_mutex> hold(m_audioLock);
    codec = strVoiceType;
  }
  m_audioCap.Init(FieldText(m_request.szRecordPath, 512), FieldText(m_request.szDeviceName, 512), codec);
  // Audio from now on is kept; until the file is open the recorder drops it.
  m_bRecording = true;
  m_audioCap.Open();
}

void CTalkManage::StopRecord() {
  m_audioCap.Close();
  m_bRecording = false;
}
