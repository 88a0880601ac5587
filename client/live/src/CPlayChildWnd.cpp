/*
 * Runs one cell of the video grid: a video window, a control bar above it and, on demand, a second
 * video window and two dialogs. Messages from these children arrive in WindowProc, which acts on
 * them, forwards them to the parent grid with the cell's index, or both. Zoom and camera-movement
 * input becomes parameter records sent to the play worker. OnCreate builds either the live or the
 * playback bar from m_nPlayBack, so that flag must be set before the window is created; later
 * methods branch on which bar pointer is set.
 */
#include "live/CPlayChildWnd.h"

#include <atomic>
#include <cstring>

#include "codepage/codepage.h"
#include "common/StringConv.h"
#include "core/ColorMgr.h"
#include "protocol/PlayCtrlParams.h"
#include "protocol/PtzCtrlParam.h"
#include "core/TaskInfoMgr.h"
#include "core/WorkProcessMgr.h"
#include "protocol/WorkResultMsg.h"
#include "dialogs/DialogMessages.h"
#include "dialogs/MyMessageBox.h"
#include "dialogs/TimeCorrentionDlg.h"
#include "live/CMemDCEX.h"
#include "live/CVideoParamDlg.h"
#include "live/LiveContext.h"
#include "live/LiveMessages.h"
#include "mfc/CPaintDC.h"
#include "winapi/winuser.h"

namespace {

constexpr int kPlayWorker = 1;
constexpr int kCmdDigitalZoom = 21;
constexpr int kCmdZoom3D = 22;
constexpr int kCmdPtz = 23;
constexpr int kCellColour = 12;
constexpr const char* kPtzPrivilege = "quelt_010200";

// One speed shared by all cells, 4 until a panel posts flag 13 to a cell. It is atomic so that
// GetLivePtzSpeed can be called from another thread without a lock.
std::atomic<int> g_ptzSpeed{4};

}  // namespace

int GetLivePtzSpeed() { return g_ptzSpeed.load(); }

CPlayChildWnd::CPlayChildWnd() = default;

CPlayChildWnd::~CPlayChildWnd() {
  // Destroying the window here, before the base destructor runs, lets WM_DESTROY still reach this
  // class's WindowProc, which releases the bars, the second video window and the dialogs.
  if (GetSafeHwnd()) DestroyWindow();
}

CWnd* CPlayChildWnd::CurrentBar() const {
  if (m_pLiveBar) return m_pLiveBar.get();
  return m_pPlaybackBar ? m_pPlaybackBar->Wnd() : nullptr;
}

void CPlayChildWnd::PostToGrid(UINT message, WPARAM wParam, LPARAM lParam) const {
  if (CWnd* grid = GetParent()) grid->PostMessage(message, wParam, lParam);
}

int CPlayChildWnd::OnCreate() {
  RECT r{0, 0, 10, 10};
  m_videoWnd.Create(nullptr, "SinglePlayWnd", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP, r, this,
                    kVideoId);
  m_videoWnd.ShowWindow(SW_SHOW);
  if (m_nPlayBack) {
    m_pPlaybackBar = IPlayBackCtrlBar::Make();
    // A bar whose window could not be created is discarded, so CurrentBar returns null and callers
    // skip it.
    if (m_pPlaybackBar && !m_pPlaybackBar->CreateBar(this, kPlaybackBarId)) m_pPlaybackBar.reset();
  } else {
    m_pLiveBar = std::make_unique<CPlayRealCtrlWnd>();
    m_pLiveBar->Create(this, kLiveBarId);
  }
  if (CWnd* bar = CurrentBar()) bar->ShowWindow(SW_HIDE);
  return 0;
}

void CPlayChildWnd::SetIndex(int index) {
  m_nIndex = index;
  // The dialogs are given the cell's key when they are created, so a new index has to be passed on
  // to them.
  if (m_pVideoParamDlg) m_pVideoParamDlg->SetWndKey(WndKey());
  if (m_pTimeDlg) m_pTimeDlg->SetWndKey(WndKey());
}

