// The compact play window's messages from its video window, PTZ overlay and
// live bar, the worker's PTZ answers, its dialogs, the wall binding, the
// hot keys and the bars that show themselves under the cursor.
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/ClientConfigMgr.h"
#include "protocol/PlayCtrlParams.h"
#include "core/TvwallManage.h"
#include "protocol/WorkCmd.h"
#include "core/WorkProcessMgr.h"
#include "protocol/WorkResultMsg.h"
#include "dialogs/DialogMessages.h"
#include "dialogs/TimeCorrentionDlg.h"
#include "live/CPlayRealMainWnd.h"
#include "live/CVideoParamDlg.h"
#include "live/CameraPlatLog.h"
#include "live/LiveMessages.h"
#include "live/PtzOperLog.h"
#include "mini/CMiniPlayMainWnd.h"
#include "wistrel/Wistrel.h"

namespace {

constexpr char kLiveRight[] = "vaz_010100";
constexpr int kPlayWorker = 1;

// The bytes sent are those of the record's static type, so a pointer passed here would send the
// pointer and not the record. SendCmd's result is dropped.
template <typename Record>
void Send(int cmd, const Record& record) {
  CWorkProcessMgr::GetInstance()->SendCmd(kPlayWorker, cmd, &record, sizeof record);
}

// The fixed fields may be filled to the last byte with no terminator, so the length stops at
// width: "abcd" in a four-byte field gives four characters.
std::string Field(const char* text, size_t width) { return std::string(text, strnlen(text, width)); }

}  // namespace

// True means the message is used up, false leaves it to other handlers. What this switch doesn't
// know goes to OnVideoWndMessage first and reaches OnPtzResultMessage only if that returns false.
bool CMiniPlayMainWnd::OnLiveMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LIVE_BAR_COMMAND:
      OnRealCtrlBarClick(static_cast<int>(wParam));
      return true;
    case WM_PLAYBACK_BAR_COMMAND: return OnSharedBarCode(static_cast<int>(wParam));
    case WM_LIVE_BAR_SLIDER:
      Send(PLAY_CMD_INSTANT_SEEK, PLAY_WND_HANDLE_PARAM{kLiveKey, static_cast<uint32_t>(wParam)});
      return true;
    case WM_TIME_CORRECTION_CLOSED:
      // The counterpart of the 12 that OpenTimeCorrection posts; OnPBCtrlBarClick reads 12 as
      // pause and 13 as resume.
      PostMessage(WM_PLAYBACK_BAR_COMMAND, 13, 0);
      return true;
    // Two 16-bit values share lParam, the first in the low half: 0x00640019 gives 25 and 100.
    case WM_INSTANT_PLAYBACK_PROGRESS:
      if (m_pLiveBar)
        m_pLiveBar->SetInstantProgress(static_cast<int>(lParam & 0xFFFF), static_cast<int>((lParam >> 16) & 0xFFFF));
      return true;
    case WM_PLAY_BAR_STATE:
      // Another key's state must stay unhandled here, because OnPlayBackMessage has its own case
      // for this message and answers kPlaybackKey there.
      if (static_cast<int>(wParam) != kLiveKey) return false;
      OnBarStateLimited();
      return true;
    case WM_PLAYBACK_END:
      // The worker ended the recording's source: the clip stops now, whatever its age.
      if (m_nPlaybackMode && static_cast<int>(wParam) == kPlaybackKey && m_state != kIdle && m_bClipRunning)
        Fun_OnRecordBtnClick(kPlaybackKey, 0, 0);
      return true;
    case WM_MOUSEMOVE:
      OnAutoShowBars();
      return false;  // still posted on to the dialog
    default: break;
  }
  return OnVideoWndMessage(message, wParam, lParam) || OnPtzResultMessage(message, lParam);
}

