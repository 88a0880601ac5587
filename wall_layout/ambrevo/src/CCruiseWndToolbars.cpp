// The play toolbars of a cruise window's cells: made by cell states, shown
// on hover in the cell's bottom band, reported to the layout window.
#include "CCruiseWnd.h"
#include "CLayoutWnd.h"
#include "CToolbar.h"
#include "LayoutVariant.h"

// The map holds raw pointers made in OnCellStateChanged, so they have to be deleted explicitly
// before it goes.
CCruiseWnd::~CCruiseWnd() { DestroyToolbars(); }

// Gives null for a cell without a toolbar. The play state and speed methods below turn that into
// false, the same answer as for a toolbar that refuses the call.
CToolbar* CCruiseWnd::FindToolbar(int cell) const {
  auto it = m_toolbars.find(cell);
  return it == m_toolbars.end() ? nullptr : it->second;
}

bool CCruiseWnd::SetPlayState(int cell, bool playing) {
  CToolbar* t = FindToolbar(cell);
  return t && t->SetPlayState(playing);
}

bool CCruiseWnd::SetPlaySpeed(int cell, int speed) {
  CToolbar* t = FindToolbar(cell);
  return t && t->SetSpeed(speed);
}

bool CCruiseWnd::GetPlaySpeed(int cell, int& speed) const {
  CToolbar* t = FindToolbar(cell);
  return t && t->GetSpeed(speed);
}

// The earlier build's toolbar sits in the bottom band of the whole window.
RECT CCruiseWnd::ToolbarBase(const CruiseCell& c) const {
  if (!LayoutVariant::kEarlier) return c.rect;
  RECT client{0, 0, 0, 0};
  ::GetClientRect(m_hWnd, &client);
  return client;
}

void CCruiseWnd::OnCellStateChanged(int cell, int state) {
  if (cell < 0) return;
  // Bit 0x400 picks the playback kind of toolbar. The kind is fixed at creation, so a change of
  // this bit needs a new toolbar.
  const bool playback = (state & 0x400) != 0;
  CToolbar* existing = FindToolbar(cell);
  // A toolbar goes when the new state wants none or wants the other kind. In the second case
  // control runs on and builds the replacement below.
  if (existing && (!CToolbar::IsWantedBy(state) || existing->IsPlayback() != playback)) {
    existing->DestroyWindow();
    delete existing;
    // The entry is erased together with the object; otherwise FindToolbar would hand out a
    // dangling pointer.
    m_toolbars.erase(cell);
    existing = nullptr;
  }
  const CruiseCell* c = Find(cell);
  // A surviving toolbar already has the right kind and is kept as it is.
  if (existing || !CToolbar::IsWantedBy(state) || c == nullptr) return;
  const RECT base = ToolbarBase(*c);
  if (LayoutVariant::kToolbarOnlyWithBand && !CToolbar::FitsBand(base)) return;
  auto* toolbar = new CToolbar();
  // Only a toolbar whose window exists enters the map, so the loops over m_toolbars need no check
  // for half-made ones.
  if (!toolbar->Create(m_hWnd, cell, CToolbar::BandOf(base), playback)) {
    delete toolbar;
    return;
  }
  m_toolbars[cell] = toolbar;
}

#ifndef LAYOUT_EARLIER_BUILD
void CCruiseWnd::OnHover() {
  POINT p{0, 0};
  GetCursorPos(&p);
  const int under = CellAtScreenPoint(p.x, p.y);
  const CruiseCell* c = Find(under);
  // With the cursor over no cell the toolbars stay as they are; only hovering over another cell
  // hides them here.
  if (c == nullptr) return;
  const RECT base = ToolbarBase(*c);
  const bool fits = CToolbar::FitsBand(base);
  for (auto& [cell, toolbar] : m_toolbars) {
    if (cell == under && fits) {
      toolbar->Place(CToolbar::BandOf(base));
    } else if (cell != under) {
      toolbar->ShowWindow(SW_HIDE);
    }
  }
}

// Treats a click on a toolbar as a click on the cell beneath the cursor. The cell is found from
// the cursor position, not from the toolbar, and a disabled cell ignores the click.
void CCruiseWnd::OnToolbarClick() {
  POINT p{0, 0};
  GetCursorPos(&p);
  const int cell = CellAtScreenPoint(p.x, p.y);
  const CruiseCell* c = Find(cell);
  if (c == nullptr || c->IsDisabled()) return;
  m_lastHit = cell;
  SelectCell(cell);
  const int mode = m_layout->GetModel().GetOperMode();
  // The layout window is told of the selection in swap mode, and in view mode only while the cycle
  // display is off.
  if (mode == CLayoutData::kSwapMode || (mode == CLayoutData::kViewMode && !m_layout->GetModel().GetCycleDisplay())) {
    m_layout->SelectCruise(this);
  }
  // The record is allocated here and not freed here; it goes along with the message in lParam.
  auto* record = new LayoutNotifyRecord{0, cell};
  ::SendMessageA(m_layoutHwnd, WM_LAYOUT_CRUISE_CLICK, reinterpret_cast<WPARAM>(this), reinterpret_cast<LPARAM>(record));
  PostCell(WM_LAYOUT_SELECTED, cell);
}
#endif

// Each window is destroyed before its object is deleted, and clearing the map makes a second call
// harmless.
void CCruiseWnd::DestroyToolbars() {
  for (auto& [cell, toolbar] : m_toolbars) {
    toolbar->DestroyWindow();
    delete toolbar;
  }
  m_toolbars.clear();
}