void CPlayChildWnd::SetCellText(const CString& status) {
  if (!m_videoWnd.GetSafeHwnd()) return;
  CString title = m_taskInfo.cameraName[0] ? m_taskInfo.cameraName : m_taskInfo.indexCode;
  m_videoWnd.SetTitle(title, status);
  m_videoWnd.SetTitleFlag(1);
}

void CPlayChildWnd::SetTaskInfo(const TASK_BEGIN_INFO& rec) {
  m_taskInfo.CopyFrom(rec);
  m_selectInfo.cellWnd = GetSafeHwnd();
  codepage::CopyField(m_selectInfo.indexCode, m_taskInfo.indexCode);
  codepage::CopyField(m_selectInfo.appCode, m_taskInfo.appCode);
  codepage::CopyField(m_selectInfo.cameraName, m_taskInfo.cameraName);
  if (m_pVideoParamDlg) m_pVideoParamDlg->SetVideoParam(m_taskInfo.videoParam);
}

RECT CPlayChildWnd::VideoArea() const {
  RECT r;
  GetClientRect(&r);
  if (m_nPlaying) r.top += kBarHeight;
  return r;
}

void CPlayChildWnd::PlaceBar(bool show) {
  RECT r;
  GetClientRect(&r);
  if (CWnd* bar = CurrentBar()) {
    bar->MoveWindow(r.left, r.top, r.right - r.left, kBarHeight, TRUE);
    bar->ShowWindow(show ? SW_SHOW : SW_HIDE);
  }
  // VideoArea goes by m_nPlaying and not by the show argument, so SetPlaying changes that flag
  // before it calls here.
  RECT v = VideoArea();
  m_videoWnd.MoveWindow(v, TRUE);
}

void CPlayChildWnd::SetPlaying(int playing, int clear) {
  m_nIdle = playing ? 0 : 1;
  if (!playing) {
    m_videoWnd.SetDigitalZoomMode(0);
    m_videoWnd.Set3DZoomMode(0);
  }
  bool pelmora = live::PelmoraApp();
  if (m_pLiveBar) {
    // The flags are read by position: slots 9 and 11 carry the grid-track and impact flags of the
    // task. The playback bar has a shorter array with the same two flags in slots 8 and 9.
    int flags[CPlayRealCtrlWnd::kFlagCount] = {1, 1, 1, 1, 1, 1, 1, 0, 0, m_taskInfo.gridTrackFlag, 1,
                                               m_taskInfo.impactFlag, 1, 1};
    if (pelmora) flags[9] = flags[10] = flags[11] = 0;
    m_pLiveBar->SetButtonStates(flags, CPlayRealCtrlWnd::kFlagCount);
    for (int code : {1, 3, 4, 2, 13}) m_pLiveBar->SetButtonState(code, 0);
    m_pLiveBar->Relayout(0);
  } else if (m_pPlaybackBar) {
    int flags[10] = {1, 1, 1, 1, 1, 1, 1, 1, m_taskInfo.gridTrackFlag, m_taskInfo.impactFlag};
    if (pelmora) flags[8] = flags[9] = 0;
    m_pPlaybackBar->SetButtonStates(flags, 10);
    m_pPlaybackBar->SetButtonState(10, 0);
  }
  m_videoWnd.ShowPTZButtons(0);
  if (playing) {
    m_nPlaying = 1;
    PlaceBar(true);
    if (!m_pLiveBar) m_videoWnd.ShowCloseIcons(0);
  } else {
    // The order matters on stopping: the dialog's current video settings go into m_taskInfo first,
    // AddTaskInfo then hands over the record with them, and the record may be wiped below.
    if (m_pVideoParamDlg && m_taskInfo.indexCode[0]) m_pVideoParamDlg->GetVideoParam(m_taskInfo.videoParam);
    if (m_pTimeDlg) m_pTimeDlg->SetCorrectParam(0, 0);
    if (m_taskInfo.valid) CTaskInfoMgr::GetInstance()->AddTaskInfo(m_taskInfo);
    m_nPlaying = 0;
    PlaceBar(false);
    // A live cell forgets its camera whenever it stops. A playback cell keeps it unless clear is
    // set, and shows the close icons while it still has an index code.
    if (m_pLiveBar || clear) {
      m_taskInfo = TASK_BEGIN_INFO();
      m_videoWnd.SetTitle("", "");
      m_videoWnd.ShowCloseIcons(0);
      if (m_pLiveBar) m_pLiveBar->SetTaskName("");
    } else {
      m_videoWnd.ShowCloseIcons(m_taskInfo.indexCode[0] ? 1 : 0);
    }
  }
  PlaceSubPlayWnd();
  Invalidate();
}

