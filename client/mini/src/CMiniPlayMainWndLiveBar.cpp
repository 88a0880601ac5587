// The compact player's live bar: each click code becomes its worker command
// for the window key 200, its texts and its operation-log record.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "codepage/codepage.h"
#include "core/ClientConfigMgr.h"
#include "protocol/ClipRecordParam.h"
#include "protocol/PlayCtrlParams.h"
#include "protocol/PtzCtrlParam.h"
#include "protocol/SnapshotParam.h"
#include "core/TaskInfoMgr.h"
#include "protocol/VoiceTalkParam.h"
#include "protocol/WorkCmd.h"
#include "core/WorkProcessMgr.h"
#include "dialogs/MyMessageBox.h"
#include "live/CPlayRealMainWnd.h"
#include "live/CameraPlatLog.h"
#include "mfc/CFileDialog.h"
#include "mini/CMiniPlayMainWnd.h"
#include "winapi/winbase.h"

namespace {

constexpr char kLiveRight[] = "vaz_010100";
constexpr char kPtzRight[] = "vaz_010200";
constexpr char kClipRight[] = "vaz_010400";
constexpr char kTalkRight[] = "vaz_010500";
constexpr DWORD kShortestClipMs = 5000;
constexpr UINT kClosePlayer = 11071;
constexpr int kPlayWorker = 1;

std::string Field(const char* text, size_t width) { return std::string(text, strnlen(text, width)); }

// The record is sent as its raw bytes, so it must be plain data: a std::string member would send
// its internals instead of its text.
template <typename Record>
void Send(int cmd, const Record& record) {
  CWorkProcessMgr::GetInstance()->SendCmd(kPlayWorker, cmd, &record, sizeof record);
}

std::string WithCode(const char* utf8Format, const std::string& code) {
  char text[512];
  std::snprintf(text, sizeof text, utf8Format, code.c_str());
  return text;
}

}  // namespace

// Where two codes share a handler, the comparison becomes its flag and the lower code is the "on"
// one. Code 3, for example, calls Fun_OnRecordBtnClick with start 0 and the five second rule on, a
// stop by the user. Codes 18 and 20 to 22 do nothing.
void CMiniPlayMainWnd::OnRealCtrlBarClick(int code) {
  switch (code) {
    case 1: Fun_OnSnapBtnClick(kLiveKey); return;
    case 2:
    case 3: Fun_OnRecordBtnClick(kLiveKey, code == 2, 1); return;
    case 4:
    case 5:
      m_bPTZShown = code == 4 ? 1 : 0;
      m_videoWnd.ShowPTZButtons(m_bPTZShown);
      return;
    case 6:
    case 7: Fun_DigitalZoom(kLiveKey, code == 6); return;
    case 8:
    case 9: Fun_3DZoom(code == 8); return;
    case 10: OpenVideoParam(kLiveKey); return;
    case 11:
    case 12: Fun_InstantPlayBack(code == 11); return;
    case 13: Fun_InstantSave(); return;
    case 14:
    case 15: Send(PLAY_CMD_INSTANT_PAUSE, PLAY_WND_FLAG_PARAM{kLiveKey, code == 14 ? 1 : 0}); return;
    case 16:
    case 17: {
      FRAME_STEP_PARAM step;
      step.windowKey = kLiveKey;
      step.source = 0;
      step.step = code == 16 ? 0 : 1;
      Send(PLAY_CMD_FRAME_STEP, step);
      return;
    }
    case 19:
      // Play is stopped before the dialog is asked to close. The message is posted, so the dialog
      // handles it after this click has returned and not in the middle of the bar's own handler.
      Fun_StopPlayReal();
      ::PostMessageA(ResultDialog(), kClosePlayer, 0, 0);
      return;
    case 23:
    case 24: Fun_ToWall(code == 23); return;
    case 25: AddImpact(kLiveKey); return;
    case 26: Fun_StartPlayReal(); return;
    case 27:
    case 28: Fun_TalkCtrl(code == 27); return;
    default: return;
  }
}

// The playback bar's codes whose actions are the live bar's, under the key
// 100; true when taken.
bool CMiniPlayMainWnd::OnSharedBarCode(int code) {
  switch (code) {
    case 1: Fun_OnSnapBtnClick(kPlaybackKey); return true;
    case 2:
    case 3: Fun_OnRecordBtnClick(kPlaybackKey, code == 2, 1); return true;
    case 6: OpenVideoParam(kPlaybackKey); return true;
    case 14:
      // The code counts as taken even when the action is not allowed, so the caller does not go on
      // looking for another meaning.
      if (IsActionAllowed()) OpenTimeCorrection();
      return true;
    case 17: AddImpact(kPlaybackKey); return true;
    default: return false;
  }
}

