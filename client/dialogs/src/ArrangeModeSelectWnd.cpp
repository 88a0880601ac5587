/*
 * Lets the user choose one of three window layouts from a small pop-up of three stacked buttons.
 * CalcBands divides the client area into bands, and SetCurMode reorders the buttons over them so
 * that the current layout's button sits in the bottom band. A click is posted to the notify window
 * as WM_ARRANGE_MODE_SELECT with the button's index, and the shared auto-hide timer closes the
 * pop-up.
 */
#include "dialogs/ArrangeModeSelectWnd.h"

#include "dialogs/DialogMessages.h"
#include "dialogs/PopupAutoHide.h"
#include "solvind32/Solvind32.h"

namespace {

// For each current layout, the buttons from the top band to the bottom one.
constexpr int kBandOrder[3][3] = {{1, 2, 0}, {0, 2, 1}, {0, 1, 2}};

}  // namespace

BEGIN_MESSAGE_MAP(CArrangeModeSelectWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_TIMER()
  ON_MESSAGE(WM_SHOWWINDOW, &CArrangeModeSelectWnd::OnShowWindow)
  ON_MESSAGE(WM_SKIN_CLICKED, &CArrangeModeSelectWnd::OnSkinClick)
END_MESSAGE_MAP()

int CArrangeModeSelectWnd::OnCreate(LPCREATESTRUCT) {
  m_pForm = Skin_AttachForm("WndArrangeModeList", m_hWnd);
  // Returning -1 from WM_CREATE makes the window's creation fail.
  if (m_pForm == nullptr) return -1;
  const char* names[] = {"ButtonWnd1", "ButtonWnd4", "ButtonWnd9"};
  for (int i = 0; i < 3; ++i) m_pBtn[i] = SkinForm_FindControl(m_pForm, SKIN_FIND_CONTROL, names[i], true);
  CalcBands();
  return 0;
}

void CArrangeModeSelectWnd::OnSize(UINT, int, int) { CalcBands(); }

void CArrangeModeSelectWnd::CalcBands() {
  RECT client{};
  GetClientRect(&client);
  m_rcBand[0] = RECT{client.left, client.top, client.right, client.top + kBandHeight};
  m_rcBand[1] = RECT{client.left, client.top + kBandHeight, client.right, client.top + 2 * kBandHeight};
  // The last band is measured from the bottom edge, so any spare height falls between the second
  // and third bands.
  m_rcBand[2] = RECT{client.left, client.bottom - kBandHeight, client.right, client.bottom};
}

void CArrangeModeSelectWnd::SetCurMode(int key) {
  if (key < 0 || key > 2) return;
  for (int band = 0; band < 3; ++band) {
    // With key 1 the order is 0, 2, 1: button 0 goes on top, 2 in the middle and 1 at the bottom.
    CSkinCtrl* btn = m_pBtn[kBandOrder[key][band]];
    RECT rc{};
    SkinCtrl_GetRect(btn, &rc);
    SkinCtrl_SetRect(btn, rc.left, m_rcBand[band].top, rc.right, m_rcBand[band].bottom);
  }
  Invalidate();
}

LRESULT CArrangeModeSelectWnd::OnShowWindow(WPARAM wParam, LPARAM) {
  PopupAutoHide_OnShow(m_hWnd, static_cast<BOOL>(wParam));
  return 0;
}

void CArrangeModeSelectWnd::OnTimer(UINT_PTR id) {
  if (id == kAutoHideTimer) PopupAutoHide_OnTick(m_hWnd);
}

LRESULT CArrangeModeSelectWnd::OnSkinClick(WPARAM wParam, LPARAM) {
  auto* ctrl = reinterpret_cast<CSkinCtrl*>(wParam);
  WPARAM key = 0;
  if (ctrl == m_pBtn[1]) key = 1;
  if (ctrl == m_pBtn[2]) key = 2;
  if (m_hNotifyWnd != 0) ::PostMessageA(m_hNotifyWnd, WM_ARRANGE_MODE_SELECT, key, 0);
  return 0;
}
