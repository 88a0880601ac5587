// The earlier library's floating window answering the mouse as one window
// with one index: releases, right releases, double clicks, toolbar presses,
// hover and leave. The layout window reads key and index from the window.
#include "CCruiseWnd.h"
#include "CLayoutWnd.h"
#include "CToolbar.h"

void CCruiseWnd::SelectOnRelease() {
  const CLayoutData& model = m_layout->GetModel();
  const int mode = model.GetOperMode();
  if (mode == CLayoutData::kSwapMode || (mode == CLayoutData::kViewMode && model.GetCycleDisplay() == 0)) {
    SetSelected(true);
  }
}

bool CCruiseWnd::ContainsScreenPoint(int x, int y) const {
  if (m_hWnd == 0) return false;
  RECT r{0, 0, 0, 0};
  GetWindowRect(r);
  return r.left < x && x < r.right && r.top < y && y < r.bottom;
}

void CCruiseWnd::OnLButtonUpEarlier(int x, int y) {
  SelectOnRelease();
  if (GetCapture() == m_hWnd) {
    ReleaseCapture();
    RECT client{0, 0, 0, 0};
    GetClientRect(client);
    const bool outside = x < client.left || x > client.right || y < client.top || y > client.bottom;
    if (PressedInBody() && outside) PostCell(WM_LAYOUT_SWAPPED, GetIndex());
  }
  PostCell(WM_LAYOUT_CRUISE_CLICK, GetIndex());
  if (!m_moving && !m_resizing) PostCell(WM_LAYOUT_LBUTTONUP, GetIndex());
  m_moving = m_resizing = false;
  m_pressed = false;
  FinishDragEarlier();
}

// A drag whose rectangle leaves the area is dropped: the window keeps its
// place and the owner hears nothing of it.
void CCruiseWnd::FinishDragEarlier() {
  bool notify = true;
  const bool inside = m_area.left <= m_drag.left && m_drag.right <= m_area.right && m_area.top <= m_drag.top &&
                      m_drag.bottom <= m_area.bottom;
  const bool sized = m_drag.right > m_drag.left && m_drag.bottom > m_drag.top;
  if (m_editable && (m_last.x != m_press.x || m_last.y != m_press.y) && inside && sized) {
    if (::SendMessageA(m_layoutHwnd, WM_LAYOUT_CRUISE_MOVED, reinterpret_cast<WPARAM>(this), 0) >= 0) {
      SetWindowPos(m_hWnd, 0, m_drag.left, m_drag.top, m_drag.right - m_drag.left, m_drag.bottom - m_drag.top,
                   SWP_NOZORDER);
      LayoutCells();
      UpdateRelativeRect();
    } else {
      notify = false;
    }
  }
  if (notify) PostCell(WM_LAYOUT_SELECTED, GetIndex());
  m_drag = RECT{0, 0, 0, 0};
  InvalidateRect(m_layoutHwnd, nullptr, TRUE);
}

void CCruiseWnd::OnRightOrDoubleEarlier(UINT message) {
  if (message == WM_LBUTTONDBLCLK) {
    PostCell(WM_LAYOUT_DBLCLK, GetIndex());
    return;
  }
  SelectOnRelease();
  PostCell(WM_LAYOUT_CRUISE_CLICK, GetIndex());
  PostCell(WM_LAYOUT_RBUTTONUP, GetIndex());
}

void CCruiseWnd::OnToolbarClick() {
  SelectOnRelease();
  ::SendMessageA(m_layoutHwnd, WM_LAYOUT_CRUISE_CLICK, reinterpret_cast<WPARAM>(this), 0);
  PostCell(WM_LAYOUT_SELECTED, GetIndex());
}

// The toolbar goes into the window's bottom band; nothing is repainted.
void CCruiseWnd::OnHover() {
  CToolbar* toolbar = FindToolbar(GetIndex());
  const RECT base = ToolbarBase(m_cells[0]);
  if (toolbar && CToolbar::FitsBand(base)) toolbar->Place(CToolbar::BandOf(base));
}

void CCruiseWnd::OnLeave() {
  m_iconTip.Hide();
  m_textTip.Hide();
  CToolbar* toolbar = FindToolbar(GetIndex());
  if (toolbar == nullptr) return;
  POINT p{0, 0};
  GetCursorPos(&p);
  if (!ContainsScreenPoint(p.x, p.y)) toolbar->ShowWindow(SW_HIDE);
}
