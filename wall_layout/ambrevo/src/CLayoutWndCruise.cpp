// The layout window's cruise windows: made from records or drawn, kept by
// key, numbered from the id pool, relayed to the owner and destroyed.
#include "CCruiseWnd.h"
#include "CLayoutWnd.h"
#include "GlobalCyclePlan.h"
#include "LayoutVariant.h"

// Key -1 stands for the whole client area; other keys name a grid window of the model, whose
// rectangle is converted to pixels. A window at 100, 50 sized 200 by 100 gives the RECT 100, 50,
// 300, 150. An unknown key answers false, which is how the callers refuse it.
bool CLayoutWnd::ParentRect(int key, RECT& out) const {
  if (key == -1) {
    GetClientRect(out);
    return true;
  }
  const LayoutWndInfo* info = m_model.FindWnd(key);
  if (info == nullptr) return false;
  const LayoutWndInfo px = m_model.ToPixels(*info);
  out = RECT{px.x, px.y, px.x + px.width, px.y + px.height};
  return true;
}

bool CLayoutWnd::IsValidEntry(const CruiseWndInfo& info) {
  if (!CCruiseWnd::IsValidSplit(info.cellCount, info.rows, info.cols)) return false;
  // The three arrays must have equal length and reach cellCount, because MakeCruise and
  // SetCruiseWndSplit index all of them up to cellCount. Longer arrays pass and their tail is
  // ignored. cellIds is not checked here.
  return static_cast<int>(info.bindIds.size()) >= info.cellCount && info.areaIds.size() == info.bindIds.size() &&
         info.planNumbers.size() == info.bindIds.size();
}

// The cell is an id from the pool, not a position within the window. Negative ids answer null,
// since -1 means no cell throughout this class.
CCruiseWnd* CLayoutWnd::FindCruise(int key, int cell) const {
  auto it = m_cruise.find(key);
  if (it == m_cruise.end() || cell < 0) return nullptr;
  for (CCruiseWnd* c : it->second) {
    if (c->HasCell(cell)) return c;
  }
  return nullptr;
}

// Leaving out the key is possible because the windows of all keys draw their cell ids from the one
// pool.
CCruiseWnd* CLayoutWnd::FindCruiseAnyKey(int cell) const {
  for (const auto& [key, list] : m_cruise) {
    if (CCruiseWnd* c = FindCruise(key, cell)) return c;
  }
  return nullptr;
}

// The earlier build's record may name its window's index; one that another
// window already holds is refused, since (key, index) could reach only one
// of the two, and so is one outside the pool.
int CLayoutWnd::TakeCruiseIndex(const CruiseWndInfo& info) {
  // Only the earlier variant honours a requested index, and only from 1 up. There a first cellId
  // of 7 yields 7, or -1 when the pool cannot hand it out; an empty cellIds or a 0 takes whatever
  // id the pool gives.
  if (!LayoutVariant::kEarlier || info.cellIds.empty() || info.cellIds[0] < 1) return m_pool.Take();
  return m_pool.TakeChosen(info.cellIds[0]) ? info.cellIds[0] : -1;
}