void CPlayChildWnd::SetBarButtons(const int* flags, int count) {
  if (m_pLiveBar) m_pLiveBar->SetButtonStates(flags, count);
  else if (m_pPlaybackBar) m_pPlaybackBar->SetButtonStates(flags, count);
  Invalidate();
}

// The two bars number their buttons differently, so the caller passes a code for each and the
// existing bar picks its own. Live code 14 going to 0 also empties the selection record, except
// for the cell's window handle.
void CPlayChildWnd::SetBarState(int liveCode, int playbackType, int value) {
  if (m_pLiveBar) {
    if (liveCode == 14 && value == 0) {
      HWND cellWnd = m_selectInfo.cellWnd;
      m_selectInfo.Reset();
      m_selectInfo.cellWnd = cellWnd;
    }
    m_pLiveBar->SetButtonState(liveCode, value);
  } else if (m_pPlaybackBar) {
    m_pPlaybackBar->SetButtonState(playbackType, value);
  }
}

void CPlayChildWnd::SetRecordState(int value) {
  if (m_pLiveBar) m_pLiveBar->SetButtonState(1, value);
  else if (m_pPlaybackBar) m_pPlaybackBar->SetRecordState(value);
}

int CPlayChildWnd::GetRecordState() const {
  if (m_pLiveBar) return m_pLiveBar->GetRecordState();
  return m_pPlaybackBar ? m_pPlaybackBar->GetRecordState() : 0;
}

void CPlayChildWnd::SetTalkState(int on, int linked) {
  if (!m_pLiveBar) return;
  m_pLiveBar->SetButtonState(13, on);
  const char* text = !on ? "语音对讲" : linked ? "正在联动对讲" : "正在设备对讲";
  m_pLiveBar->SetTalkText(Utf8ToAnsi(text).c_str());
}

int CPlayChildWnd::IsTalking() const { return m_pLiveBar ? m_pLiveBar->GetTalkState() : 0; }

void CPlayChildWnd::SetInstantProgress(int current, int total) {
  if (m_pLiveBar) m_pLiveBar->SetInstantProgress(current, total);
}

void CPlayChildWnd::RedrawVideo() {
  if (m_videoWnd.GetSafeHwnd()) m_videoWnd.Invalidate();
}

void CPlayChildWnd::ShowCellNumber(int show) {
  if (m_videoWnd.GetSafeHwnd()) m_videoWnd.ShowCellNumber(show, m_nIndex);
}

// The second video window always sits below the bar's band.
void CPlayChildWnd::PlaceSubPlayWnd() {
  if (!m_pSubPlayWnd) return;
  RECT r;
  GetClientRect(&r);
  m_pSubPlayWnd->MoveWindow(r.left, r.top + kBarHeight, r.right - r.left, r.bottom - r.top - kBarHeight, TRUE);
}

// Repeated calls return the same window until DestroySubPlayWnd drops it; the result is 0 while
// the cell itself has no window.
HWND CPlayChildWnd::CreateSubPlayWnd() {
  if (!GetSafeHwnd()) return 0;
  if (!m_pSubPlayWnd) {
    m_pSubPlayWnd = std::make_unique<CSinglePlayWnd>();
    RECT r{0, 0, 10, 10};
    m_pSubPlayWnd->Create(nullptr, "SinglePlayWnd", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP, r,
                          this, kVideoId);
    PlaceSubPlayWnd();
  }
  return m_pSubPlayWnd->GetSafeHwnd();
}

void CPlayChildWnd::DestroySubPlayWnd() {
  if (!m_pSubPlayWnd) return;
  m_pSubPlayWnd->ShowWindow(SW_HIDE);
  m_videoWnd.ShowWindow(SW_SHOW);
  m_pSubPlayWnd.reset();
}