void CMiniPlayMainWnd::AddImpact(int key) {
  CELL_IMPACT_PARAM impact;
  impact.windowKey = key;
  impact.mainWnd = ResultDialog();
  codepage::CopyField(impact.indexCode, Field(m_camera.indexCode, sizeof m_camera.indexCode));
  Send(PLAY_CMD_ADD_IMPACT, impact);
}

// The compact dialog, also while full screen has moved this window away.
HWND CMiniPlayMainWnd::ResultDialog() const { return m_bFullScreen ? m_hSavedParent : ::GetParent(m_hWnd); }

// Anything but the live bar counts as playback, also when there is no current bar.
int CMiniPlayMainWnd::CurrentKey() const {
  return m_pCurBar != nullptr && m_pCurBar == m_pLiveBar.get() ? kLiveKey : kPlaybackKey;
}

// The name is stored in GBK and the format is UTF-8, so the name is converted before the two are
// joined and the whole goes back to GBK for the box. A format without %s ignores the extra
// argument. Text beyond 399 bytes is cut.
void CMiniPlayMainWnd::ShowBox(const char* utf8Format, bool withCameraName) {
  char text[400];
  std::snprintf(text, sizeof text, utf8Format,
                withCameraName ? codepage::GbkToUtf8(Field(m_camera.cameraName, sizeof m_camera.cameraName)).c_str()
                               : "");
  CMyMessageBox::Show(codepage::Utf8ToGbk(text), 0, this);
}

void CMiniPlayMainWnd::Fun_OnSnapBtnClick(int key) {
  if (!IsActionAllowed()) return;
  SNAP_CONFIG_INFO config;
  CClientConfigMgr::GetInstance()->GetSnapConfig(config);
  SNAPSHOT_PARAM snapshot;
  snapshot.windowKey = key;
  // Any configured value other than 1 falls back to format 0.
  snapshot.pictureFormat = config.pictureFormat == 1 ? 1 : 0;
  snapshot.quality = 100;
  codepage::CopyField(snapshot.folder, Field(config.pictureFolder, sizeof config.pictureFolder));
  codepage::CopyField(snapshot.cameraName, Field(m_camera.cameraName, sizeof m_camera.cameraName));
  snapshot.resultWindow = ResultDialog();
  codepage::CopyField(snapshot.decoderTag, Field(m_camera.decoderTag, sizeof m_camera.decoderTag));
  Send(PLAY_CMD_SNAPSHOT, snapshot);
  char content[200];
  // Nothing here sets pictureCount, so the number logged is the record's default.
  std::snprintf(content, sizeof content, "预览监控点%s抓取图片%d张",
                Field(m_camera.indexCode, sizeof m_camera.indexCode).c_str(), snapshot.pictureCount);
  PostCameraPlatLog(m_camera, "开始", content, kLiveRight);
}

// One clip state serves both bars, so the flag and both buttons change together whichever bar is
// on show.
void CMiniPlayMainWnd::ShowRecordState(int recording) {
  m_bClipRunning = recording;
  if (m_pLiveBar) m_pLiveBar->SetButtonState(1, recording);
  if (m_pPlayBackBar) m_pPlayBackBar->SetRecordState(recording);
}

// The rule off is the stop a cell's end sends: a clip never outlives its
// cell, so that stop is sent in every state.
void CMiniPlayMainWnd::Fun_OnRecordBtnClick(int key, int start, int fiveSecondRule) {
  // The stop button passes (0, 1) and the end of a cell (0, 0). Only the second skips the
  // IsActionAllowed test and the five second rule.
  const bool endOfCell = !start && !fiveSecondRule;
  if (!IsActionAllowed() && !endOfCell) return;
  // The new state is shown in advance and corrected by the refusals below: a missing right sets it
  // to 0, a stop that comes too early sets it back to 1 because the clip runs on.
  ShowRecordState(start ? 1 : 0);
  CLIP_RECORD_PARAM clip;
  clip.windowKey = key;
  clip.resultWindow = ResultDialog();
  const std::string code = Field(m_camera.indexCode, sizeof m_camera.indexCode);
  if (!CTaskInfoMgr::GetInstance()->CheckPrivilege(code, kClipRight)) {
    ShowRecordState(0);
    ShowBox("没有监控点(%s)的保存录像权限", true);
    return;
  }
  if (start) {
    SNAP_CONFIG_INFO config;
    CClientConfigMgr::GetInstance()->GetSnapConfig(config);
    clip.action = 0;
    codepage::CopyField(clip.folder, Field(config.recordFolder, sizeof config.recordFolder));
    clip.maxFileSize = static_cast<int32_t>(config.recordPacketSize);
    codepage::CopyField(clip.cameraName, Field(m_camera.cameraName, sizeof m_camera.cameraName));
    // The five second rule measures from here, the moment of the request and not of the first
    // recorded picture.
    m_dwClipStartTick = GetTickCount();
  } else {
    // The unsigned difference stays right when the tick count wraps round: a start at 0xFFFFFF00
    // and a stop at 0x100 give 0x200, 512 ms, which is refused as too short.
    if (fiveSecondRule && GetTickCount() - m_dwClipStartTick < kShortestClipMs) {
      ShowRecordState(1);
      ShowBox("抓录时间不能小于5秒", false);
      return;
    }
    clip.action = 1;
  }
  ShowRecordState(start ? 1 : 0);
  Send(PLAY_CMD_CLIP_RECORD, clip);
  PostCameraPlatLog(m_camera, start ? "开始" : "停止",
                    WithCode(start ? "预览监控点%s开始截取录像" : "预览监控点%s停止截取录像", code), kClipRight);
}