// A window whose cells cannot all get an id is not made: a cell without an
// id could never be reached again.
CCruiseWnd* CLayoutWnd::MakeCruise(int key, const CruiseWndInfo& info) {
  RECT area;
  // Counting the free ids before anything is created lets the loop below take one per cell without
  // running out halfway.
  if (!ParentRect(key, area) || m_pool.FreeCount() < static_cast<size_t>(info.cellCount)) return nullptr;
  auto* wnd = new CCruiseWnd();
  if (!wnd->Create(this, key, RECT{0, 0, 0, 0}, area) || !wnd->ResetSplit(info.cellCount, info.rows, info.cols)) {
    wnd->DestroyWindow();
    delete wnd;
    return nullptr;
  }
  const int first = TakeCruiseIndex(info);
  if (first < 0) {
    wnd->DestroyWindow();
    delete wnd;
    return nullptr;
  }
  for (int k = 0; k < info.cellCount; ++k) {
    // The first cell carries the index chosen above; the remaining cells take the pool's next ids.
    // The id is set first because the bind, area and cycle values are stored by id, not by
    // position.
    const int id = k == 0 ? first : m_pool.Take();
    wnd->SetCellId(k, id);
    wnd->SetBindId(id, info.bindIds[k]);
    wnd->SetAreaId(id, info.areaIds[k]);
    wnd->SetCycleNumber(id, info.planNumbers[k]);
  }
  // The window was created with an empty rectangle, so its real place comes only from the relative
  // rectangle, applied before the window is shown.
  wnd->SetRelativeRect(info.pos);
  wnd->ApplyRelativeRect();
  // Editing is open in every mode but view mode, while merging is open in edit mode alone.
  wnd->SetEditable(m_model.GetOperMode() != CLayoutData::kViewMode);
  wnd->SetMergeMode(m_model.GetOperMode() == CLayoutData::kEditMode);
  wnd->ShowWindow(SW_SHOW);
  // The new window is not yet in m_cruise. The caller must store it there, or neither the lookups
  // nor the destroy methods will reach it.
  return wnd;
}

// Leaves m_cruise alone, so the caller must remove the pointer from its list. The ids are read
// from the window and therefore go back to the pool before it is deleted.
void CLayoutWnd::DestroyCruise(CCruiseWnd* wnd) {
  if (m_top == wnd) m_top = nullptr;
  for (int pos = 0; pos < wnd->GetCellCount(); ++pos) m_pool.GiveBack(wnd->GetCellId(pos));
  wnd->DestroyWindow();
  delete wnd;
}

void CLayoutWnd::DestroyKey(int key) {
  auto it = m_cruise.find(key);
  if (it == m_cruise.end()) return;
  for (CCruiseWnd* c : it->second) DestroyCruise(c);
  m_cruise.erase(it);
}

void CLayoutWnd::DestroyAllCruise() {
  for (auto& [key, list] : m_cruise) {
    for (CCruiseWnd* c : list) {
      c->DestroyWindow();
      delete c;
    }
  }
  m_cruise.clear();
  m_top = nullptr;
  // Refilling the pool at once replaces giving back each id, which is valid only because no cruise
  // window is left to hold one.
  m_pool.Refill();
}

bool CLayoutWnd::AddCruiseWnd(int key, const CruiseWndInfo& info) {
  RECT area;
  if (!IsValidEntry(info) || !ParentRect(key, area)) return false;
  CCruiseWnd* wnd = MakeCruise(key, info);
  if (wnd == nullptr) return false;
  m_cruise[key].push_back(wnd);
  // Handled later by HandleHostMessage, which stores the window in m_top.
  PostMessageA(WM_LAYOUT_CRUISE_TOP, reinterpret_cast<WPARAM>(wnd), 0);
  return true;
}

bool CLayoutWnd::SetCruiseWndList(int key, const CruiseWndList& list) {
  RECT area;
  if (!ParentRect(key, area)) return false;
  // The old windows go first, so their ids are free again for the new ones. An unknown key has
  // already returned and keeps what it had.
  DestroyKey(key);
  // An empty list just clears the key, and with no entry left GetCruiseWndList answers false for
  // it.
  if (list.empty()) return true;
  std::vector<CCruiseWnd*> made;
  bool allValid = true;
  CCruiseWnd* last = nullptr;
  for (const CruiseWndInfo& info : list) {
    last = nullptr;
    if (!IsValidEntry(info)) {
      allValid = false;
      continue;
    }
    last = MakeCruise(key, info);
    if (last) made.push_back(last);
  }
  // The top window changes only when every record was well formed and the last one was really
  // made. With three records and a malformed second, the first and third are still created but
  // m_top is not updated.
  if (allValid && last) PostMessageA(WM_LAYOUT_CRUISE_TOP, reinterpret_cast<WPARAM>(last), 0);
  m_cruise[key] = made;
  return true;
}