bool CMiniPlayMainWnd::OnVideoWndMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DIGITAL_ZOOM_DOWN:
    case WM_DIGITAL_ZOOM_MOVE:
    case WM_DIGITAL_ZOOM_WHEEL_UP:
    case WM_DIGITAL_ZOOM_WHEEL_DOWN: {
      DIGITAL_ZOOM_PARAM zoom;
      zoom.windowKey = CurrentKey();
      // The point goes out unscaled together with the size from lParam, unlike the 3D zoom below,
      // which is scaled before it is sent.
      zoom.x = PairLow(wParam);
      zoom.y = PairHigh(wParam);
      zoom.width = PairLow(static_cast<uintptr_t>(lParam));
      zoom.height = PairHigh(static_cast<uintptr_t>(lParam));
      // The mode follows the distance between the message ids, so their order matters: the down
      // message gives 2, an id one higher gives 3. Modes 0 and 1 are taken, as the playback bar
      // sends them for zoom on and off.
      zoom.mode = 2 + static_cast<int>(message - WM_DIGITAL_ZOOM_DOWN);
      Send(PLAY_CMD_DIGITAL_ZOOM, zoom);
      return true;
    }
    case WM_ZOOM3D_DRAG:
    case WM_ZOOM3D_RELEASE: {
      // A refused drag still counts as handled, so no later handler sees it.
      if (!IsActionAllowed()) return true;
      // Zeroed so that a failing GetClientRect leaves a size of 0 and not stack rubbish.
      RECT client{0, 0, 0, 0};
      ::GetClientRect(m_videoWnd.GetSafeHwnd(), &client);
      const int width = client.right - client.left;
      const int height = client.bottom - client.top;
      ZOOM3D_PARAM zoom;
      zoom.windowKey = CurrentKey();
      zoom.mode = message == WM_ZOOM3D_DRAG ? 2 : 3;
      zoom.x1 = ScaleZoom3DPoint(PairLow(wParam), width);
      zoom.y1 = ScaleZoom3DPoint(PairHigh(wParam), height);
      zoom.x2 = ScaleZoom3DPoint(PairLow(static_cast<uintptr_t>(lParam)), width);
      zoom.y2 = ScaleZoom3DPoint(PairHigh(static_cast<uintptr_t>(lParam)), height);
      zoom.reserved = 0;
      Send(PLAY_CMD_ZOOM3D, zoom);
      return true;
    }
    case WM_PTZ_BUTTON:
      Fun_PTZCtrl(static_cast<int>(wParam), static_cast<int>(lParam));
      return true;
    default: return false;
  }
}

// The worker's PTZ answer arrives as a copy of at least its own size; every
// other record it would carry is someone else's and is left alone.
bool CMiniPlayMainWnd::OnPtzResultMessage(UINT message, LPARAM lParam) {
  switch (message) {
    case WM_COPYDATA: {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      // Copy data with another tag is left for other handlers, while a PTZ answer that is empty or
      // not exactly the size of PTZ_RESULT_INFO is dropped as handled.
      if (data == nullptr || data->dwData != COPYDATA_PTZ_RESULT) return false;
      if (data->lpData == nullptr || data->cbData != sizeof(PTZ_RESULT_INFO)) return true;
      // The sender's memory is valid only while WM_COPYDATA is being handled, and the notice
      // posted below is read later, so it needs a heap copy of its own.
      auto copy = std::make_unique<PTZ_RESULT_INFO>();
      std::memcpy(copy.get(), data->lpData, sizeof *copy);
      const UINT notice = PtzResultNoticeOf(*copy);
      // Ownership moves with the posted message. Only a successful post releases the copy; after a
      // failed one the unique_ptr still frees it.
      if (PostMessage(notice, 0, reinterpret_cast<LPARAM>(copy.get()))) copy.release();
      return true;
    }
    case CPlayRealMainWnd::kPtzOperLog: {
      // Takes over the copy that was posted, so it is freed on leaving the case. One copy may
      // therefore be posted only once.
      std::unique_ptr<PTZ_RESULT_INFO> result(reinterpret_cast<PTZ_RESULT_INFO*>(lParam));
      if (result) LogPtzResult(m_hWnd, *result);
      return true;
    }
    case CPlayRealMainWnd::kPtzNotice:
    case CPlayRealMainWnd::kPtzCruiseNotice: {
      std::unique_ptr<PTZ_RESULT_INFO> result(reinterpret_cast<PTZ_RESULT_INFO*>(lParam));
      if (result) InfoCtrlShow(m_hWnd, 1, Field(result->text, sizeof result->text).c_str());
      return true;
    }
    default: return false;
  }
}

