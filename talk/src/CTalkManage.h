// One two-way voice talk between this PC and a device, through the access
// gateway or a cascade gateway: the gateway login and talk, the local sound
// card's capture and playback, and the recording of what the device says.
// Started and stopped on the controller's task thread; the gateways' and
// the sound library's threads call in with audio and messages.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "CAudioCap.h"
#include "orlinde/orlinde.h"
#include "parlune/parlune.h"

class CTalkManage {
 public:
  CTalkManage();
  ~CTalkManage();
  CTalkManage(const CTalkManage&) = delete;
  CTalkManage& operator=(const CTalkManage&) = delete;

  void SetResultCallback(PARLUNE_RESULT_CALLBACK callback, void* user);
  // 0 when the talk runs; the host hears the outcome through the callback.
  int StartTalk(const REQ_PARLUNE& request);
  int StopTalk();
  bool IsTalking() const { return m_bTalking; }

  // The gateways' and the sound library's callbacks.
  static int32_t OnPargossTalkData(int32_t voiceType, const void* data, int32_t length, void* user);
  static int CASC_TalkMsgCB(int32_t session, int32_t type, int32_t code, const char* text, void* user);
  static int CASC_TalkStreamCB(int32_t session, int32_t type, const void* data, int32_t length, void* user);
  static void OnLocalVoiceCaptured(const ORLINDE_FRAME* frame, void* user);

 private:
  void CopyRequest(const REQ_PARLUNE& request);
  void TransformVoiceType();
  int StartTalk_PARGOSS(int voiceType);
  int StartCaptureLocalVoice();
  int StartCaptureDeviceVoice();
  int StartTalk_WEMBAR(const std::string& address, int port);
  int ConnectToWembar(const std::string& address, int port);
  void GetLocalHostIP();
  void CascStartCaptureLocalVoice(int voiceType);
  void SendLocalDataToPargoss(const void* data, int length);
  void SendLocalDataToWembar(const void* data, int length);
  void OnDeviceAudio(int voiceType, const void* data, int length);
  void PlayDeviceAudio(int voiceType, const void* data, int length);
  void ReleaseLocalAudio();
  void StopTalk_PARGOSS();
  void StopTalk_WEMBAR();
  void ReportError(const std::string& text);
  void StartRecord();
  void StopRecord();
  std::string PargossErrorText(int code);

  bool m_bCascade = false;
  REQ_PARLUNE m_request;
  std::atomic<int> m_playHandle{-1};
  std::atomic<int> m_captureHandle{-1};
  // Read by the capture thread while the task thread logs in.
  std::atomic<int> m_talkHandle{-1};
  std::atomic<int> iPargossHandle{-1};
  int iVoiceType = -1;
  bool m_bStreamOpened = false;  // the gateway's thread only
  std::atomic<bool> m_bTalking{false};
  ORLINDE_SOUNDCARD_INFO m_soundCard;
  CAudioCap m_audioCap;
  bool m_bRecordRequested = false;
  std::atomic<bool> m_bRecording{false};
  void* m_userData = nullptr;
  std::string m_localIp;
  std::atomic<int> iCascClientHandle{-1};
  std::atomic<int> CascTalkSessionID{-1};
  std::atomic<int> m_cascVoiceType{-1};
  std::string strVoiceType = "G722";
  int emEncodeType = ORLINDE_CODEC_G722;
  PARLUNE_RESULT_CALLBACK m_callback = nullptr;
  // Local capture and playback start on the task thread or, on the cascade
  // path, on the gateway's thread when the voice type comes.
  std::recursive_mutex m_audioLock;
};