bool CLayoutWnd::SetAllCruiseWnd(const CruiseWndMap& all) {
  // Replaces everything: keys absent from the new map lose their windows too. Keys that ParentRect
  // does not know are skipped without affecting the result.
  DestroyAllCruise();
  for (const auto& [key, list] : all) SetCruiseWndList(key, list);
  return true;
}

namespace {

CruiseWndInfo Describe(const CCruiseWnd& c) {
  CruiseWndInfo info;
  info.key = c.GetKey();
  info.pos = c.GetRelativeRect();
  // The real split goes out, so that reading and setting again keeps it.
  info.rows = c.GetRows();
  info.cols = c.GetCols();
  info.cellCount = c.GetCellCount();
  // The arrays are filled in cell position order, so index k means the same cell in all four, as
  // MakeCruise expects when the record is set again.
  for (int pos = 0; pos < c.GetCellCount(); ++pos) {
    const int id = c.GetCellId(pos);
    info.cellIds.push_back(id);
    info.bindIds.push_back(c.GetBindId(id));
    info.areaIds.push_back(c.GetAreaId(id));
    info.planNumbers.push_back(c.GetCycleNumber(id));
  }
  return info;
}

}  // namespace

bool CLayoutWnd::GetCruiseWndList(int key, CruiseWndList& out) const {
  auto it = m_cruise.find(key);
  if (it == m_cruise.end()) return false;
  out.clear();
  for (const CCruiseWnd* c : it->second) out.push_back(Describe(*c));
  return true;
}

void CLayoutWnd::GetAllCruiseWnd(CruiseWndMap& out) const {
  out.clear();
  for (const auto& [key, list] : m_cruise) {
    // Closing the last window of a key leaves an empty list behind in m_cruise; such keys are kept
    // out of the result.
    if (!list.empty()) GetCruiseWndList(key, out[key]);
  }
}

// Changes the split in place: the window keeps its position, and pos and cellIds of the record are
// not used. The cells get ids anew, so look them up again after this call.
bool CLayoutWnd::SetCruiseWndSplit(int key, int cell, const CruiseWndInfo& info) {
  // The bind ids must cover the full rows by cols, not just cellCount: 3 rows and 3 cols need nine
  // even when cellCount is 6.
  if (static_cast<int>(info.bindIds.size()) < info.rows * info.cols || !IsValidEntry(info)) return false;
  CCruiseWnd* wnd = FindCruise(key, cell);
  if (wnd == nullptr) return false;
  const int held = wnd->GetCellCount();
  // The window's own ids count as available because they are given back next. With 2 free ids and
  // 4 held, a split of up to 6 cells fits. A refusal here leaves the old split untouched.
  if (m_pool.FreeCount() + static_cast<size_t>(held) < static_cast<size_t>(info.cellCount)) return false;
  // Must come before ResetSplit, while the old cells can still be read.
  for (int pos = 0; pos < held; ++pos) m_pool.GiveBack(wnd->GetCellId(pos));
  wnd->ResetSplit(info.cellCount, info.rows, info.cols);
  for (int k = 0; k < info.cellCount; ++k) {
    const int id = m_pool.Take();
    wnd->SetCellId(k, id);
    wnd->SetBindId(id, info.bindIds[k]);
    wnd->SetAreaId(id, info.areaIds[k]);
    wnd->SetCycleNumber(id, info.planNumbers[k]);
  }
  wnd->Invalidate();
  return true;
}

bool CLayoutWnd::GetCruiseWndSplit(int key, int cell, CruiseWndInfo& out) const {
  const CCruiseWnd* wnd = FindCruise(key, cell);
  if (wnd == nullptr) return false;
  const CruiseWndInfo info = Describe(*wnd);
  out.key = info.key;
  out.rows = info.rows;
  out.cols = info.cols;
  out.cellCount = info.cellCount;
  // Appends to the arrays instead of replacing them, and pos is not written, so the caller should
  // pass a fresh record.
  out.cellIds.insert(out.cellIds.end(), info.cellIds.begin(), info.cellIds.end());
  out.bindIds.insert(out.bindIds.end(), info.bindIds.begin(), info.bindIds.end());
  out.areaIds.insert(out.areaIds.end(), info.areaIds.begin(), info.areaIds.end());
  out.planNumbers.insert(out.planNumbers.end(), info.planNumbers.begin(), info.planNumbers.end());
  return true;
}

