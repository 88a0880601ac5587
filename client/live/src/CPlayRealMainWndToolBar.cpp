// The live page's own form: the grid's area, the toolbar under it with the
// layout, snapshot, record, stop, full-screen and fit buttons, the
// snapshot-mode and layout pop-ups, and the toolbar's auto-hide in full screen
// and in the reduced multi-camera layout.
#include "core/ClientConfigMgr.h"
#include "core/IMainUIApp.h"
#include "dialogs/DialogMessages.h"
#include "live/CPlayRealMainWnd.h"
#include "solvind32/Solvind32.h"
#include "winapi/winuser.h"

namespace {

constexpr UINT kArrangeModeSeleId = 4144;
constexpr UINT_PTR kToolBarTimer = 1;
constexpr int kSnapPopupWidth = 57, kSnapPopupHeight = 82;
constexpr int kLayoutPopupWidth = 55, kLayoutPopupHeight = 120;

RECT ScreenRectOf(HWND form, CSkinCtrl* ctrl) {
  RECT r{};
  SkinCtrl_GetRect(ctrl, &r);
  POINT tl{r.left, r.top}, br{r.right, r.bottom};
  ::ClientToScreen(form, &tl);
  ::ClientToScreen(form, &br);
  return RECT{tl.x, tl.y, br.x, br.y};
}

bool Inside(const RECT& r, POINT pt) { return pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom; }

}  // namespace

CSkinCtrl* CPlayRealMainWnd::FormControl(const char* name) const {
  return m_pForm ? SkinForm_FindControl(m_pForm, SKIN_FIND_CONTROL, name, true) : nullptr;
}

void CPlayRealMainWnd::AttachForm() {
  m_pForm = Skin_AttachForm("PlayReal", m_hWnd);
  m_pMultiArea = FormControl("PlayRealMultiArea");
  m_pToolBar = FormControl("PlayRealToolBar");
  m_pArray1 = FormControl("PlayRealWndArray1");
  m_pArray4 = FormControl("PlayRealWndArray4");
  m_pArray9 = FormControl("PlayRealWndArray9");
  m_pSnapConfig = FormControl("PlayRealBtnSnapConfig");
  m_pSnap = FormControl("PlayRealBtnSnap");
  m_pSnapSeries = FormControl("PlayRealBtnSnapContious");
  m_pStop = FormControl("PlayRealBtnStop");
  m_pRec = FormControl("PlayRealBtnRec");
  m_pFullScreenBtn = FormControl("PlayRealFullScreen");
  m_pAdapt = FormControl("PlayRealAdaptWnd");
  if (m_pArray1) SkinCtrl_Show(m_pArray1, false);
  if (m_pArray9) SkinCtrl_Show(m_pArray9, false);
}

void CPlayRealMainWnd::CreatePopups() {
  RECT none{0, 0, kLayoutPopupWidth, kLayoutPopupHeight};
  if (!m_layoutPopup.GetSafeHwnd() &&
      m_layoutPopup.Create(nullptr, "ArrangeModeSele", WS_CHILD | WS_CLIPSIBLINGS, none, this, kArrangeModeSeleId))
    m_layoutPopup.SetCurMode(m_nLayoutKey);
  if (!m_snapModePopup.GetSafeHwnd() && m_snapModePopup.Create(IDD_SNAP_MODE_DLG, this))
    m_snapModePopup.SetNotifyWnd(m_hWnd);
}

// The toolbar keeps its height at the bottom; the grid's area takes the rest
// above it, or all of the page while the toolbar is hidden.
void CPlayRealMainWnd::Relayout() {
  RECT client;
  GetClientRect(&client);
  RECT area = client;
  if (m_pToolBar && m_pMultiArea) {
    RECT bar{};
    SkinCtrl_GetRect(m_pToolBar, &bar);
    const int height = bar.bottom - bar.top;
    SkinCtrl_SetRect(m_pToolBar, client.left, client.bottom - height, client.right, client.bottom);
    if (SkinCtrl_IsVisible(m_pToolBar)) area.bottom = client.bottom - height;
    SkinCtrl_SetRect(m_pMultiArea, area.left, area.top, area.right, area.bottom);
  }
  if (HasGrid()) m_playMultiWnd.MoveWindow(area);
}

void CPlayRealMainWnd::ShowToolBar(bool show) {
  if (!m_pToolBar) return;
  SkinCtrl_Show(m_pToolBar, show);
  Relayout();
}

