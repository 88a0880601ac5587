// The layout window's exported operations that do more than forward to the
// model.
#include "CCruiseWnd.h"
#include "CLayoutWnd.h"

// Cruise windows are destroyed before the model judges the new size, so they are gone and the
// window is repainted even when the result is false.
bool CLayoutWnd::SetGrid(int rows, int cols) {
  DestroyAllCruise();
  const bool ok = m_model.SetGrid(rows, cols);
  Invalidate();
  return ok;
}

// Cycle numbers go back to -1 and the selection is dropped in each cruise window, so neither
// carries over into the new mode.
void CLayoutWnd::SetOperMode(int mode) {
  m_model.SetOperMode(mode);
  for (auto& [key, list] : m_cruise) {
    for (CCruiseWnd* c : list) {
      c->SetAllCycleNumbers(-1);
      // Editing is open in every mode but the view mode, while merging needs the edit mode itself.
      // A mode that is neither leaves the cells editable without merging.
      c->SetEditable(mode != CLayoutData::kViewMode);
      c->SetMergeMode(mode == CLayoutData::kEditMode);
      c->SetSelected(false);
    }
  }
  Invalidate();
}

// which: 0 merge, 1 un-merge, 2 un-merge by id.
bool CLayoutWnd::MergeOp(int which, int id) {
  // A value of which outside 0 to 2 runs no operation and ends as false. Listeners hear of the
  // merge state only after a success.
  bool ok = false;
  if (which == 0) ok = m_model.MergeArea();
  if (which == 1) ok = m_model.UnMergeArea();
  if (which == 2) ok = m_model.UnMergeAreaByID(id);
  Invalidate();
  if (ok) NotifyMergeState();
  return ok;
}

bool CLayoutWnd::SetWndState(int wnd, int state, int alarm) {
  // A state the model refuses posts nothing. The message is posted, not sent, so this call returns
  // before the layout window handles it.
  if (!m_model.SetWndState(wnd, state, alarm)) return false;
  PostMessageA(WM_LAYOUT_STATE_CHANGED, static_cast<WPARAM>(wnd), state);
  Invalidate();
  return true;
}

bool CLayoutWnd::CyclePlan(bool on) {
  const bool ok = m_model.SetCycleDisplay(on);
  if (ok) CruiseReset();
  Invalidate();
  return ok;
}

bool CLayoutWnd::SetCurSelWnd(int wnd, int cell) {
  // The old selection is dropped before the target is looked up, so a failed call leaves nothing
  // selected.
  CruiseReset();
  m_model.ClearSelection();
  // Cell ids from the pool start at 1, so a cell of 0 or -1 addresses the grid window itself.
  if (cell < 1) {
    if (wnd < 0 || m_model.FindWndOrSub(wnd) == nullptr) return false;
    m_model.SetCurSel(wnd);
  } else {
    CCruiseWnd* c = FindCruise(wnd, cell);
    if (c == nullptr) return false;
    c->SetSelected(true);
    c->SelectCell(cell);
  }
  Invalidate();
  return true;
}

void CLayoutWnd::ClearSelection() {
  CruiseReset();
  m_model.ClearSelection();
  Invalidate();
}

// Position and size are written even when the result is false. The result tells only whether the
// visible area window exists.
bool CLayoutWnd::GetSpliceWndPos(LayoutWndInfo& out) const {
  const LayoutWndInfo px = m_model.ToPixels(m_model.GetCandidateArea().info);
  out.x = px.x;
  out.y = px.y;
  out.width = px.width;
  out.height = px.height;
  return m_visibleArea != 0 && IsWindow(m_visibleArea);
}

// Takes screen coordinates. Cruise windows are tried before the grid because they lie over it, and
// a grid hit leaves cell at -1. A miss leaves both outputs negative.
bool CLayoutWnd::GetWndByPos(int x, int y, int& wnd, int& cell) const {
  wnd = cell = -1;
  RECT r;
  GetWindowRect(r);
  if (x < r.left || x > r.right || y < r.top || y > r.bottom) return false;
  auto take = [&](const CCruiseWnd* c) {
    const int id = CruiseCellAt(*c, x, y);
    if (id < 0) return false;
    wnd = c->GetKey();
    cell = id;
    return true;
  };
  // The top cruise window goes first, since cruise windows may overlap and the loop below follows
  // the container order, not the stacking.
  if (m_top && take(m_top)) return true;
  for (const auto& [key, list] : m_cruise) {
    for (const CCruiseWnd* c : list) {
      if (take(c)) return true;
    }
  }
  POINT p{x, y};
  ScreenToClient(p);
  wnd = m_model.IdAt(p.x, p.y);
  return wnd >= 0;
}

// Grid windows win over cruise cells when both hold the bind id. Without a match, wnd and cell
// keep the caller's values.
bool CLayoutWnd::GetWndByBindID(int& wnd, int& cell, int id) const {
  int found = -1;
  if (m_model.FindByBindID(id, found)) {
    wnd = found;
    cell = -1;
    return true;
  }
  for (const auto& [key, list] : m_cruise) {
    for (const CCruiseWnd* c : list) {
      const int hit = c->FindCellByBindId(id);
      if (hit < 0) continue;
      wnd = key;
      cell = hit;
      return true;
    }
  }
  return false;
}

// A negative cell means the grid window of that key. With (2, -1, 5, 7) only b is found, so grid
// window 2 trades places with cell 7. A cell id that names no cruise window ends the call before
// anything is swapped.
bool CLayoutWnd::SwapWnd(int key1, int cell1, int key2, int cell2) {
  CCruiseWnd* a = cell1 >= 0 ? FindCruise(key1, cell1) : nullptr;
  CCruiseWnd* b = cell2 >= 0 ? FindCruise(key2, cell2) : nullptr;
  if ((cell1 >= 0 && a == nullptr) || (cell2 >= 0 && b == nullptr)) return false;
  bool ok = false;
  if (!a && !b) {
    ok = m_model.SwapWnd(key1, key2);
  } else if (a && b) {
    ok = a->SwapCellWith(cell1, b, cell2);
  } else if (a) {
    ok = m_model.SwapWithCruise(key2, a, cell1);
  } else {
    ok = m_model.SwapWithCruise(key1, b, cell2);
  }
  Invalidate();
  return ok;
}

bool CLayoutWnd::SetCyclePlan(const CyclePlanInfo& plan) {
  if (!m_model.SetCyclePlan(plan)) return false;
  for (const CyclePlanEntry& e : plan.entries) {
    // The model already holds the whole plan. Entries with a positive sub also number a cruise
    // cell, and those whose cell is not there are passed over.
    if (e.sub <= 0) continue;
    if (CCruiseWnd* c = FindCruise(e.window, e.sub)) c->SetCycleNumber(e.sub, e.number);
  }
  Invalidate();
  return true;
}

void CLayoutWnd::ShiftPlan(int n) {
  m_model.ShiftPlanNumbers(n);
  RenumberCruiseCells();
  Invalidate();
}