void CLayoutWnd::SelectCruise(CCruiseWnd* wnd) {
  for (auto& [key, list] : m_cruise) {
    // At most one window ends up selected; passing null deselects them all.
    for (CCruiseWnd* c : list) c->SetSelected(c == wnd);
  }
}

void CLayoutWnd::RenumberCruiseCells() {
  for (auto& [key, list] : m_cruise) {
    for (CCruiseWnd* c : list) {
      for (int pos = 0; pos < c->GetCellCount(); ++pos) {
        const int id = c->GetCellId(pos);
        // Cells outside the plan hold a negative number and are left so; the others read their
        // current number from the model.
        if (c->GetCycleNumber(id) >= 0) c->SetCycleNumber(id, m_model.GetPlanNumber(key, id));
      }
      c->Invalidate();
    }
  }
}

bool CLayoutWnd::OpenDrawnCruise(int key, const RECT* drawn) {
  RECT area;
  if (drawn == nullptr || !ParentRect(key, area) || m_pool.FreeCount() == 0) return false;
  auto* wnd = new CCruiseWnd();
  if (!wnd->Create(this, key, *drawn, area)) {
    delete wnd;
    return false;
  }
  // A drawn window starts as a single cell, so one free id was enough to check for.
  wnd->ResetSplit(1, 1, 1);
  const int id = m_pool.Take();
  wnd->SetCellId(0, id);
  wnd->SetEditable(m_model.GetOperMode() != CLayoutData::kViewMode);
  wnd->SetMergeMode(m_model.GetOperMode() == CLayoutData::kEditMode);
  // Registered before the owner is asked, so a handler that looks up this key and id during the
  // call already finds the window.
  m_cruise[key].push_back(wnd);
  // The owner decides: a negative answer, or having no owner, undoes the opening below.
  if (m_owner && SendNotify(WM_LAYOUT_CRUISE_OPEN, key, id) >= 0) {
    m_top = wnd;
    wnd->ShowWindow(SW_SHOW);
    m_suppressSelection = LayoutVariant::kDrawSuppressesSelection;
    return true;
  }
  auto& list = m_cruise[key];
  list.erase(std::find(list.begin(), list.end(), wnd));
  // Drops the key as well when nothing else is on it, so a refused drawing leaves no empty list.
  if (list.empty()) m_cruise.erase(key);
  DestroyCruise(wnd);
  return false;
}

void CLayoutWnd::OnCruiseClose(CCruiseWnd* wnd) {
  if (wnd == nullptr || m_model.GetOperMode() == CLayoutData::kViewMode) return;
  const int key = wnd->GetKey();
  for (int pos = 0; pos < wnd->GetCellCount(); ++pos) {
    const int id = wnd->GetCellId(pos);
    // A cycle number of 0 or more marks a cell that is in the plan, and only those have an entry
    // to remove.
    if (wnd->GetCycleNumber(id) >= 0) m_model.RemovePlanEntry(key, id);
  }
  // The first cell's id stands for the whole window. A negative answer keeps the window open;
  // without an owner it closes unasked.
  if (m_owner && SendNotify(WM_LAYOUT_CRUISE_CLOSE, key, wnd->GetCellId(0)) < 0) return;
  auto& list = m_cruise[key];
  list.erase(std::find(list.begin(), list.end(), wnd));
  DestroyCruise(wnd);
  if (LayoutVariant::kCruiseKeepsPlace) return;
  POINT cursor{0, 0};
  GetCursorPos(&cursor);
  int found = -1, cell = -1;
  GetWndByPos(cursor.x, cursor.y, found, cell);
  // With the window gone, the selection reported is whatever grid window now lies under the
  // cursor. A missing sub-cell is sent as 0, a missing window as -1.
  Notify(WM_LAYOUT_SELECTED, found, cell < 0 ? 0 : cell);
}