void CPlayChildWnd::SetAdaptWnd(int fill) {
  m_nFill = fill;
  if (!m_videoWnd.GetSafeHwnd() || !CurrentBar()) return;
  RECT a = VideoArea();
  int w = 0, h = 0;
  m_videoWnd.GetVideoSize(w, h);
  RECT out = a;
  int aw = a.right - a.left, ah = a.bottom - a.top;
  if (!fill && w > 0 && h > 0 && aw > 0 && ah > 0) {
    double p = double(w) / h, q = double(aw) / ah;
    if (p >= q) {
      double s = double(aw) / w;
      int hh = int(h * s);
      out.top = a.top + (ah - hh) / 2;
      out.bottom = out.top + hh;
    } else {
      double s = double(ah) / h;
      int ww = int(w * s);
      out.left = (aw - ww) / 2;
      out.right = out.left + ww;
    }
  }
  m_videoWnd.MoveWindow(out, TRUE);
  if (m_pSubPlayWnd) m_pSubPlayWnd->MoveWindow(out, TRUE);
  m_videoWnd.Invalidate();
}

void CPlayChildWnd::OnSize() {
  // The first two calls give both video windows the plain area; SetAdaptWnd comes after them
  // because it narrows those windows to the picture's proportions.
  PlaceBar(m_nPlaying != 0);
  PlaceSubPlayWnd();
  SetAdaptWnd(m_nFill);
  Invalidate();
}

void CPlayChildWnd::OnPaint() {
  CPaintDC dc(this);
  RECT rc;
  GetClientRect(&rc);
  CMemDCEX mem(&dc, rc);
  mem.FillSolidRect(&rc, CColorMgr::GetInstance()->GetColor(kCellColour));
}

void CPlayChildWnd::SetDigitalZoom(int on) {
  m_videoWnd.SetDigitalZoomMode(on);
  m_selectInfo.zoom3D = 0;
}

void CPlayChildWnd::Set3DZoom(int on) {
  if (m_pLiveBar) m_pLiveBar->SetButtonState(4, on);
  m_videoWnd.Set3DZoomMode(on);
  m_selectInfo.zoom3D = on ? 1 : 0;
}

void CPlayChildWnd::OnLiveCode(int code, int fromPanel) {
  switch (code) {
    case 4: m_videoWnd.ShowPTZButtons(1); break;
    case 5: m_videoWnd.ShowPTZButtons(0); break;
    case 6: SetDigitalZoom(1); break;
    case 7: SetDigitalZoom(0); break;
    case 8:
    case 9:
      Set3DZoom(code == 8);
      // A change made on the cell's own bar is reported to the grid as a selection, with the new
      // zoom3D value already recorded. When the panel asked for the change, it needs no such
      // report.
      if (!fromPanel) {
        m_selectInfo.cellWnd = GetSafeHwnd();
        PostToGrid(WM_CELL_SELECTED, 0, m_nIndex);
      }
      break;
    case 10: OpenVideoParam(); break;
    default: break;
  }
}

// The dialog is created on first use and then kept. Lighting bar button 6 and posting 12 to the
// grid are undone by WM_TIME_CORRECTION_CLOSED, which clears the button and posts 13.
void CPlayChildWnd::OpenTimeCorrection() {
  if (!m_pTimeDlg) {
    m_pTimeDlg = std::make_unique<CTimeCorrentionDlg>(this);
    m_pTimeDlg->Create(IDD_TIME_CORRECT_DLG, this);
    m_pTimeDlg->SetPlayWnd(GetSafeHwnd());
    m_pTimeDlg->SetWndKey(WndKey());
  }
  m_pTimeDlg->ShowWindow(SW_SHOW);
  if (m_pPlaybackBar) m_pPlaybackBar->SetButtonState(6, 1);
  PostToGrid(WM_PLAYBACK_BAR_COMMAND, 12, m_nIndex);
}

