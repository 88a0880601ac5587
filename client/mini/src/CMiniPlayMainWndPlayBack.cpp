// The compact player's playback: the playback bar, the time panel and the
// toolbar, the mode switch, starting, stopping, pausing and stepping under
// the window key 100, and the worker's playback results.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "codepage/codepage.h"
#include "core/ClientConfigMgr.h"
#include "core/PlayCmdBuilder.h"
#include "protocol/PlayCtrlParams.h"
#include "common/PlayErrorMsg.h"
#include "protocol/PlaybackStartInfo.h"
#include "core/TaskInfoMgr.h"
#include "protocol/WorkCmd.h"
#include "core/WorkProcessMgr.h"
#include "protocol/WorkResultInfo.h"
#include "protocol/WorkResultMsg.h"
#include "dialogs/DialogMessages.h"
#include "dialogs/MyMessageBox.h"
#include "live/CameraPlatLog.h"
#include "live/LiveStreamService.h"
#include "mini/CMiniPlayMainWnd.h"
#include "mirrel/mirrel.h"
#include "playback/CTimeSelectDlg.h"
#include "solvind32/Solvind32.h"
#include "winapi/winuser.h"

namespace {

constexpr UINT kPlayBackBarId = 4098;
// The message that brings the playback bar's button codes to OnPlayBackMessage, with the code in
// wParam.
constexpr UINT kPlayBackBarCode = 11034;
constexpr UINT kClosePlayer = 11071;
constexpr int kPlayWorker = 1;
constexpr char kQueryRight[] = "vaz_020200";
constexpr char kPlayRight[] = "vaz_020100";
// A button's index for SetButtonState, which is not its click code: pause is button 6, but its
// clicks arrive as 12 and 13.
constexpr int kPauseButton = 6;
constexpr int kZoomButton = 2;

// The literals here are UTF-8. Texts for the status line and the dialogs pass through this, while
// those for the platform log are handed over as they are.
std::string Gbk(const char* utf8) { return codepage::Utf8ToGbk(utf8); }

std::string Text(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

std::string TimeText(uint32_t t) {
  const time_t tt = t;
  std::tm tm{};
  localtime_r(&tt, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
  return text;
}

// Takes formats with at most three %s and no other conversion; arguments a format doesn't use are
// ignored. The result is cut at 511 bytes.
std::string Format(const char* utf8Format, const std::string& a, const std::string& b = {},
                   const std::string& c = {}) {
  char text[512];
  std::snprintf(text, sizeof text, utf8Format, a.c_str(), b.c_str(), c.c_str());
  return text;
}

// Drops SendCmd's result. Fun_StartPlayBack needs it and so calls SendCmd itself.
template <typename T>
void Send(int cmd, const T& record) {
  CWorkProcessMgr::GetInstance()->SendCmd(kPlayWorker, cmd, &record, sizeof record);
}

// Today from 00:00:00 to 23:59:59, local time.
void Today(uint32_t& begin, uint32_t& end) {
  const time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
  // Daylight saving may differ between now and midnight, so mktime has to work it out for the new
  // time.
  tm.tm_isdst = -1;
  begin = static_cast<uint32_t>(std::mktime(&tm));
  // 86399 is 24 * 3600 - 1.
  end = begin + 86399;
}

}  // namespace

void CMiniPlayMainWnd::CreatePlayBackChildren() {
  m_timeWnd.CreateTimeWnd(this);
  // Both callbacks hold this window's pointer, so the time window must not call them once this
  // object is gone.
  m_timeWnd.SetSpanAsk([this](const std::string& title, uint32_t& begin, uint32_t& end) {
    return AskSpan(title, begin, end);
  });
  m_timeWnd.SetMessageBox([this](const std::string& text) { CMyMessageBox::Show(text, 0, this); });
  m_toolBar.CreateToolBar(this);
  m_pPlayBackBar = std::make_unique<CPlayBackCtrlWnd>();
  m_pPlayBackBar->CreateBar(this, kPlayBackBarId);
  m_pPlayBackBar->ShowWindow(SW_HIDE);
}

// Each window is checked before it is destroyed, so this also works after a partial creation or a
// second time. The time panel and the toolbar are plain members: only their windows go, the
// objects stay.
void CMiniPlayMainWnd::DestroyPlayBackChildren() {
  if (m_pConfigDlg && m_pConfigDlg->GetSafeHwnd()) m_pConfigDlg->DestroyWindow();
  m_pConfigDlg.reset();
  if (m_pPlayBackBar && m_pPlayBackBar->GetSafeHwnd()) m_pPlayBackBar->DestroyWindow();
  m_pPlayBackBar.reset();
  if (m_timeWnd.GetSafeHwnd()) m_timeWnd.DestroyWindow();
  if (m_toolBar.GetSafeHwnd()) m_toolBar.DestroyWindow();
}

// The compact dialog, also while full screen has moved this window away.
HWND CMiniPlayMainWnd::MainDialog() const {
  // The parent is only the fallback, for when the application names no main window.
  if (CWnd* main = AfxGetMainWnd()) return main->GetSafeHwnd();
  return m_bFullScreen ? m_hSavedParent : ::GetParent(m_hWnd);
}

// Blocks until the dialog closes. begin and end supply its first values and are written only on
// OK, so after a cancel the caller's span is unchanged.
bool CMiniPlayMainWnd::AskSpan(const std::string& gbkTitle, uint32_t& begin, uint32_t& end) {
  CTimeSelectDlg dlg(this);
  dlg.SetTitle(gbkTitle);
  dlg.SetTimeRange(begin, end);
  if (dlg.DoModal() != IDOK) return false;
  begin = static_cast<uint32_t>(dlg.GetBeginTime());
  end = static_cast<uint32_t>(dlg.GetEndTime());
  return true;
}

void CMiniPlayMainWnd::SetEasyMode(int easy) {
  m_nEasyMode = easy;
  m_timeWnd.HideTimeButtons(easy);
}

// Playback starts, rights checks and log entries all read m_camera, so a new camera has to be set
// here before Fun_StartPlayBack.
void CMiniPlayMainWnd::SetTaskInfo(const TASK_BEGIN_INFO& camera) {
  m_camera = camera;
  m_timeWnd.SetCameraIndexCode(Text(camera.indexCode, sizeof camera.indexCode));
}

// All buttons start usable; 3 and 8 are then switched off, 4 too in easy mode, and 9 follows the
// camera's impactFlag. That flag comes from m_camera, so SetTaskInfo has to run first.
void CMiniPlayMainWnd::InitPlayBackBarStates(int easy) {
  if (!m_pPlayBackBar) return;
  int flags[PlayBackCtrlModel::kFlagCount];
  for (int& f : flags) f = 1;
  flags[3] = flags[8] = 0;
  flags[4] = easy ? 0 : 1;
  flags[9] = m_camera.impactFlag;
  m_pPlayBackBar->SetButtonStates(flags, PlayBackCtrlModel::kFlagCount);
}

// Swaps the bars, panel and toolbar and stops what was playing, but starts nothing: the caller
// does that after a result of 1. It returns 0 only when the user cancels the time dialog, and by
// then nothing has been stopped or hidden. ask has no effect on the way back to live view.
int CMiniPlayMainWnd::SwitchPlayMode(int playback, int ask) {
  if (playback) {
    // A zero at either end means no span has been chosen, and both ends are then replaced.
    if (m_nBegin == 0 || m_nEnd == 0) Today(m_nBegin, m_nEnd);
    uint32_t begin = m_nBegin, end = m_nEnd;
    if (ask) {
      if (!AskSpan(Gbk("回放时间"), begin, end)) return 0;
      m_nBegin = begin;
      m_nEnd = end;
    }
    // Leaving live view stops it: the worker never plays both for one player.
    Fun_StopPlayReal();
    m_nPlaybackMode = 1;
    if (m_pLiveBar) m_pLiveBar->ShowWindow(SW_HIDE);
    m_pCurBar = m_pPlayBackBar.get();
    m_timeWnd.TimeBar().SetRange(m_nBegin, m_nEnd);
    m_toolBar.SetMode(1, 0);
  } else {
    // Has to come before the mode is cleared: with m_nPlaybackMode at 0 Fun_StopPlayBack returns
    // at once, and the worker would never get the stop.
    Fun_StopPlayBack();
    m_nPlaybackMode = 0;
    if (m_pPlayBackBar) m_pPlayBackBar->ShowWindow(SW_HIDE);
    m_pCurBar = m_pLiveBar.get();
    if (m_timeWnd.GetSafeHwnd()) m_timeWnd.ShowWindow(SW_HIDE);
    // A playback just stopped leaves kStopped, which gives 0. The 1 is for a call made while live
    // view was already playing.
    m_toolBar.SetMode(0, m_state == kPlaying ? 1 : 0);
  }
  Relayout();
  return 1;
}

// Stops what runs, checks the rights, finds the stream service and sends the start record. The way
// out through any failure is a status text and a return before kStarting is set. After a
// successful send the state stays kStarting until OnPlayBackStarted reports the outcome.
void CMiniPlayMainWnd::Fun_StartPlayBack(uint32_t begin, uint32_t end) {
  Fun_StopPlayReal();
  Fun_StopPlayBack();
  InitCtrlBarStates(m_nEasyMode);
  // Zero for both ends keeps the span already held.
  if (begin != 0 || end != 0) {
    m_nBegin = begin;
    m_nEnd = end;
  }
  m_nPlaybackMode = 1;
  const std::string name = Text(m_camera.cameraName, sizeof m_camera.cameraName);
  const std::string code = Text(m_camera.indexCode, sizeof m_camera.indexCode);
  mirrel_write(MIRREL_TRACE, "MainUI", "<%d>\t<%s>,PlayBack Start %s(%s) %s %s", __LINE__,
               "CMiniPlayMainWnd::Fun_StartPlayBack", name.c_str(), code.c_str(), TimeText(m_nBegin).c_str(),
               TimeText(m_nEnd).c_str());
  CTaskInfoMgr* store = CTaskInfoMgr::GetInstance();
  // Both rights are needed, and they are checked before the time bar is cleared or anything is
  // sent to the worker.
  if (!store->CheckPrivilege(code, kQueryRight) || !store->CheckPrivilege(code, kPlayRight)) {
    ShowStatus(Gbk("没有监控点的查询或回放权限"));
    return;
  }
  CMiniPlayTimeBar& bar = m_timeWnd.TimeBar();
  bar.Clear();
  bar.SetRange(m_nBegin, m_nEnd);
  PLAYBACK_START_INFO start;
  // The worker gets the window for its results and the key that marks them as playback;
  // OnPlayBackMessage compares that key for the query result.
  start.windowKey = kPlaybackKey;
  start.resultWnd = m_hWnd;
  STREAM_SERVICE_INFO service;
  std::string status;
  // On failure status holds the text to show, otherwise service and the platform kind are ready
  // for the record.
  if (!FindStreamService(m_camera, "CMiniPlayMainWnd::Fun_StartPlayBack", service, start.platformKind, status)) {
    ShowStatus(status);
    return;
  }
  FillPlaybackCamera(start.camera, m_camera, m_videoWnd.GetSafeHwnd(), m_nBegin, m_nEnd);
  SetStreamService(start.camera, service);
  if (CWorkProcessMgr::GetInstance()->SendCmd(kPlayWorker, PLAY_CMD_PLAYBACK_START, &start, sizeof start) != 1) {
    // A start the worker never got would read "in progress" for ever.
    ShowStatus(Gbk("开始播放失败！"));
    return;
  }
  ShowStatus(Gbk("开始回放，正在查询录像信息..."));
  PostCameraPlatLog(m_camera, "开始",
                    Format("监控点%s开始查询并回放%s到%s录像", code, TimeText(m_nBegin), TimeText(m_nEnd)),
                    kPlayRight);
  // OnRecordQueryResult shows its errors only in this state.
  m_state = kStarting;
}

// Fun_StopPlayBack passes 1 for clear, OnPlayBackStop passes 0. The record's second field depends
// on the command: here it is the flag, in OnPlayBtnClick a start time.
void CMiniPlayMainWnd::SendPlayBackStop(int clear) {
  PLAY_WND_HANDLE_PARAM stop{kPlaybackKey, static_cast<uint32_t>(clear)};
  Send(PLAY_CMD_PLAYBACK_STOP, stop);
}

// The full stop, for leaving playback or starting anew: it also clears the time bar. The state
// check makes a second call do nothing, so neither the command nor the log entry is repeated.
void CMiniPlayMainWnd::Fun_StopPlayBack() {
  if (m_state == kIdle || m_state == kStopped || m_nPlaybackMode == 0) return;
  ResetPBCtrlBar(0);
  SendPlayBackStop(1);
  m_timeWnd.TimeBar().Clear();
  ShowStatus(std::string());
  m_state = kStopped;
  PostCameraPlatLog(m_camera, "停止", Format("监控点%s停止回放", Text(m_camera.indexCode, sizeof m_camera.indexCode)),
                    kQueryRight);
}

// The stop from the toolbar or the bar. Unlike Fun_StopPlayBack it keeps the time bar's contents,
// from which OnPlayBtnClick can start again without a new query.
void CMiniPlayMainWnd::OnPlayBackStop() {
  SendPlayBackStop(0);
  ShowStatus(std::string());
  ResetPBCtrlBar(0);
  m_state = kStopped;
  PostCameraPlatLog(m_camera, "停止", Format("监控点%s停止回放", Text(m_camera.indexCode, sizeof m_camera.indexCode)),
                    kQueryRight);
}

// The command is sent in any state. A pause always sets kPaused, but a resume changes the state
// and the buttons only if it was kPaused, so it can't turn a stopped playback into a playing one.
void CMiniPlayMainWnd::Fun_PausePlayBack(int pause) {
  PLAY_WND_FLAG_PARAM record{kPlaybackKey, pause};
  Send(PLAY_CMD_PLAYBACK_PAUSE, record);
  if (pause) {
    m_state = kPaused;
    m_toolBar.SetMode(1, 0);
    if (m_pPlayBackBar) m_pPlayBackBar->SetButtonState(kPauseButton, 1);
  } else if (m_state == kPaused) {
    m_state = kPlaying;
    m_toolBar.SetMode(1, 1);
    if (m_pPlayBackBar) m_pPlayBackBar->SetButtonState(kPauseButton, 0);
  }
}

// Resumes after a pause. After a stop it asks only for the stream, from the beginning of the span
// on the time bar, and waits in kStarting for OnPlayBackStarted. In the other states the click is
// ignored.
void CMiniPlayMainWnd::OnPlayBtnClick() {
  if (m_state == kPaused) {
    Fun_PausePlayBack(0);
  } else if (m_state == kStopped) {
    PLAY_WND_HANDLE_PARAM stream{kPlaybackKey, m_timeWnd.TimeBar().GetSpanBegin()};
    Send(PLAY_CMD_PLAYBACK_STREAM, stream);
    m_state = kStarting;
    ShowStatus(Gbk("开始回放，正在回放取流..."));
  }
}

void CMiniPlayMainWnd::Fun_NextFrame(int direction) {
  // Stepping works on a paused picture, so a playback that isn't paused is paused first, and the
  // buttons follow.
  if (m_state != kPaused) Fun_PausePlayBack(1);
  FRAME_STEP_PARAM step;
  step.windowKey = kPlaybackKey;
  step.source = 1;
  step.step = direction;
  step.secondVideoWnd = 0;
  Send(PLAY_CMD_FRAME_STEP, step);
}

void CMiniPlayMainWnd::OnRecordQueryResult(LPARAM error) {
  // Codes 0 and 1 need no message, and a result that comes when no start is pending is ignored.
  if (error == 0 || error == 1 || m_state != kStarting) return;
  // Set beforehand so that there is a text to show even if GetPlayErrorMsg puts in none.
  std::string status = Gbk("查询录像信息失败！");
  GetPlayErrorMsg(static_cast<int>(error), status);
  ShowStatus(status);
}

void CMiniPlayMainWnd::OnPlayBackStarted(LPARAM error) {
  if (error != 0) {
    std::string status = Gbk("开始播放失败！");
    GetPlayErrorMsg(static_cast<int>(error), status);
    ShowStatus(status);
    return;
  }
  m_toolBar.SetMode(1, 1);
  if (m_pPlayBackBar) m_pPlayBackBar->SetButtonState(kPauseButton, 0);
  // The speed chosen earlier is set once more for the playback that has just begun.
  m_toolBar.SetSpeed(m_toolBar.GetSpeed());
  m_state = kPlaying;
  // With 1 this only sets the toolbar's mode; the clean-up of clip and zoom is for a stop.
  ResetPBCtrlBar(1);
  PostCameraPlatLog(m_camera, "开始",
                    Format("监控点%s开始回放成功", Text(m_camera.indexCode, sizeof m_camera.indexCode)), kQueryRight);
  ShowStatus(std::string());
}

// With 0 it ends what depends on the running playback, the clip, the digital zoom and the pause
// button, and then sets the toolbar. Both stop methods use it that way.
void CMiniPlayMainWnd::ResetPBCtrlBar(int playing) {
  if (!playing && m_pPlayBackBar) {
    // A clip never outlives its recording: its stop is sent whatever its age.
    if (m_pPlayBackBar->GetRecordState()) Fun_OnRecordBtnClick(kPlaybackKey, 0, 0);
    // Zoom is held in three places, the video window, the worker and the button, and they have to
    // be switched off together. Mode 1 tells the worker off.
    if (m_pPlayBackBar->GetZoomState()) {
      m_videoWnd.SetDigitalZoomMode(0);
      DIGITAL_ZOOM_PARAM zoom;
      zoom.windowKey = kPlaybackKey;
      zoom.mode = 1;
      Send(PLAY_CMD_DIGITAL_ZOOM, zoom);
      m_pPlayBackBar->SetButtonState(kZoomButton, 0);
    }
    m_pPlayBackBar->SetButtonState(kPauseButton, 0);
  }
  m_toolBar.SetMode(1, playing);
}

// The configured step back from the centre; a centre within the first day
// of the epoch is not a time of day and is sent as it is.
void CMiniPlayMainWnd::SeekBack(const char* where) {
  CMiniPlayTimeBar& bar = m_timeWnd.TimeBar();
  const int step = CClientConfigMgr::GetInstance()->GetPBSeekTime();
  uint32_t t = bar.GetCentreTime();
  // t is unsigned, so a step taken from a small value could wrap round to a huge time. A centre of
  // 1700000000 with a step of 30 gives 1699999970.
  if (t > 86400) t -= static_cast<uint32_t>(step);
  PLAYBACK_SEEK_PARAM seek{kPlaybackKey, static_cast<int32_t>(t), 2};
  Send(PLAY_CMD_PLAYBACK_SEEK, seek);
  mirrel_write(MIRREL_INFO, "MainUI", "<%d>\t<%s>,OnSeekPre PreTime: %d, AbsTime: %d", __LINE__, where, step,
               static_cast<int>(t));
  bar.MarkUserSeek();
}

void CMiniPlayMainWnd::AddRecordSegment(const COPYDATASTRUCT& data) {
  // A longer record is accepted and only its first part is read; a shorter one would make the copy
  // run past its end.
  if (data.lpData == nullptr || data.cbData < sizeof(RECORD_SEGMENT_INFO)) return;
  RECORD_SEGMENT_INFO segment;
  std::memcpy(&segment, data.lpData, sizeof segment);
  m_timeWnd.TimeBar().AddSegment(static_cast<uint32_t>(segment.beginTime), static_cast<uint32_t>(segment.endTime),
                                 segment.recordType);
}

// The worker left the playback able to do little more: only the first two
// buttons of its bar stay usable.
void CMiniPlayMainWnd::OnPlayBarState(int key) {
  if (key != kPlaybackKey || !m_pPlayBackBar) return;
  // The flags not listed are zero by the language's rules, which switches those buttons off.
  int flags[PlayBackCtrlModel::kFlagCount] = {1, 1};
  m_pPlayBackBar->SetButtonStates(flags, PlayBackCtrlModel::kFlagCount);
}

void CMiniPlayMainWnd::OnToolBarCmd(int code, int value) {
  switch (code) {
    case 0:
      Fun_FullScreen();
      break;
    case 1:
      SetVideoFillMode(m_nFill ? 0 : 1);
      break;
    case 2: {
      CSkinMenu* menu = Skin_FindMenu(Skin_GetCurrent(), "PopupMenuMini");
      POINT cursor{0, 0};
      GetCursorPos(&cursor);
      // The offsets open the menu up and to the left of the cursor.
      if (menu) SkinMenu_TrackPopup(menu, 0, cursor.x - 120, cursor.y - 60, m_hWnd);
      break;
    }
    case 3:
      Fun_StartPlayReal();
      break;
    case 4:
      Fun_StopPlayReal();
      break;
    case 6:
      Fun_PausePlayBack(value);
      break;
    case 7:
      OnPlayBtnClick();
      break;
    case 8:
      OnPlayBackStop();
      break;
    case 9: {
      uint32_t begin = m_nBegin, end = m_nEnd;
      // A cancel leaves before anything is stopped, so the current playback runs on.
      if (!AskSpan(Gbk("回放时间"), begin, end)) break;
      m_nBegin = begin;
      m_nEnd = end;
      Fun_StartPlayBack(m_nBegin, m_nEnd);
      break;
    }
    case 10:
      Fun_NextFrame(1);
      break;
    default:
      break;
  }
}

void CMiniPlayMainWnd::OnMenuCmd(int item) {
  if (item == 100) {
    if (!m_pConfigDlg) {
      m_pConfigDlg = std::make_unique<CConfigDlg>(this);
      if (!m_pConfigDlg->Create(IDD_CONFIG_DLG, this)) return;
      m_pConfigDlg->SetMiniMode();
    }
    m_pConfigDlg->ShowConfig();
    return;
  }
  if (item != 200) return;
  if (m_nPlaybackMode) {
    // This direction never asks and always returns 1, so the result needs no check.
    SwitchPlayMode(0, 1);
    Fun_StartPlayReal();
  } else if (SwitchPlayMode(1, 1) == 1) {
    Fun_StartPlayBack(m_nBegin, m_nEnd);
  }
}

void CMiniPlayMainWnd::OnPBCtrlBarClick(int code) {
  // Seeking back needs a playback under way, so it is ignored while starting or stopped.
  const bool allowed = m_state == kPlaying || m_state == kPaused;
  switch (code) {
    case 4:
    case 5:
      m_videoWnd.SetDigitalZoomMode(code == 4 ? 1 : 0);
      {
        DIGITAL_ZOOM_PARAM zoom;
        zoom.windowKey = kPlaybackKey;
        // The two flags run opposite ways: the video window takes 1 for on, the worker takes 0.
        // Code 4 thus sets 1 there and sends 0, code 5 sets 0 and sends 1.
        zoom.mode = code == 4 ? 0 : 1;
        Send(PLAY_CMD_DIGITAL_ZOOM, zoom);
      }
      break;
    case 8:
      OnPlayBackStop();
      break;
    case 10:
      if (allowed) SeekBack("CMiniPlayMainWnd::OnPBCtrlBarClick");
      break;
    case 11:
      // The worker is told to stop before the main dialog hears of the close. The close is posted,
      // so this handler returns without waiting for it.
      Fun_StopPlayBack();
      ::PostMessageA(MainDialog(), kClosePlayer, 0, 0);
      break;
    case 12:
    case 13:
      Fun_PausePlayBack(code == 12 ? 1 : 0);
      break;
    case 15:
      OnPlayBtnClick();
      break;
    default:
      break;
  }
}

// True means the code is known, even if the state kept it from acting. Codes 8 and 9 don't arrive
// here, as Fun_ProcHotKey handles snapshot and recording itself.
bool CMiniPlayMainWnd::ProcPlayBackHotKey(int code) {
  const bool allowed = m_state == kPlaying || m_state == kPaused;
  switch (code) {
    case 1:
      // One key toggles the pause; in any other state it does nothing.
      if (m_state == kPaused) Fun_PausePlayBack(0);
      else if (m_state == kPlaying) Fun_PausePlayBack(1);
      return true;
    case 2:
      if (allowed) SeekBack("CMiniPlayMainWnd::Fun_ProcHotKey");
      return true;
    case 3:
      Fun_NextFrame(1);
      return true;
    case 7:
      if (!m_bFullScreen) Fun_FullScreen();
      return true;
    case 10:
      // The speed stays within 0 and 6: 5 goes to 6, and 6 stays there. The next key does the same
      // at the lower end.
      m_toolBar.SetSpeed(m_toolBar.GetSpeed() < 6 ? m_toolBar.GetSpeed() + 1 : 6);
      return true;
    case 11:
      m_toolBar.SetSpeed(m_toolBar.GetSpeed() > 0 ? m_toolBar.GetSpeed() - 1 : 0);
      return true;
    default:
      return false;
  }
}

bool CMiniPlayMainWnd::OnPlayBackMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PLAY_RECORD_QUERY_RESULT:
      // A result for another key is used up without effect.
      if (static_cast<int>(wParam) == kPlaybackKey) OnRecordQueryResult(lParam);
      return true;
    case WM_PLAYBACK_TIME:
      // A time of zero is no position and must not move the bar to 1970.
      if (lParam != 0) m_timeWnd.TimeBar().SetTime(static_cast<uint32_t>(lParam));
      return true;
    case WM_PLAYBACK_ACTIVE_TYPE:
      m_timeWnd.TimeBar().SetActiveType(static_cast<int>(lParam));
      return true;
    case WM_PLAY_CELL_REDRAW:
      m_videoWnd.Invalidate();
      return true;
    case WM_PLAY_BAR_STATE:
      OnPlayBarState(static_cast<int>(wParam));
      return true;
    case WM_VIDEO_SIZE:
      // With fill off the mode is applied again once the video's size is reported; with fill on
      // nothing has to change.
      if (m_nFill == 0) SetVideoFillMode(0);
      return true;
    case WM_MINI_TOOLBAR_CMD:
      OnToolBarCmd(static_cast<int>(wParam), static_cast<int>(lParam));
      return true;
    case WM_SKIN_MENU_COMMAND:
      OnMenuCmd(static_cast<int>(wParam));
      return true;
    case kPlayBackBarCode:
      OnPBCtrlBarClick(static_cast<int>(wParam));
      return true;
    default:
      return false;
  }
}