// The cell a cruise window reports: the earlier window posts no record and
// is its own one cell.
int CLayoutWnd::ReportedCell(const CCruiseWnd* wnd, const LayoutNotifyRecord* record) {
#ifdef LAYOUT_EARLIER_BUILD
  (void)record;
  return wnd->GetIndex();
#else
  (void)wnd;
  return record ? record->second : -1;
#endif
}

LRESULT CLayoutWnd::OnCruiseMoved(CCruiseWnd* wnd, LPARAM lParam) {
  if (wnd == nullptr) return -1;
#ifdef LAYOUT_EARLIER_BUILD
  if (m_owner == 0) return -1;
  return SendNotify(WM_LAYOUT_CRUISE_MOVED, wnd->GetKey(), wnd->GetIndex());
#endif
  // Only windows laid over the whole grid snap to it; those inside a grid window do not. The low
  // word of lParam is passed on as a flag and the high word is the cell reported: 0x00050001 snaps
  // with the flag set and reports cell 5.
  if (wnd->GetKey() == -1 && !LayoutVariant::kCruiseKeepsPlace) {
    int rows = 0, cols = 0;
    m_model.GetGrid(rows, cols);
    wnd->SnapDragRect(rows, cols, LOWORD(static_cast<uintptr_t>(lParam)) != 0);
  }
  if (m_owner == 0) return -1;
  return SendNotify(WM_LAYOUT_CRUISE_MOVED, wnd->GetKey(), HIWORD(static_cast<uintptr_t>(lParam)));
}

void CLayoutWnd::RelayCruise(UINT msg, CCruiseWnd* wnd, LayoutNotifyRecord* record) {
  // The record belongs to the handler once the message arrives, so each path deletes it. The
  // earlier variant goes on without one because ReportedCell does not need it there.
  if (wnd == nullptr || (record == nullptr && !LayoutVariant::kEarlier)) {
    delete record;
    return;
  }
  // The cell is copied out before the record is deleted.
  const int cell = ReportedCell(wnd, record);
  delete record;
  if ((wnd->GetState(cell) & LayoutWndInfo::kStateDisabled) != 0 || m_owner == 0) return;
  Notify(msg, wnd->GetKey(), cell);
}

void CLayoutWnd::OnCruiseClick(CCruiseWnd* wnd, LayoutNotifyRecord* record) {
  if (wnd == nullptr) {
    delete record;
    return;
  }
  const int cell = ReportedCell(wnd, record);
  delete record;
  // Outside cycle editing a click selects the window and clears the model's own selection. While
  // editing, it toggles the clicked cell in the plan.
  if (!m_model.IsCycleEditing()) {
    CruiseReset();
    wnd->SetSelected(true);
    m_model.ClearSelection();
  } else if (wnd->GetCycleNumber(cell) < 0) {
    CyclePlanEntry entry{-1, wnd->GetKey(), cell};
    // A joined layout takes its number from the plan shared between layouts; otherwise the entry
    // goes in with -1. Either way the cell shows the number AddPlanEntry returns.
    if (IsJoinedToCyclePlan()) entry.number = GlobalCyclePlan::Instance().Add(this, wnd->GetKey(), cell);
    wnd->SetCycleNumber(cell, m_model.AddPlanEntry(entry));
  } else {
    m_model.RemovePlanEntry(wnd->GetKey(), cell);
    wnd->SetCycleNumber(cell, -1);
  }
  Invalidate();
}

void CLayoutWnd::OnCruiseSwap(CCruiseWnd* wnd, LayoutNotifyRecord* record) {
  // The record's content is not needed: the source comes from the window and the drag state.
  delete record;
  if (wnd == nullptr || m_model.GetOperMode() != CLayoutData::kSwapMode) return;
  // Slots 0 and 1 receive the source key and cell; slots 2 and 3 are still -1 when EndSwap is
  // called.
  for (int& v : m_swap) v = -1;
  m_swap[0] = wnd->GetKey();
#ifdef LAYOUT_EARLIER_BUILD
  m_swap[1] = wnd->GetIndex();
#else
  m_swap[1] = CCruiseWnd::GetDragSourceCell();
#endif
  EndSwap();
}