void CPlayChildWnd::OpenVideoParam() {
  // The video settings are loaded into the dialog on creation; after that SetTaskInfo refreshes
  // them, so reopening the dialog does not overwrite what it shows.
  if (!m_pVideoParamDlg) {
    m_pVideoParamDlg = std::make_unique<CVideoParamDlg>(this);
    m_pVideoParamDlg->Create(CVideoParamDlg::IDD, this);
    m_pVideoParamDlg->SetWndKey(WndKey());
    m_pVideoParamDlg->SetVideoParam(m_taskInfo.videoParam);
  }
  m_pVideoParamDlg->ShowWindow(SW_SHOW);
}

// These codes are separate from those in OnLiveCode: 4 starts digital zoom here but shows the PTZ
// buttons there.
void CPlayChildWnd::OnPlaybackCode(int code) {
  switch (code) {
    case 4: SetDigitalZoom(1); break;
    case 5: SetDigitalZoom(0); break;
    case 6: OpenVideoParam(); break;
    case 14: OpenTimeCorrection(); break;
    default: break;
  }
}

void CPlayChildWnd::SendDigitalZoom(UINT message, WPARAM point, LPARAM size) {
  DIGITAL_ZOOM_PARAM rec;
  rec.windowKey = WndKey();
  rec.x = PairLow(point);
  rec.y = PairHigh(point);
  rec.width = PairLow(uintptr_t(size));
  rec.height = PairHigh(uintptr_t(size));
  rec.reserved = 0;
  // The mode is the message's distance from WM_DIGITAL_ZOOM_DOWN plus 2, so a press gives 2.
  // Renumbering those messages would change what the worker receives.
  rec.mode = int32_t(message - WM_DIGITAL_ZOOM_DOWN) + 2;
  CWorkProcessMgr::GetInstance()->SendCmd(kPlayWorker, kCmdDigitalZoom, &rec, sizeof rec);
}

void CPlayChildWnd::Send3DZoom(UINT message, WPARAM start, LPARAM current) {
  RECT rc;
  // The points are scaled against the video window and not the whole cell, because the picture may
  // be smaller than the cell. A drag goes out as mode 2, a release as mode 3.
  m_videoWnd.GetClientRect(&rc);
  int w = rc.right - rc.left, h = rc.bottom - rc.top;
  ZOOM3D_PARAM rec;
  rec.windowKey = WndKey();
  rec.mode = message == WM_ZOOM3D_DRAG ? 2 : 3;
  rec.x1 = ScaleZoom3DPoint(PairLow(start), w);
  rec.y1 = ScaleZoom3DPoint(PairHigh(start), h);
  rec.x2 = ScaleZoom3DPoint(PairLow(uintptr_t(current)), w);
  rec.y2 = ScaleZoom3DPoint(PairHigh(uintptr_t(current)), h);
  CWorkProcessMgr::GetInstance()->SendCmd(kPlayWorker, kCmdZoom3D, &rec, sizeof rec);
}

void CPlayChildWnd::SendPtz(int code, int stop) {
  // The right is checked just for a start. A stop goes out without it, so a movement under way can
  // still be ended after the right is lost.
  if (!stop && !CTaskInfoMgr::GetInstance()->CheckPrivilege(m_taskInfo.indexCode, kPtzPrivilege)) {
    CString text;
    text.Format(Utf8ToAnsi("没有监控点(%s)的云台控制权限").c_str(), m_taskInfo.cameraName);
    CMyMessageBox::Show(text.GetString(), 0, this);
    return;
  }
  PTZ_CTRL_PARAM rec;
  // The worker addresses the cell by this key: cell 3 becomes 203.
  rec.windowKey = 200 + m_nIndex;
  rec.info.command = code;
  rec.info.action = stop;
  CWorkProcessMgr::GetInstance()->SendCmd(kPlayWorker, kCmdPtz, &rec, sizeof rec);
}

void CPlayChildWnd::OnPtzFlag(int which, int value) {
  uint8_t* flags[] = {&m_selectInfo.ptzLock, &m_selectInfo.autoScan, &m_selectInfo.locusRecording,
                      &m_selectInfo.locusPlaying, &m_selectInfo.wiper, &m_selectInfo.light};
  // Codes come in pairs, odd for on and even for off, and the array order must follow them. Code 3
  // gives index 1 and sets autoScan to 1, code 4 clears it, and code 12 gives index 5 and clears
  // light. Codes outside 1 to 13 change nothing.
  if (which >= 1 && which <= 12) *flags[(which - 1) / 2] = (which % 2) ? 1 : 0;
  if (which == 13) g_ptzSpeed = value;
}