void CMiniPlayMainWnd::Fun_DigitalZoom(int key, int on) {
  if (m_pLiveBar && key == kLiveKey) m_pLiveBar->SetButtonState(3, on ? 1 : 0);
  m_videoWnd.SetDigitalZoomMode(on ? 1 : 0);
  DIGITAL_ZOOM_PARAM zoom;
  zoom.windowKey = key;
  // The worker's value runs against the parameter: 0 switches the zoom on and 1 switches it off.
  // ZOOM3D_PARAM below follows the same rule.
  zoom.mode = on ? 0 : 1;
  Send(PLAY_CMD_DIGITAL_ZOOM, zoom);
}

void CMiniPlayMainWnd::Fun_3DZoom(int on) {
  // The picture window and the button change ahead of the IsActionAllowed test, so ending the zoom
  // clears the screen even when no command may be sent.
  m_videoWnd.Set3DZoomMode(on ? 1 : 0);
  if (m_pLiveBar) m_pLiveBar->SetButtonState(4, on ? 1 : 0);
  if (!IsActionAllowed()) return;
  // The right is needed only for switching on; a zoom already running can be ended without it.
  if (on && !CTaskInfoMgr::GetInstance()->CheckPrivilege(Field(m_camera.indexCode, sizeof m_camera.indexCode),
                                                         kPtzRight)) {
    ShowBox("没有监控点(%s)的云台控制权限", true);
    m_videoWnd.Set3DZoomMode(0);
    if (m_pLiveBar) m_pLiveBar->SetButtonState(4, 0);
    return;
  }
  ZOOM3D_PARAM zoom;
  zoom.windowKey = kLiveKey;
  zoom.mode = on ? 0 : 1;
  zoom.reserved = 0;
  Send(PLAY_CMD_ZOOM3D, zoom);
  if (m_pLiveBar) m_pLiveBar->SetButtonState(4, on ? 1 : 0);
}

void CMiniPlayMainWnd::Fun_InstantPlayBack(int on) {
  if (m_pLiveBar) m_pLiveBar->Relayout(on ? 1 : 0);
  if (!IsActionAllowed()) return;
  INSTANT_PLAYBACK_PARAM instant;
  instant.windowKey = kLiveKey;
  instant.start = on ? 1 : 0;
  // Results come to this window and not to the dialog as with the snapshot and the clip, since the
  // progress message of the instant playback is admitted here in OnCreate.
  instant.resultWnd = m_hWnd;
  instant.videoWnd = m_videoWnd.GetSafeHwnd();
  Send(PLAY_CMD_INSTANT_PLAYBACK, instant);
}

void CMiniPlayMainWnd::Fun_InstantSave() {
  if (!IsActionAllowed()) return;
  const time_t now = std::time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  const std::string name =
      CPlayRealMainWnd::InstantSaveName(local, Field(m_camera.cameraName, sizeof m_camera.cameraName));
  CFileDialog dialog(FALSE, ".mp4", name.c_str(), 2099459, "MP4 (*.mp4)|*.mp4|All Files (*.*)|*.*||", this);
  if (dialog.DoModal() != IDOK) return;
  const std::string path = dialog.GetPathName().GetString();
  // The proposed name is counted on top of the chosen path, which normally ends in it already.
  // With a name of 40 bytes a path of 214 bytes passes and one of 215 is refused. Nothing has been
  // sent at this point.
  if (path.size() + name.size() > 254) {
    ShowBox("路径过长，无法保存！", false);
    return;
  }
  INSTANT_SAVE_PARAM save;
  save.windowKey = kLiveKey;
  save.mainWnd = ResultDialog();
  codepage::CopyField(save.filePath, path);
  Send(PLAY_CMD_INSTANT_SAVE, save);
  PostCameraPlatLog(m_camera, "开始",
                    WithCode("监控点%s保存即时回放录像", Field(m_camera.indexCode, sizeof m_camera.indexCode)),
                    kLiveRight);
}

