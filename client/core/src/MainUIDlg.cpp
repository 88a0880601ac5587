// The main dialog's life: construction, creation of its window and children,
// the message table and the shut-down order.
#include "core/MainUIDlg.h"

#include <atomic>

#include "LaunchLog.h"
#include "common/AdmitMessages.h"
#include "common/StringConv.h"
#include "core/ClientConfigMgr.h"
#include "core/ColorMgr.h"
#include "core/IMainUIApp.h"
#include "core/JEXLOMgr.h"
#include "core/MainUIMessages.h"
#include "core/PlatLogMgr.h"
#include "core/PreviewCycleMgr.h"
#include "core/ReportLaunchError.h"
#include "core/TaskInfoMgr.h"
#include "core/UserLoginMgr.h"
#include "core/WorkProcessMgr.h"
#include "ipc/IPCMessages.h"
#include "mfc/CPaintDC.h"
#include "ondrevy/Ondrevy.h"
#include "solvind32/Solvind32.h"
#include "wistrel/Wistrel.h"
#include "winapi/Resource.h"
#include "winapi/gdi.h"

namespace {

// Set by OnDestroy when the task thread did not stop in time; the destructor then does not call
// Stop.
std::atomic<bool> g_taskThreadAbandoned{false};
constexpr UINT kSizeMaximized = 2;  // WM_SIZE's kind of a maximised window
constexpr WORD kAppIconId = 128;

// The pointers refer to the caller's arrays, which need room for the five entries MonitorEnumProc
// may write.
struct MonitorList {
  int count = 0;
  RECT* monitor;
  RECT* work;
};

// Returning FALSE ends the enumeration once five monitors are recorded. A monitor whose data
// cannot be read takes no slot, so both arrays stay filled without gaps and share one index.
BOOL MonitorEnumProc(HMONITOR monitor, uint32_t, LPRECT, LPARAM param) {
  auto* list = reinterpret_cast<MonitorList*>(param);
  if (list->count >= 5) return FALSE;
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoA(monitor, &info)) {
    list->monitor[list->count] = info.rcMonitor;
    list->work[list->count] = info.rcWork;
    ++list->count;
  }
  return TRUE;
}

int DefaultMessageBox(HWND owner, const std::string& text, int mode) {
  return InfoCtrlShow(owner, mode == 1 ? 2 : 0, text.c_str());
}

}  // namespace

