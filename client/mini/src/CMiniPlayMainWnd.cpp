/*
 * Hosts one camera's picture with the live or playback bar above it and the tool strip and time
 * panel below, and runs the camera's live play. A start checks the right and finds the stream
 * service, then sends the command to the play worker and waits in kStarting; the worker's result
 * message moves it to kPlaying or puts the error in the title. The window key in each result tells
 * live from playback. Relayout places the strips and SetVideoFillMode fits the picture into the
 * area VideoArea leaves, both steered by m_pCurBar, the two show flags and m_nPlaybackMode.
 */
#include "mini/CMiniPlayMainWnd.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "codepage/codepage.h"
#include "common/AdmitMessages.h"
#include "core/ClientConfigMgr.h"
#include "core/ColorMgr.h"
#include "core/PlayCmdBuilder.h"
#include "protocol/PlayCtrlParams.h"
#include "common/PlayErrorMsg.h"
#include "protocol/RealPlayStartInfo.h"
#include "core/TaskInfoMgr.h"
#include "pendrova/TvwallParamInfo.h"
#include "protocol/WorkCmd.h"
#include "core/WorkProcessMgr.h"
#include "protocol/WorkResultMsg.h"
#include "dialogs/TimeCorrentionDlg.h"
#include "live/CVideoParamDlg.h"
#include "MiniFormLayout.h"
#include "live/CameraPlatLog.h"
#include "live/LiveStreamService.h"
#include "mfc/CPaintDC.h"
#include "mirrel/mirrel.h"
#include "winapi/winuser.h"