// Leaves just the first three buttons of the live bar usable, since the other flags start at 0.
// OnPlayBarState does the like for the playback bar, with two.
void CMiniPlayMainWnd::OnBarStateLimited() {
  if (!m_pLiveBar) return;
  int flags[CPlayRealCtrlWnd::kFlagCount] = {};
  flags[0] = flags[1] = flags[2] = 1;
  m_pLiveBar->SetButtonStates(flags, CPlayRealCtrlWnd::kFlagCount);
}

// The key and the camera's parameters are set when the dialog is created. Later calls only show
// the same dialog again, until DestroyLiveDialogs drops it.
void CMiniPlayMainWnd::OpenVideoParam(int key) {
  if (!m_pVideoParamDlg) {
    m_pVideoParamDlg = std::make_unique<CVideoParamDlg>(this);
    m_pVideoParamDlg->Create(CVideoParamDlg::IDD, this);
    m_pVideoParamDlg->SetWndKey(key);
    m_pVideoParamDlg->SetVideoParam(m_camera.videoParam);
  }
  m_pVideoParamDlg->ShowWindow(SW_SHOW);
}

void CMiniPlayMainWnd::OpenTimeCorrection() {
  if (!m_pTimeDlg) {
    m_pTimeDlg = std::make_unique<CTimeCorrentionDlg>(this);
    m_pTimeDlg->Create(IDD_TIME_CORRECT_DLG, this);
    m_pTimeDlg->SetPlayWnd(GetSafeHwnd());
    m_pTimeDlg->SetWndKey(CurrentKey());
  }
  m_pTimeDlg->ShowWindow(SW_SHOW);
  // The recording waits paused while its time is corrected.
  if (m_nPlaybackMode && m_pPlayBackBar) m_pPlayBackBar->SetButtonState(6, 1);
  // Posted, so the pause is handled after this method has returned.
  PostMessage(WM_PLAYBACK_BAR_COMMAND, 12, 0);
}

// The window goes before its C++ object, and a dialog without a window is only freed. The emptied
// pointers make the next open create new dialogs.
void CMiniPlayMainWnd::DestroyLiveDialogs() {
  for (CWnd* dlg : {static_cast<CWnd*>(m_pVideoParamDlg.get()), static_cast<CWnd*>(m_pTimeDlg.get())})
    if (dlg != nullptr && dlg->GetSafeHwnd()) dlg->DestroyWindow();
  m_pVideoParamDlg.reset();
  m_pTimeDlg.reset();
}

void CMiniPlayMainWnd::Fun_ToWall(int on) {
  if (!IsActionAllowed()) return;
  const std::string code = Field(m_camera.indexCode, sizeof m_camera.indexCode);
  CTvwallManage* wall = CTvwallManage::GetInstance();
  // Kept as a member because the record given to ShowWndUI at the start is needed again by
  // StopRealPlay, in a later call.
  if (!m_pWallParam) m_pWallParam = std::make_unique<TVWALL_PARAM_INFO>();
  bool succeeded = false;
  if (on) {
    wall->Init();
    wall->SetText(code);
    RECT area{0, 0, 800, 600};
    succeeded = wall->ShowWndUI(ResultDialog(), &area, m_pWallParam.get()) == 0;
  } else {
    succeeded = wall->StopRealPlay(*m_pWallParam) == 0;
  }
  char content[160];
  std::snprintf(content, sizeof content,
                on ? (succeeded ? "监控点%s开始上墙成功" : "监控点%s开始上墙失败")
                   : (succeeded ? "监控点%s停止上墙成功" : "监控点%s停止上墙失败"),
                code.c_str());
  PostCameraPlatLog(m_camera, "开始", content, kLiveRight);
  // A refused stop leaves the camera on the wall and the toggle on.
  const int onWall = on ? (succeeded ? 1 : 0) : (succeeded ? 0 : 1);
  if (m_pLiveBar) m_pLiveBar->SetButtonState(10, onWall);
}