// The dialog also posts or sends messages to itself, such as WM_SWITCH_PAGE, WM_PROC_CMDLINE,
// WM_SHOW_MAINUI and WM_TOGGLE_INFO_PANE. Their handlers are reached through this map, so dropping
// an entry silently drops that step of the start-up.
BEGIN_MESSAGE_MAP(CMainUIDlg, CDialog)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_TIMER()
  ON_WM_CLOSE()
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_MESSAGE(WM_QUERYDRAGICON, &CMainUIDlg::OnQueryDragIcon)
  ON_MESSAGE(WM_COPYDATA, &CMainUIDlg::OnCopyData)
  ON_MESSAGE(WM_SKIN_CTRL_NOTIFY, &CMainUIDlg::OnSkinCtrlNotify)
  ON_MESSAGE(WM_PROCESS_IPCWND, &CMainUIDlg::OnProcessIPCWnd)
  ON_MESSAGE(WM_PROCESS_HEARTBEAT, &CMainUIDlg::OnProcessHeartBeat)
  ON_MESSAGE(WM_PROCESS_DEADLOCK, &CMainUIDlg::OnVellicorDeadLock)
  ON_MESSAGE(WM_WORKER_ENDED, &CMainUIDlg::OnWorkerEnded)
  ON_MESSAGE(WM_SHOW_MAINUI, &CMainUIDlg::OnShowMainUI)
  ON_MESSAGE(WM_SHOW_CONFIG, &CMainUIDlg::OnShowConfig)
  ON_MESSAGE(WM_TOOL_CAPTURE, &CMainUIDlg::OnToolCapture)
  ON_MESSAGE(WM_TOOL_DEBUG, &CMainUIDlg::OnProcessDebug)
  ON_MESSAGE(WM_SWITCH_PAGE, &CMainUIDlg::OnSwitchPage)
  ON_MESSAGE(WM_SHOW_EXPAND_BUTTON, &CMainUIDlg::OnShowExpandButton)
  ON_MESSAGE(WM_TOGGLE_INFO_PANE, &CMainUIDlg::OnToggleInfoPane)
  ON_MESSAGE(WM_PLAY_CAMERA, &CMainUIDlg::OnDBClickCameraList)
  ON_MESSAGE(WM_INIT_CAMERA_RESULT, &CMainUIDlg::OnInitCameraResult)
  ON_MESSAGE(WM_PROC_CMDLINE, &CMainUIDlg::OnProcCmdLine)
  ON_MESSAGE(WM_START_PREVIEW_CYCLE, &CMainUIDlg::OnStartPreviewCycle)
  ON_MESSAGE(WM_CELL_SELECT_CAMERA, &CMainUIDlg::OnCellSelectCamera)
  ON_MESSAGE(WM_SHOW_PTZ_PANEL, &CMainUIDlg::OnShowPTZPanel)
  ON_MESSAGE(WM_REINIT_MAINUI, &CMainUIDlg::OnReInitMainUI)
  ON_MESSAGE(WM_WEBSOCKET_SEND, &CMainUIDlg::OnWebSocketSend)
  ON_MESSAGE(WM_OPEN_LOCAL_FILE, &CMainUIDlg::OnOpenLocalFileMsg)
  ON_MESSAGE(WM_RECORD_DOWNLOAD, &CMainUIDlg::OnRecordDownloadMsg)
END_MESSAGE_MAP()

CMainUIDlg::CMainUIDlg(const MAINUI_PAGES& pages, CWnd* parent)
    : CDialog(IDD, parent), m_pages(pages), m_hIcon(::LoadIconA(0, MAKEINTRESOURCEA(kAppIconId))) {
  // Every page and the message box get a default here, so the methods below use them without a
  // null test. The other callbacks, showTextNotify, createExpandPopup and createChildDialogs, may
  // stay empty and are tested before each use.
  if (m_pages.live == nullptr) m_pages.live = &m_defaultLive;
  if (m_pages.playback == nullptr) m_pages.playback = &m_defaultPlayback;
  if (m_pages.cameraList == nullptr) m_pages.cameraList = &m_defaultCameraList;
  if (m_pages.picList == nullptr) m_pages.picList = &m_defaultPicList;
  if (!m_pages.messageBox) m_pages.messageBox = DefaultMessageBox;
  InitializeCriticalSection(&m_requestLock);
  MonitorList list{0, m_rcMonitor, m_rcWork};
  EnumDisplayMonitors(0, nullptr, MonitorEnumProc, reinterpret_cast<LPARAM>(&list));
  m_nMonitorCount = list.count;
  // Comes last, so the request lock and the monitor list are ready before the task thread can need
  // them.
  Start();
}

CMainUIDlg::~CMainUIDlg() {
  // A dialog whose window never came up still owns a running task thread.
  if (!g_taskThreadAbandoned) Stop();
  DeleteCriticalSection(&m_requestLock);
}

bool CMainUIDlg::TaskThreadAbandoned() { return g_taskThreadAbandoned; }