namespace {

constexpr char kLiveRight[] = "vaz_010100";
constexpr UINT kVideoId = 4096;
constexpr UINT kLiveBarId = 4097;
constexpr int kPlayWorker = 1;
constexpr int kBackgroundColour = 12;

std::string Gbk(const std::string& utf8) { return codepage::Utf8ToGbk(utf8.c_str()); }

// The width bounds the read, so a field filled to its last byte needs no terminating zero.
std::string Text(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

// The format must hold exactly one %s, for the code; a longer result is cut at 511 bytes.
std::string WithCode(const char* utf8Format, const std::string& code) {
  char text[512];
  std::snprintf(text, sizeof text, utf8Format, code.c_str());
  return text;
}

}  // namespace

CMiniPlayMainWnd::CMiniPlayMainWnd() {
  MINIUI_CONFIG_INFO mini;
  CClientConfigMgr::GetInstance()->GetMiniUIConfig(mini);
  m_bShowCtrlBar = mini.isFixCtrlBar;
  m_bShowToolBar = mini.isFixToolBar;
}

// The window is destroyed while the object is still whole, so WM_DESTROY reaches this class's
// WindowProc and OnDestroy. In the base class's destructor the override would no longer be called.
CMiniPlayMainWnd::~CMiniPlayMainWnd() {
  if (GetSafeHwnd()) DestroyWindow();
}

BOOL CMiniPlayMainWnd::CreatePlayWnd(CWnd* parent) {
  RECT r{0, 0, 800, 600};
  return CreateEx(0, nullptr, "MiniPlayMainWnd", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, r,
                  parent, kId);
}

int CMiniPlayMainWnd::OnCreate() {
  // The worker's results for the player's one cell.
  AdmitMessages(m_hWnd, {WM_PLAY_RECORD_QUERY_RESULT, WM_PLAYBACK_TIME, WM_PLAY_CELL_REDRAW, WM_PLAY_START_RESULT,
                         WM_INSTANT_PLAYBACK_PROGRESS, WM_PLAY_BAR_STATE, WM_PLAYBACK_ACTIVE_TYPE, WM_PLAYBACK_END});
  RECT r{0, 0, 10, 10};
  m_videoWnd.Create(nullptr, "SinglePlayWnd", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, r, this,
                    kVideoId);
  m_pLiveBar = std::make_unique<CPlayRealCtrlWnd>();
  m_pLiveBar->Create(this, kLiveBarId);
  // The live bar is current from the start: SetVideoFillMode places nothing while m_pCurBar is
  // null.
  m_pCurBar = m_pLiveBar.get();
  CreatePlayBackChildren();
  // Comes after the live bar's creation, since InitCtrlBarStates skips a live bar that is not
  // there.
  InitCtrlBarStates(0);
  m_pLiveBar->ShowWindow(SW_HIDE);
  m_videoWnd.ShowWindow(SW_SHOW);
  CreateFullScreenWnd();
  return 0;
}

void CMiniPlayMainWnd::OnDestroy() {
  // Full screen is left first. Destroying the pop-up destroys its children, so this window must be
  // back under its saved parent by then.
  DestroyFullScreenWnd();
  DestroyLiveDialogs();
  if (m_videoWnd.GetSafeHwnd()) m_videoWnd.DestroyWindow();
  if (m_pLiveBar && m_pLiveBar->GetSafeHwnd()) m_pLiveBar->DestroyWindow();
  m_pLiveBar.reset();
  DestroyPlayBackChildren();
  // m_pCurBar only points at one of the bars and owns neither, so it is cleared once both are
  // gone.
  m_pCurBar = nullptr;
}

// The easy flag reaches just the playback bar. On the live bar the flags start at 1, numbers 7 to
// 9 are switched off and 11 follows the camera's impactFlag, so this must run again when m_camera
// changes, as each live start does.
void CMiniPlayMainWnd::InitCtrlBarStates(int easy) {
  InitPlayBackBarStates(easy);
  if (!m_pLiveBar) return;
  int flags[CPlayRealCtrlWnd::kFlagCount];
  for (int& f : flags) f = 1;
  flags[7] = flags[8] = flags[9] = 0;
  flags[11] = m_camera.impactFlag;
  m_pLiveBar->SetButtonStates(flags, CPlayRealCtrlWnd::kFlagCount);
}

void CMiniPlayMainWnd::ShowProgress(const CString& text) {
  m_videoWnd.SetTitle(CString(), text);
  m_videoWnd.SetTitleFlag(1);
}

// An empty status leaves the camera's name alone in the title; a successful start uses this to
// clear the "in progress" text.
void CMiniPlayMainWnd::ShowStatus(const std::string& gbkStatus) {
  m_videoWnd.SetTitle(CString(Text(m_camera.cameraName, sizeof m_camera.cameraName).c_str()),
                      CString(gbkStatus.c_str()));
  m_videoWnd.SetTitleFlag(1);
}

// Takes off the same strip heights that Relayout hands out, so the two must change together or the
// picture would overlap a strip or leave a gap. Nothing is clamped: a window lower than its strips
// gives a negative height.
RECT CMiniPlayMainWnd::VideoArea() const {
  RECT area{0, 0, 0, 0};
  GetClientRect(&area);
  if (m_bShowCtrlBar && m_pCurBar != nullptr) area.top += kBarHeight;
  if (m_bShowToolBar) area.bottom -= kToolBarHeight;
  if (m_nPlaybackMode) area.bottom -= kTimePanelHeight;
  return area;
}

// The live bar's restart, stop and instant playback (with the instant
// playback's slider and its text before them) and the playback bar's stop
// and close stay at the right edge of a bar `width` wide.
void CMiniPlayMainWnd::KeepBarGroupsToTheRight(int width) {
  if (m_pLiveBar) {
    CSkinForm* form = m_pLiveBar->GetForm();
    mini::KeepToTheRight(form, {"SliderBarBackPlay", "CtrlBarBackPlay", "CtrlBarStop", "CtrlBarRestart"}, width - 2);
    // Read only after the group has moved, because the status text and the task name are placed by
    // the buttons' new positions.
    RECT back{}, restart{};
    SkinCtrl_GetRect(mini::FindControl(form, "CtrlBarBackPlay"), &back);
    SkinCtrl_GetRect(mini::FindControl(form, "CtrlBarRestart"), &restart);
    mini::KeepToTheRight(form, {"BackPlayStatus"}, back.left - 2);
    if (CSkinCtrl* name = mini::FindControl(form, "CtrlbarIsgTaskName")) {
      RECT r{};
      SkinCtrl_GetRect(name, &r);
      // The name ends where the restart button begins. A left edge beyond the button is pulled
      // back to it: left 300 with the button at 250 gives 250 to 250, an empty width instead of a
      // negative one.
      SkinCtrl_SetRect(name, std::min(r.left, restart.left), r.top, restart.left, r.bottom);
    }
  }
  if (m_pPlayBackBar) mini::KeepToTheRight(m_pPlayBackBar->GetForm(), {"PBCtrlBarStop", "PBCtrlBarStopPlay"}, width - 5);
}

void CMiniPlayMainWnd::Relayout() {
  if (!GetSafeHwnd()) return;
  RECT client{0, 0, 0, 0};
  GetClientRect(&client);
  for (CWnd* bar : {static_cast<CWnd*>(m_pLiveBar.get()), static_cast<CWnd*>(m_pPlayBackBar.get())}) {
    if (bar == nullptr) continue;
    // At most one bar shows, the current one, and only while the control bar is switched on.
    // Changing m_pCurBar therefore takes effect on screen with the next Relayout.
    const bool show = m_bShowCtrlBar && m_pCurBar == bar;
    if (show) {
      // The bars' right-hand groups go to the new right edge first, so the
      // bars' own layouts fit their other buttons before them.
      KeepBarGroupsToTheRight(client.right);
      bar->MoveWindow(0, 0, client.right, kBarHeight);
    }
    bar->ShowWindow(show ? SW_SHOW : SW_HIDE);
  }
  // The strips are stacked from the bottom edge up. In playback the time panel takes the lowest
  // place and moves this value above itself, so the tool strip lands on top of the panel; in live
  // play the tool strip sits at the window's edge.
  int bottom = client.bottom;
  if (m_nPlaybackMode && m_timeWnd.GetSafeHwnd()) {
    bottom -= kTimePanelHeight;
    m_timeWnd.MoveWindow(0, bottom, client.right, kTimePanelHeight);
    m_timeWnd.ShowWindow(SW_SHOW);
  } else if (m_timeWnd.GetSafeHwnd()) {
    m_timeWnd.ShowWindow(SW_HIDE);
  }
  if (m_toolBar.GetSafeHwnd()) {
    if (m_bShowToolBar) m_toolBar.MoveWindow(0, bottom - kToolBarHeight, client.right, kToolBarHeight);
    m_toolBar.ShowWindow(m_bShowToolBar ? SW_SHOW : SW_HIDE);
  }
  // The stored mode is applied again so that the picture follows the new area.
  SetVideoFillMode(m_nFill);
  Invalidate();
}

// Mode 1 stretches the picture over the whole area, any other value keeps its proportions. The
// mode is stored before the early return, so a choice made before the windows exist is used by the
// next Relayout.
void CMiniPlayMainWnd::SetVideoFillMode(int fill) {
  m_nFill = fill;
  if (!m_videoWnd.GetSafeHwnd() || m_pCurBar == nullptr) return;
  const RECT area = VideoArea();
  const int areaW = area.right - area.left;
  const int areaH = area.bottom - area.top;
  if (fill == 1) {
    m_videoWnd.MoveWindow(area.left, area.top, areaW, areaH);
  } else {
    int picW = 0;
    int picH = 0;
    m_videoWnd.GetVideoSize(picW, picH);
    // Without a picture size or a real area there is no ratio to keep and the divisions below
    // would fail, so the window stays where it is.
    if (picW == 0 || picH == 0 || areaW <= 0 || areaH <= 0) return;
    // A picture wider in shape than the area takes the full width and is centred vertically:
    // 1600x900 in 800x500 becomes 800x450, 25 pixels down. Otherwise it takes the full height:
    // 400x400 in 800x600 becomes 600x600, 100 pixels in from the left.
    if (static_cast<double>(picW) / picH >= static_cast<double>(areaW) / areaH) {
      const int height = static_cast<int>(picH * (static_cast<double>(areaW) / picW));
      const int top = area.top + static_cast<int>((areaH - height) * 0.5);
      m_videoWnd.MoveWindow(area.left, top, areaW, height);
    } else {
      const int width = static_cast<int>(picW * (static_cast<double>(areaH) / picH));
      m_videoWnd.MoveWindow(area.left + (areaW - width) / 2, area.top, width, areaH);
    }
  }
  if (m_toolBar.GetSafeHwnd()) m_toolBar.RefreshAdaptCheck(fill);
  m_videoWnd.Invalidate();
}

// Zoom counts only under the live bar; with the playback bar current the answer is 0 whatever mode
// the picture window is in.
int CMiniPlayMainWnd::IsZoomMode() const {
  if (m_pCurBar == nullptr || m_pCurBar != m_pLiveBar.get()) return 0;
  return m_videoWnd.IsDigitalZoomMode() || m_videoWnd.Is3DZoomMode() ? 1 : 0;
}

void CMiniPlayMainWnd::OnConfigChanged() {
  MINIUI_CONFIG_INFO mini;
  CClientConfigMgr::GetInstance()->GetMiniUIConfig(mini);
  m_bShowCtrlBar = mini.isFixCtrlBar;
  m_bShowToolBar = mini.isFixToolBar;
  Relayout();
}

void CMiniPlayMainWnd::Fun_StartPlayReal() {
  // Runs while m_nPlaybackMode still has its old value: a live play is stopped under its key, and
  // in playback mode the call does nothing, so no live stop is sent for a playback.
  Fun_StopPlayReal();
  InitCtrlBarStates(0);
  m_nPlaybackMode = 0;
  ShowStatus(Gbk("监控点开始预览"));
  const std::string indexCode = Text(m_camera.indexCode, sizeof m_camera.indexCode);
  // This refusal and the next one return before m_state becomes kStarting, so no command goes out
  // and the title keeps the reason.
  if (!CTaskInfoMgr::GetInstance()->CheckPrivilege(indexCode, kLiveRight)) {
    ShowStatus(Gbk("没有监控点的预览权限"));
    return;
  }
  REALPLAY_START_INFO start;
  start.windowKey = kLiveKey;
  start.resultWnd = m_hWnd;
  STREAM_SERVICE_INFO service;
  std::string status;
  if (!FindStreamService(m_camera, "CMiniPlayMainWnd::Fun_StartPlayReal", service, start.platformKind, status)) {
    ShowStatus(status);
    return;
  }
  // The one-shot extra text goes with this start only; the play window's
  // copy of the record is emptied, the stored one is left.
  FillRealPlayCamera(start.camera, m_camera, m_videoWnd.GetSafeHwnd());
  SetStreamService(start.camera, service);
  // Set before the command is sent, because OnPlayStartResult drops a result that arrives in any
  // state but kStarting.
  m_state = kStarting;
  if (CWorkProcessMgr::GetInstance()->SendCmd(kPlayWorker, PLAY_CMD_REALPLAY_START, &start, sizeof start) != 1) {
    // A start the worker never got would read "in progress" for ever.
    ShowStatus(Gbk("开始播放失败！"));
    return;
  }
  ShowStatus(Gbk("开始预览，正在取流..."));
}

void CMiniPlayMainWnd::Fun_StopPlayReal() {
  if (m_state == kIdle || m_state == kStopped) return;
  if (m_nPlaybackMode != 0) return;
  // Clip, zooms and instant playback are ended first, so their own off commands reach the worker
  // ahead of the cell's stop.
  ResetRealCtrlBar(0);
  m_state = kStopped;
  REALPLAY_STOP_PARAM stop{kLiveKey};
  CWorkProcessMgr::GetInstance()->SendCmd(kPlayWorker, PLAY_CMD_REALPLAY_STOP, &stop, sizeof stop);
  PostCameraLog("停止", WithCode("监控点%s停止预览", Text(m_camera.indexCode, sizeof m_camera.indexCode)));
}

void CMiniPlayMainWnd::OnPlayStartResult(WPARAM key, LPARAM error) {
  // Only a waiting start takes a result, so one that arrives after a stop is ignored. An error
  // below leaves the state at kStarting, so a later success under the same key is still accepted
  // and Fun_StopPlayReal still sends its stop.
  if (m_state != kStarting || error == 13102) return;
  // A late result of the other mode carries the other key: a live result arriving after the change
  // to playback is dropped here.
  if (static_cast<int>(key) != (m_nPlaybackMode ? kPlaybackKey : kLiveKey)) return;
  if (m_nPlaybackMode) {
    OnPlayBackStarted(error);
    return;
  }
  std::string status;
  if (error != 0) {
    status = Gbk("开始播放失败！");
    GetPlayErrorMsg(static_cast<int>(error), status);
    ShowStatus(status);
    return;
  }
  PostCameraLog("开始", WithCode("监控点%s开始预览成功", Text(m_camera.indexCode, sizeof m_camera.indexCode)));
  m_state = kPlaying;
  ResetRealCtrlBar(1);
  // The preset of the request is called once, as any PTZ command: with the right.
  if (m_camera.entryNumber != -1) Fun_PTZCtrl(39, 0);
  ShowStatus(std::string());
}

void CMiniPlayMainWnd::PostCameraLog(const char* act, const std::string& utf8Content) const {
  PostCameraPlatLog(m_camera, act, utf8Content, kLiveRight);
}

// Colours what no child covers, such as the borders beside a fitted picture; WS_CLIPCHILDREN keeps
// the fill off the children.
void CMiniPlayMainWnd::OnPaint() {
  CPaintDC dc(this);
  RECT client{0, 0, 0, 0};
  GetClientRect(&client);
  dc.FillSolidRect(&client, CColorMgr::GetInstance()->GetColor(kBackgroundColour));
}

// Only record segments (0) come this way; any other number would carry a
// foreign pointer into a message that expects one of ours, so it is dropped.
LRESULT CMiniPlayMainWnd::OnCopyData(LPARAM lParam) {
  const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
  if (data == nullptr || data->dwData != 0) return 0;
  AddRecordSegment(*data);
  return 1;
}

LRESULT CMiniPlayMainWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Live messages are offered first, and one taken there never reaches the cases below. The sender
  // of a WM_COPYDATA gets 1 as the sign that it was accepted.
  if (OnLiveMessage(message, wParam, lParam)) return message == WM_COPYDATA ? 1 : 0;
  switch (message) {
    case WM_CREATE:
      return OnCreate();
    case WM_SIZE:
      Relayout();
      return 0;
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_DESTROY:
      // This case goes on to the base class instead of returning, so CWnd handles the destruction
      // too.
      OnDestroy();
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
      // The dialog moves and resizes itself from these forwarded messages. In full screen the
      // parent is the pop-up, so a drag does not reach the dialog.
      if (CWnd* parent = GetParent()) {
        // A press that says where it happened says it to the parent too.
        LPARAM at = 0;
        if (message == WM_LBUTTONDOWN && (wParam & MK_LBUTTON) != 0) {
          POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
          ::MapWindowPoints(m_hWnd, parent->GetSafeHwnd(), &p, 1);
          at = MAKELPARAM(p.x, p.y);
        }
        parent->PostMessage(message, wParam, at);
      }
      return 0;
    case WM_LBUTTONDBLCLK:
      Fun_FullScreen();
      return 0;
    case WM_RBUTTONDOWN:
      return 0;
    case WM_PLAY_START_RESULT:
      OnPlayStartResult(wParam, lParam);
      return 0;
    case WM_COPYDATA:
      return OnCopyData(lParam);
    default:
      if (OnPlayBackMessage(message, wParam, lParam)) return 0;
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