// The codes depend on the mode: 3 moves the camera in live view but steps a frame in playback.
// Codes 8 and 9 are taken here for both modes, with their own window key.
void CMiniPlayMainWnd::Fun_ProcHotKey(int code, int release) {
  if (m_nPlaybackMode) {
    if (release) return;
    if (code == 8) {
      Fun_OnSnapBtnClick(kPlaybackKey);
    } else if (code == 9) {
      const bool recording = m_pPlayBackBar && m_pPlayBackBar->GetRecordState() != 0;
      // The last argument is 0 where a clip has to stop whatever its age; a key press passes 1.
      Fun_OnRecordBtnClick(kPlaybackKey, recording ? 0 : 1, 1);
    } else {
      ProcPlayBackHotKey(code);
    }
    return;
  }
  // These keys come before the release check because Fun_PTZCtrl has to hear of the release as
  // well as the press. The other keys act on the press alone.
  switch (code) {
    case 3: Fun_PTZCtrl(24, release); return;
    case 4: Fun_PTZCtrl(23, release); return;
    case 5: Fun_PTZCtrl(21, release); return;
    case 6: Fun_PTZCtrl(22, release); return;
    default: break;
  }
  if (release) return;
  switch (code) {
    case 7:
      if (!m_bFullScreen) Fun_FullScreen();
      return;
    case 8: Fun_OnSnapBtnClick(kLiveKey); return;
    case 9: Fun_OnRecordBtnClick(kLiveKey, m_pLiveBar && m_pLiveBar->GetRecordState() == 0 ? 1 : 0, 1); return;
    default: return;
  }
}

// A bar shows while the cursor is over its strip; with PTZ or a zoom mode
// on in the live bar, either keeps what it was when the cursor leaves.
void CMiniPlayMainWnd::OnAutoShowBars() {
  MINIUI_CONFIG_INFO mini;
  CClientConfigMgr::GetInstance()->GetMiniUIConfig(mini);
  POINT cursor{0, 0};
  ::GetCursorPos(&cursor);
  RECT window{0, 0, 0, 0};
  GetWindowRect(&window);
  const bool inside = ::PtInRect(&window, cursor) != 0;
  // Only the live bar can hold the bars open. In playback this is false, and they hide as soon as
  // the cursor leaves.
  const bool liveModes = m_pCurBar != nullptr && m_pCurBar == m_pLiveBar.get() && (m_bPTZShown || IsZoomMode());
  const int oldCtrl = m_bShowCtrlBar;
  const int oldTool = m_bShowToolBar;
  // A fixed bar is left as it is, except in full screen, where the cursor decides for fixed bars
  // too.
  if (!mini.isFixCtrlBar || m_bFullScreen) {
    const bool over = inside && cursor.y < window.top + kBarHeight && m_pCurBar != nullptr;
    m_bShowCtrlBar = over ? 1 : liveModes ? m_bShowCtrlBar : 0;
  }
  if (!mini.isFixToolBar || m_bFullScreen) {
    // The time panel lies below the toolbar in playback and pushes its strip up. With a bottom of
    // 600, a toolbar of 30 and a panel of 50, strip is 520 and rows 521 to 550 count.
    const int strip = window.bottom - kToolBarHeight - (m_nPlaybackMode ? kTimePanelHeight : 0);
    const bool over = inside && cursor.y > strip && cursor.y <= strip + kToolBarHeight;
    m_bShowToolBar = over ? 1 : liveModes ? m_bShowToolBar : 0;
  }
  // This runs on each mouse move, so the layout is redone only when a bar has changed.
  if (oldCtrl != m_bShowCtrlBar || oldTool != m_bShowToolBar) Relayout();
}