// Builds the window in a fixed order: the skin form and its controls first, then the child windows
// hosted in them, then the worker processes. Returning 0 lets the creation go on.
int CMainUIDlg::OnCreate(LPCREATESTRUCT) {
  LAUNCH_LOG(2, "CMainUIDlg::OnCreate", "CMainUIDlg OnCreate Begin");
  // The debug tool's link; the workers' messages are admitted with the
  // worker channel (CWorkProcessMgr::InitProcess).
  AdmitMessages(m_hWnd, {WM_TOOL_CAPTURE, WM_TOOL_DEBUG});
  IMainUIApp* app = GetMainUIApp();
  MINIUI_CONFIG_INFO mini;
  CClientConfigMgr::GetInstance()->GetMiniUIConfig(mini);
  // The setting can only switch the multi-mini mode on; at 0 the application's own value stands.
  if (mini.forceMultiMini != 0 && app != nullptr) app->SetMultiMini(1);
  SetWindowText(Utf8ToAnsi(MAINUI_TITLE_UTF8).c_str());
  MoveToOtherMonitor();
  m_pForm = Skin_AttachForm("Main", m_hWnd);
  // Without a form the four lookups are skipped, which is why the code using these controls tests
  // them for null.
  if (m_pForm != nullptr) {
    m_pWndArea = SkinForm_FindControl(m_pForm, SKIN_FIND_CONTROL, "WndArea", true);
    m_pHwndInfoWnd = SkinForm_FindControl(m_pForm, SKIN_FIND_CONTROL, "HwndInfoWnd", true);
    m_pInfoWnd = SkinForm_FindControl(m_pForm, SKIN_FIND_CONTROL, "InfoWnd", true);
    m_pHeadForm = SkinForm_FindControl(m_pForm, SKIN_FIND_CONTROL, "HeadForm", true);
  }
  m_pMenu = Skin_FindMenu(Skin_GetCurrent(), "PopupMenuMain");
  CreateChildWindows();
  CPreviewCycleMgr::GetInstance()->SetMainWnd(m_hWnd);
  if (m_pages.showTextNotify) SetLaunchErrorHandler(m_pages.showTextNotify);
  // Posted, not sent, so the page switch waits until the message loop runs and the rest of this
  // method is done.
  PostMessage(WM_SWITCH_PAGE, 0, 0);
  CWorkProcessMgr::GetInstance()->InitProcess(m_hWnd, app != nullptr ? app->GetAppFolder() : std::string());
  LoadReplayFile();
  // Queued behind WM_SWITCH_PAGE, so the launch line is handled after the first page has been
  // chosen.
  PostMessage(WM_PROC_CMDLINE, 0, 0);
  LAUNCH_LOG(2, "CMainUIDlg::OnCreate", "CMainUIDlg OnCreate End");
  // Needs the controls and child windows made above, since it moves the areas that host them.
  if (app != nullptr && app->GetMultiMini() != 0) ApplyMultiMiniLayout();
  StartWebSocket();
  if (CClientConfigMgr::GetInstance()->GetWndTopMost() != 0) {
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  }
  return 0;
}

// Pages and lists are created first because hosting needs their window handles. The playback page
// is created before the live one, but it starts hidden.
void CMainUIDlg::CreateChildWindows() {
  const bool embedded = GetEmbeddedMode() != 0;
  m_pages.playback->CreatePage(m_hWnd, ID_PLAYBACK, "PlayBack");
  m_pages.live->CreatePage(m_hWnd, ID_PLAYREAL, "PlayReal");
  m_hPicListWnd = m_pages.picList->CreateList(m_hWnd);
  m_hCameraListWnd = m_pages.cameraList->CreateList(m_hWnd);
  if (m_pHwndInfoWnd != nullptr) {
    // Both lists share one host control, so only one may be visible: the camera list is shown, and
    // its radio button is checked to match.
    if (m_hPicListWnd != 0) SkinCtrl_HostWindow(m_pHwndInfoWnd, m_hPicListWnd);
    if (m_hCameraListWnd != 0) SkinCtrl_HostWindow(m_pHwndInfoWnd, m_hCameraListWnd);
  }
  if (m_hPicListWnd != 0) ::ShowWindow(m_hPicListWnd, SW_HIDE);
  if (m_hCameraListWnd != 0) ::ShowWindow(m_hCameraListWnd, SW_SHOW);
  if (m_pForm != nullptr) {
    if (CSkinCtrl* cam = SkinForm_FindControl(m_pForm, SKIN_FIND_CONTROL, "RBtnCamInfo", true)) {
      SkinRadio_SetCheck(cam, 1);
    }
  }
  if (m_pWndArea != nullptr) {
    // The two pages share the play area in the same way. The live page starts visible, except in
    // embedded mode, where both stay hidden.
    SkinCtrl_HostWindow(m_pWndArea, m_pages.playback->GetPageWnd());
    SkinCtrl_HostWindow(m_pWndArea, m_pages.live->GetPageWnd());
  }
  ::ShowWindow(m_pages.playback->GetPageWnd(), SW_HIDE);
  ::ShowWindow(m_pages.live->GetPageWnd(), embedded ? SW_HIDE : SW_SHOW);
  if (m_pages.createExpandPopup) m_hExpandWnd = m_pages.createExpandPopup(m_hWnd);
  if (m_pages.createChildDialogs) m_pages.createChildDialogs(m_hWnd);
}

