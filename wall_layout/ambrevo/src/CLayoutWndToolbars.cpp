// The play toolbars of grid windows: made and replaced as window states
// ask, shown on hover in the window's bottom band, hidden on leave.
#include "CLayoutWnd.h"
#include "CToolbar.h"
#include "LayoutVariant.h"

// Uses find rather than the index operator, which would insert a null toolbar that the loops below
// would then call.
CToolbar* CLayoutWnd::FindToolbar(int wnd) const {
  auto it = m_toolbars.find(wnd);
  return it == m_toolbars.end() ? nullptr : it->second;
}

void CLayoutWnd::OnStateChanged(int wnd, int state) {
  if (wnd < 0) return;
  const bool playback = (state & 0x400) != 0;
  CToolbar* existing = FindToolbar(wnd);
  // The kind is fixed when a toolbar is created, so a change from 0x100 to 0x400 cannot be applied
  // to the old one: it is destroyed here and a playback toolbar is made below.
  if (existing && (!CToolbar::IsWantedBy(state) || existing->IsPlayback() != playback)) {
    existing->DestroyWindow();
    delete existing;
    m_toolbars.erase(wnd);
    existing = nullptr;
  }
  RECT r;
  if (existing || !CToolbar::IsWantedBy(state) || !m_model.GetWndRect(wnd, r)) return;
  if (LayoutVariant::kToolbarOnlyWithBand && !CToolbar::FitsBand(r)) return;
  // The new toolbar is created without the visible style and appears only when OnHover places it.
  auto* toolbar = new CToolbar();
  if (!toolbar->Create(m_hWnd, wnd, CToolbar::BandOf(r), playback)) {
    delete toolbar;
    return;
  }
  m_toolbars[wnd] = toolbar;
}

void CLayoutWnd::OnHover() {
  POINT p{0, 0};
  GetCursorPos(&p);
  ScreenToClient(p);
  // One id at most is under the mouse, so one toolbar at most is shown. Its rectangle is read anew
  // on each hover and so follows layout changes.
  const int under = m_model.IdAt(p.x, p.y);
  for (auto& [wnd, toolbar] : m_toolbars) {
    RECT r;
    if (wnd == under && m_model.GetWndRect(wnd, r) && CToolbar::FitsBand(r)) {
      toolbar->Place(CToolbar::BandOf(r));
    } else {
      toolbar->ShowWindow(SW_HIDE);
    }
  }
}

void CLayoutWnd::OnLeave() {
  m_stateTip.Hide();
  m_textTip.Hide();
  if (m_toolbars.empty()) return;
  POINT p{0, 0};
  GetCursorPos(&p);
  RECT me;
  GetWindowRect(me);
  // The mouse may have left only by moving onto a toolbar, which is a child window. The cursor is
  // therefore checked again, and the toolbar of the grid window still under it stays.
  const bool inside = me.left < p.x && p.x < me.right && me.top < p.y && p.y < me.bottom;
  ScreenToClient(p);
  const int under = inside ? m_model.IdAt(p.x, p.y) : -1;
  for (auto& [wnd, toolbar] : m_toolbars) {
    if (!inside || wnd != under) toolbar->ShowWindow(SW_HIDE);
  }
}

void CLayoutWnd::OnToolbarClick(CToolbar* toolbar) {
  if (toolbar == nullptr) return;
  m_model.SetCurSel(toolbar->GetId());
  if (!m_model.IsCycleEditing()) CruiseReset();
  Notify(WM_LAYOUT_SELECTED, toolbar->GetId(), 0);
  Invalidate();
}

void CLayoutWnd::DestroyToolbars() {
  // Each window is destroyed while its object still exists to take the last messages.
  for (auto& [wnd, toolbar] : m_toolbars) {
    toolbar->DestroyWindow();
    delete toolbar;
  }
  m_toolbars.clear();
}