namespace {

// wParam of the plan messages back to window and sub: a word of all ones
// stands for -1.
void SplitPlanWParam(WPARAM w, int& window, int& sub) {
  const uint32_t v = static_cast<uint32_t>(w);
  // For example 0x0003FFFF gives window 3 and sub -1, and 0xFFFF0007 gives window -1 and sub 7.
  // The largest number that can be carried is therefore 65534.
  window = (v >> 16) == 0xFFFF ? -1 : static_cast<int>(v >> 16);
  sub = (v & 0xFFFF) == 0xFFFF ? -1 : static_cast<int>(v & 0xFFFF);
}


}  // namespace

// The messages of the model and of the cruise windows that the hosting
// handles. True when the message answers with its own value (own).
bool CLayoutWnd::HandleHostMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& own) {
  // These casts are made before the message is known. Use the pointers only in cases whose sender
  // passes a window or a record; elsewhere wParam may be a key and lParam a rectangle or packed
  // words.
  auto* cruise = reinterpret_cast<CCruiseWnd*>(wParam);
  auto* record = reinterpret_cast<LayoutNotifyRecord*>(lParam);
  switch (message) {
    case WM_LAYOUT_SPLICE_CLOSE:
      // Here wParam is the key of the closed splice window, and the cruise windows on it go with
      // it.
      DestroyKey(static_cast<int>(wParam));
      break;
    case WM_LAYOUT_CRUISE_OPEN:
      own = OpenDrawnCruise(static_cast<int>(wParam), reinterpret_cast<const RECT*>(lParam)) ? 1 : 0;
      return true;
    case WM_LAYOUT_CRUISE_CLOSE:
      OnCruiseClose(cruise);
      break;
    case WM_LAYOUT_CRUISE_MOVED:
      own = OnCruiseMoved(cruise, lParam);
      return true;
    case WM_LAYOUT_DRAW_TOO_SMALL:
      // Passed to the owner unchanged and synchronously, so the owner's answer becomes the result.
      own = m_owner ? ::SendMessageA(m_owner, message, wParam, lParam) : 0;
      return true;
    case WM_LAYOUT_DBLCLK:
    case WM_LAYOUT_LBUTTONUP:
    case WM_LAYOUT_RBUTTONUP:
    case WM_LAYOUT_SELECTED:
      RelayCruise(message, cruise, record);
      break;
    case WM_LAYOUT_SWAPPED:
      OnCruiseSwap(cruise, record);
      break;
    case WM_LAYOUT_CRUISE_CLICK:
      OnCruiseClick(cruise, record);
      break;
    case WM_LAYOUT_PLAN_ADD: {
      int window = -1, sub = -1;
      SplitPlanWParam(wParam, window, sub);
      // The model gets the shared number back as the message result, or -1 when this layout is not
      // joined.
      own = IsJoinedToCyclePlan() ? GlobalCyclePlan::Instance().Add(this, window, sub) : -1;
      return true;
    }
    case WM_LAYOUT_PLAN_REMOVED: {
      int window = -1, sub = -1;
      SplitPlanWParam(wParam, window, sub);
      // The shared plan drops the entry first, then the cruise cells reread their numbers.
      if (IsJoinedToCyclePlan()) GlobalCyclePlan::Instance().Remove(this, window, sub);
      RenumberCruiseCells();
      break;
    }
    case WM_LAYOUT_CRUISE_TB:
#ifdef LAYOUT_EARLIER_BUILD
      if (cruise) Notify(static_cast<UINT>(lParam), cruise->GetKey(), cruise->GetIndex());
      break;
#endif
      // The low word of lParam is itself the message to send on, and the high word is the cell.
      if (cruise) Notify(LOWORD(static_cast<uintptr_t>(lParam)), cruise->GetKey(), HIWORD(static_cast<uintptr_t>(lParam)));
      break;
    case WM_LAYOUT_CRUISE_TOP:
      m_top = cruise;
      break;
    default:
      break;
  }
  return false;
}