// With exactly two monitors, moves the window to the one the cursor is not on, at the top left of
// its work area and with its size unchanged. With any other number it stays put.
void CMainUIDlg::MoveToOtherMonitor() {
  if (m_nMonitorCount != 2) return;
  POINT cursor{};
  GetCursorPos(&cursor);
  // Stays -1 when the cursor lies in neither recorded rectangle, and the window is then not moved.
  int target = -1;
  if (PtInRect(&m_rcMonitor[0], cursor)) target = 1;
  else if (PtInRect(&m_rcMonitor[1], cursor)) target = 0;
  if (target < 0) return;
  const RECT& work = m_rcWork[target];
  RECT rc{};
  GetWindowRect(&rc);
  MoveWindow(work.left, work.top, rc.right - rc.left, rc.bottom - rc.top);
}

void CMainUIDlg::ApplyMultiMiniLayout() {
  // Sent, not posted, so the pane has been toggled before the sizes are measured.
  SendMessage(WM_TOGGLE_INFO_PANE, 0, 0);
  RECT rc{}, before{}, after{};
  GetWindowRect(&rc);
  // The client area is measured before and after the move because its change, not the outer 800 by
  // 600, is what the play area must follow.
  GetClientRect(&before);
  MoveWindow(rc.left, rc.top, 800, 600);
  GetClientRect(&after);
  // The play area keeps its margins to the smaller window's edges, so the
  // pages inside it stay whole on the screen.
  const int dx = after.right - before.right, dy = after.bottom - before.bottom;
  for (CSkinCtrl* ctrl : {m_pHeadForm, m_pInfoWnd, m_pWndArea}) {
    if (ctrl == nullptr) continue;
    RECT r{};
    SkinCtrl_GetRect(ctrl, &r);
    // The head form loses 6 pixels at its bottom, and the info pane and play area begin 6 pixels
    // higher to take up that space.
    if (ctrl == m_pHeadForm) r.bottom -= 6;
    else r.top -= 6;
    if (ctrl == m_pWndArea) {
      // If the client width goes from 1200 to 790, dx is -410 and the right edge moves 410 pixels
      // left. A window that grows gives a positive dx and a wider area.
      r.right += dx;
      r.bottom += dy;
    }
    SkinCtrl_SetRect(ctrl, r.left, r.top, r.right, r.bottom);
  }
  // Done last, when the areas have their final rectangles.
  PlaceExpandButton();
}

BOOL CMainUIDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SendMessage(WM_SETICON, ICON_BIG, static_cast<LPARAM>(m_hIcon));
  SendMessage(WM_SETICON, ICON_SMALL, static_cast<LPARAM>(m_hIcon));
  if (IMainUIApp* app = GetMainUIApp()) app->SaveProcessInfo();
  // Posted, so the window is shown only after the dialog has finished initialising.
  PostMessage(WM_SHOW_MAINUI, 0, 0);
  // The host watch timer runs in embedded mode only; a stand-alone window has no host to watch.
  if (GetEmbeddedMode() != 0) SetTimer(TIMER_HOST_WATCH, HOST_WATCH_MS);
  return TRUE;
}

void CMainUIDlg::OnClose() { OnCancel(); }