LRESULT CPlayChildWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      CWnd::WindowProc(message, wParam, lParam);
      return OnCreate();
    case WM_SIZE: CWnd::WindowProc(message, wParam, lParam); OnSize(); return 0;
    case WM_PAINT: OnPaint(); return 0;
    // Background erasing is suppressed because OnPaint fills the whole client area itself.
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN:
      m_selectInfo.cellWnd = GetSafeHwnd();
      PostToGrid(WM_CELL_SELECTED, 0, m_nIndex);
      PostToGrid(WM_CELL_DRAG, 1, 0);
      PostToGrid(WM_CELL_SELECT_CAMERA, WPARAM(m_nIndex), 0);
      return 0;
    case WM_LBUTTONUP:
      m_selectInfo.cellWnd = GetSafeHwnd();
      PostToGrid(WM_CELL_DRAG, 0, 0);
      return 0;
    case WM_RBUTTONDOWN:
      m_selectInfo.cellWnd = GetSafeHwnd();
      PostToGrid(WM_CELL_SELECTED, 0, m_nIndex);
      return 0;
    case WM_LBUTTONDBLCLK:
      PostToGrid(WM_CELL_SELECTED, 0, m_nIndex);
      PostToGrid(WM_CELL_MAXIMIZE, 0, m_nIndex);
      return 0;
    case WM_CELL_SELECTED: PostToGrid(WM_CELL_SELECTED, 0, m_nIndex); return 0;
    case WM_LIVE_BAR_COMMAND:
      // The cell acts before the grid is told. The grid gets the cell index in place of lParam, so
      // it does not see whether the panel sent the command.
      OnLiveCode(int(wParam), int(lParam));
      PostToGrid(WM_LIVE_BAR_COMMAND, wParam, m_nIndex);
      return 0;
    case WM_PLAYBACK_BAR_COMMAND:
      OnPlaybackCode(int(wParam));
      PostToGrid(WM_PLAYBACK_BAR_COMMAND, wParam, m_nIndex);
      return 0;
    case WM_LIVE_BAR_SLIDER: PostToGrid(WM_LIVE_BAR_SLIDER, wParam, m_nIndex); return 0;
    case WM_DIGITAL_ZOOM_DOWN:
    case WM_DIGITAL_ZOOM_MOVE:
    case WM_DIGITAL_ZOOM_WHEEL_UP:
    case WM_DIGITAL_ZOOM_WHEEL_DOWN: SendDigitalZoom(message, wParam, lParam); return 0;
    case WM_ZOOM3D_DRAG:
    case WM_ZOOM3D_RELEASE: Send3DZoom(message, wParam, lParam); return 0;
    case WM_PTZ_BUTTON: SendPtz(int(wParam), int(lParam)); return 0;
    case WM_VIDEO_SIZE:
      // A new picture size matters just when proportions are kept; a filled window covers the same
      // area whatever the size.
      if (!m_nFill) SetAdaptWnd(0);
      return 0;
    case WM_TIME_CORRECTION_CLOSED:
      if (m_pPlaybackBar) m_pPlaybackBar->SetButtonState(6, 0);
      PostToGrid(WM_PLAYBACK_BAR_COMMAND, 13, m_nIndex);
      return 0;
    case WM_CELL_PTZ_FLAG: OnPtzFlag(int(wParam), int(lParam)); return 0;
    case WM_DESTROY:
      // The children are released while this window still exists and before the base class handles
      // the message. Afterwards CurrentBar returns null, so later calls find no bar to touch.
      m_pLiveBar.reset();
      m_pPlaybackBar.reset();
      m_pSubPlayWnd.reset();
      m_pVideoParamDlg.reset();
      m_pTimeDlg.reset();
      return CWnd::WindowProc(message, wParam, lParam);
    default: return CWnd::WindowProc(message, wParam, lParam);
  }
}