void CMiniPlayMainWnd::Fun_PTZCtrl(int code, int stop) {
  if (!IsActionAllowed()) return;
  // A non-zero stop needs no right, so a movement under way can be ended whatever the rights say.
  if (stop == 0 &&
      !CTaskInfoMgr::GetInstance()->CheckPrivilege(Field(m_camera.indexCode, sizeof m_camera.indexCode), kPtzRight)) {
    ShowBox("没有监控点(%s)的云台控制权限", true);
    return;
  }
  // The player sends no speed or number of its own: only the preset call
  // carries one.
  PTZ_CTRL_PARAM ptz;
  ptz.windowKey = kLiveKey;
  ptz.info.command = code;
  ptz.info.action = stop;
  ptz.info.param = 0;
  ptz.info.speed = 0;
  // The preset number is used up by its first call. With entryNumber 5 the first successful start
  // sends command 39 with 5 and sets the number to -1, so OnPlayStartResult skips the call on
  // later starts. A refusal above returns earlier and keeps the number.
  if (code == 39 && m_camera.entryNumber != -1) {
    ptz.info.param = m_camera.entryNumber;
    m_camera.entryNumber = -1;
  }
  Send(PLAY_CMD_PTZ, ptz);
}

void CMiniPlayMainWnd::Fun_TalkCtrl(int start) {
  const std::string code = Field(m_camera.indexCode, sizeof m_camera.indexCode);
  if (!CTaskInfoMgr::GetInstance()->CheckPrivilege(code, kTalkRight)) {
    // The refused click may have left the button pressed, so button and text go back to their idle
    // look before the box opens.
    if (m_pLiveBar) {
      m_pLiveBar->SetButtonState(13, 0);
      m_pLiveBar->SetTalkText(CString(codepage::Utf8ToGbk("语音对讲").c_str()));
    }
    ShowBox("没有监控点(%s)的设备对讲权限", true);
    return;
  }
  VOICE_CONFIG_INFO voice;
  CClientConfigMgr::GetInstance()->GetVoiceConfig(voice);
  VOICE_TALK_PARAM talk;
  talk.windowKey = kLiveKey;
  talk.mainWnd = ResultDialog();
  // As with the clip, 0 starts and 1 stops, the reverse of the parameter.
  talk.action = start ? 0 : 1;
  codepage::CopyField(talk.cameraName, Field(m_camera.cameraName, sizeof m_camera.cameraName));
  codepage::CopyField(talk.entrySubCode, Field(m_camera.entrySubCode, sizeof m_camera.entrySubCode));
  talk.voiceSetting = voice.value;
  codepage::CopyField(talk.recordFolder, Field(voice.folder, sizeof voice.folder));
  // Button and text change at once, without waiting for the worker. When starting, a filled
  // entrySubCode selects the linked talk's text and an empty one the device talk's.
  if (m_pLiveBar) {
    m_pLiveBar->SetButtonState(13, start ? 1 : 0);
    const char* text = !start ? "语音对讲" : talk.entrySubCode[0] != '\0' ? "正在联动对讲" : "正在设备对讲";
    m_pLiveBar->SetTalkText(CString(codepage::Utf8ToGbk(text).c_str()));
  }
  Send(PLAY_CMD_VOICE_TALK, talk);
}

// With playing 0, whatever still runs is switched off through its own handler, so the worker, the
// buttons and the picture window stay in step. The tests before the calls avoid off commands for
// functions that are not running.
void CMiniPlayMainWnd::ResetRealCtrlBar(int playing) {
  if (!playing && m_pLiveBar) {
    // The second 0 waives the five second rule, so a clip only two seconds old still ends with its
    // cell.
    if (m_pLiveBar->GetRecordState()) Fun_OnRecordBtnClick(kLiveKey, 0, 0);
    if (m_videoWnd.IsDigitalZoomMode()) Fun_DigitalZoom(kLiveKey, 0);
    if (m_videoWnd.Is3DZoomMode()) Fun_3DZoom(0);
    if (m_pLiveBar->IsInstantLayout()) Fun_InstantPlayBack(0);
    m_bPTZShown = 0;
    m_videoWnd.ShowPTZButtons(0);
  }
  if (m_pLiveBar) m_pLiveBar->SetButtonState(2, 0);
  // Skipped in playback mode, so that resetting the live bar cannot turn the tool strip to live
  // mode while a playback is on show.
  if (!m_nPlaybackMode) m_toolBar.SetMode(0, playing);
}