void CPlayRealMainWnd::OnToolBarTimer() {
  if (!m_pToolBar) return;
  POINT cursor{0, 0};
  ::GetCursorPos(&cursor);
  ScreenToClient(&cursor);
  RECT client, bar{};
  GetClientRect(&client);
  SkinCtrl_GetRect(m_pToolBar, &bar);
  const int height = bar.bottom - bar.top;
  const bool shown = SkinCtrl_IsVisible(m_pToolBar);
  if (!shown && client.bottom - height < cursor.y && cursor.y <= client.bottom) {
    ShowToolBar(true);
    // The toolbar came up under a pointer at rest: no move reaches the page,
    // so the layout button's hover is looked at here.
    OnPageMouseMove(cursor);
  } else if (shown && (cursor.y < bar.top || cursor.y > bar.bottom)) ShowToolBar(false);
}

// The main dialog in its reduced multi-camera layout with a toolbar that the
// settings leave unfixed: the toolbar hides itself there all the time.
bool CPlayRealMainWnd::ToolBarAutoHides() {
  const IMainUIApp* app = GetMainUIApp();
  if (app == nullptr || app->GetMultiMini() == 0) return false;
  MINIUI_CONFIG_INFO mini;
  CClientConfigMgr::GetInstance()->GetMiniUIConfig(mini);
  return mini.fixMultiMiniToolbar == 0;
}

void CPlayRealMainWnd::StartToolBarTimer(bool on) {
  if (on) SetTimer(kToolBarTimer, 1000, nullptr);
  else KillTimer(kToolBarTimer);
}

void CPlayRealMainWnd::OnToolBarClick(CSkinCtrl* ctrl) {
  if (ctrl == nullptr) return;
  if (ctrl == m_pSnapConfig) {
    const RECT button = ScreenRectOf(m_hWnd, ctrl);
    m_snapModePopup.MoveWindow(button.left, button.bottom - kSnapPopupHeight, kSnapPopupWidth, kSnapPopupHeight);
    m_snapModePopup.ShowWindow(SW_SHOW);
  } else if (ctrl == m_pFullScreenBtn) {
    ToggleFullScreen();
  } else if (ctrl == m_pSnap) {
    Snapshot(-1, false);
  } else if (ctrl == m_pSnapSeries) {
    Snapshot(-1, true);
  } else if (ctrl == m_pRec) {
    const int cell = GetSelectedCell();
    if (cell >= 0) ClipRecord(cell, m_playMultiWnd.GetCellRecordState(cell) == 0);
  } else if (ctrl == m_pStop) {
    StopPlayReal(-1, true);
  } else if (ctrl == m_pAdapt) {
    m_playMultiWnd.SetAdaptWnd(SkinCtrl_GetCheck(ctrl) != 1 ? 1 : 0);
  }
}

void CPlayRealMainWnd::OnSnapMode(int series) {
  if (m_pSnap) SkinCtrl_Show(m_pSnap, series != 1);
  if (m_pSnapSeries) SkinCtrl_Show(m_pSnapSeries, series == 1);
}

void CPlayRealMainWnd::ShowLayoutButton(int key) {
  if (!m_pArray1 || !m_pArray4 || !m_pArray9) return;
  SkinCtrl_Show(m_pArray1, key == 0);
  SkinCtrl_Show(m_pArray4, key == 1);
  SkinCtrl_Show(m_pArray9, key == 2);
}

// Over the layout button the layout pop-up opens above it; elsewhere it closes
// unless the cursor is on it.
void CPlayRealMainWnd::OnPageMouseMove(POINT client) {
  if (!m_pArray1 || !m_layoutPopup.GetSafeHwnd()) return;
  RECT button{};
  SkinCtrl_GetRect(m_pArray1, &button);
  if (Inside(button, client)) {
    m_layoutPopup.MoveWindow(button.left, button.bottom - kLayoutPopupHeight, kLayoutPopupWidth, kLayoutPopupHeight);
    m_layoutPopup.SetCurMode(m_nLayoutKey);
    m_layoutPopup.SetNotifyWnd(m_hWnd);
    ::SetWindowPos(m_layoutPopup.GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    return;
  }
  if (!m_layoutPopup.IsWindowVisible()) return;
  RECT popup{};
  m_layoutPopup.GetWindowRect(&popup);
  POINT screen = client;
  ClientToScreen(&screen);
  if (Inside(popup, screen)) return;
  m_layoutPopup.ShowWindow(SW_HIDE);
  if (HasGrid()) m_playMultiWnd.Invalidate();
}