// Minimised, the window shows the program icon in its middle; otherwise the
// skin draws it.
void CMainUIDlg::OnPaint() {
  if (!::IsIconic(m_hWnd)) {
    CDialog::OnPaint();
    return;
  }
  // Constructed even if no icon gets drawn: beginning the paint validates the window, and without
  // that WM_PAINT would keep coming.
  CPaintDC dc(this);
  RECT client{0, 0, 0, 0};
  GetClientRect(&client);
  SIZE icon{0, 0};
  // Half of the free space goes before the icon, rounded up: a client 101 wide and an icon 32 wide
  // give (101 - 32 + 1) / 2 = 35.
  if (::GetIconSize(m_hIcon, &icon))
    ::DrawIcon(dc.GetSafeHdc(), (client.right - icon.cx + 1) / 2, (client.bottom - icon.cy + 1) / 2, m_hIcon);
}

LRESULT CMainUIDlg::OnQueryDragIcon(WPARAM, LPARAM) { return static_cast<LRESULT>(m_hIcon); }

// Maximised: onto the work area of the recorded monitor under the cursor.
void CMainUIDlg::OnSize(UINT type, int, int) {
  if (type != kSizeMaximized) return;
  POINT cursor{};
  GetCursorPos(&cursor);
  // Only the first m_nMonitorCount entries are filled. If the cursor is on none of them, the
  // window keeps the place it was given.
  for (int i = 0; i < m_nMonitorCount; ++i) {
    if (!PtInRect(&m_rcMonitor[i], cursor)) continue;
    const RECT& work = m_rcWork[i];
    MoveWindow(work.left, work.top, work.right - work.left, work.bottom - work.top);
    return;
  }
}

// Takes the dialog down in dependency order. The task thread is stopped first because tasks may
// use the pages and managers released afterwards; then come the pages and lists, the managers, the
// worker processes and at last Ondrevy.
void CMainUIDlg::OnDestroy() {
  ClearTasks();
  // A task given up on may still be inside a platform call: what it can
  // reach stays alive until the process ends.
  const bool abandoned = StopWait(1000) == 0;
  g_taskThreadAbandoned = abandoned;
  LAUNCH_LOG(2, "CMainUIDlg::OnDestroy", "CMainUIDlg OnDestroy Begin");
  // Unhooked before the pages go, so a late launch error is no longer passed to the handler set in
  // OnCreate.
  SetLaunchErrorHandler(nullptr);
  CPreviewCycleMgr::ReleaseInstance();
  m_pages.live->DestroyPage();
  m_pages.playback->DestroyPage();
  m_pages.picList->DestroyList();
  m_pages.cameraList->DestroyList();
  // These managers may still be in use by an abandoned task, so they are released only if the
  // thread really stopped.
  if (!abandoned) ReleaseSingletons();
  // The quit goes through the instance, so it must come before the release.
  CWorkProcessMgr::GetInstance()->QuitAllProcess();
  CWorkProcessMgr::ReleaseInstance();
  LAUNCH_LOG(2, "CMainUIDlg::OnDestroy", "CMainUIDlg OnDestroy End");
  Ondrevy_Stop();
}

void CMainUIDlg::ReleaseSingletons() {
  CClientConfigMgr::ReleaseInstance();
  CColorMgr::ReleaseInstance();
  CPlatLogMgr::ReleaseInstance();
  CJEXLOMgr::ReleaseInstance();
  CUserLoginMgr::ReleaseInstance();
  CTaskInfoMgr::ReleaseInstance();
}

// Callers pass UTF-8, while the message box callback takes ANSI text, so the conversion happens
// here once for all of them.
int CMainUIDlg::MessageBoxText(const std::string& utf8Text, int mode) {
  return m_pages.messageBox(m_hWnd, Utf8ToAnsi(utf8Text), mode);
}

// Any type that is not a playback type, unknown values included, gets the live page. Both pointers
// are set by the constructor, so the reference is valid.
IPlayPage& CMainUIDlg::Page(int type) {
  if (IsPlaybackType(type)) return *m_pages.playback;
  return *m_pages.live;
}
