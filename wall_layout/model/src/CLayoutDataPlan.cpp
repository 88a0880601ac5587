// Cycle plans of the layout model: the plan record, the numbered window
// lists and the numbering of windows by clicks in view mode.
//
// A layout that has joined the process-wide plan keeps the numbers that plan
// hands out (joined list); otherwise it numbers its windows itself (local
// list), always 0, 1, 2 ... in list order.
#include <algorithm>

#include "wall_layout/CLayoutData.h"
#include "wall_layout/LayoutMessages.h"

namespace {

CLayoutData::PlanList::iterator FindEntry(CLayoutData::PlanList& list, int window, int sub) {
  return std::find_if(list.begin(), list.end(),
                      [&](const CyclePlanEntry& e) { return e.window == window && e.sub == sub; });
}

}  // namespace

const CLayoutData::PlanList& CLayoutData::GetActivePlanList() const {
  return IsJoined() ? m_joinedPlan : m_localPlan;
}

CLayoutData::PlanList& CLayoutData::ActivePlanList() { return IsJoined() ? m_joinedPlan : m_localPlan; }

bool CLayoutData::SetCyclePlan(const CyclePlanInfo& info) {
  m_planName = info.name;
  m_planValue = info.value;
  m_previewList = info.preview;
  ActivePlanList() = info.entries;
  return true;
}

bool CLayoutData::GetCyclePlan(CyclePlanInfo& info) const {
  info.name = m_planName;
  info.value = m_planValue;
  info.preview = m_previewList;
  info.entries = GetActivePlanList();
  return true;
}

bool CLayoutData::SetCycleDisplay(bool on) {
  if (m_operMode != kViewMode) return false;
  const int flag = on ? 1 : 0;
  if (flag != m_cycleDisplay) {
    m_selection.clear();
    m_localPlan.clear();
    m_joinedPlan.clear();
  }
  m_cycleDisplay = flag;
  return true;
}

int CLayoutData::AddPlanEntry(const CyclePlanEntry& entry) {
  if (IsJoined()) {
    m_joinedPlan.push_back(entry);
    return entry.number;
  }
  CyclePlanEntry numbered = entry;
  numbered.number = static_cast<int>(m_localPlan.size());
  m_localPlan.push_back(numbered);
  return numbered.number;
}

// Removes the entry from the active list and closes the gap it leaves: the
// joined list only moves the numbers above it down (the process-wide plan
// keeps the other layouts in step), the local list is renumbered whole.
int CLayoutData::RemoveFromActiveList(int window, int sub) {
  const bool joined = IsJoined();
  PlanList& list = joined ? m_joinedPlan : m_localPlan;
  auto it = FindEntry(list, window, sub);
  if (it == list.end()) return -1;
  const int removed = it->number;
  list.erase(it);
  int next = 0;
  for (CyclePlanEntry& e : list) {
    if (!joined) {
      e.number = next++;
    } else if (e.number > removed) {
      --e.number;
    }
  }
  return removed;
}

void CLayoutData::RemovePlanEntry(int window, int sub) {
  const int removed = RemoveFromActiveList(window, sub);
  Post(WM_LAYOUT_PLAN_REMOVED, MakePlanWParam(window, sub), removed);
}

int CLayoutData::GetPlanNumber(int window, int sub) const {
  const PlanList& list = GetActivePlanList();
  for (const CyclePlanEntry& e : list) {
    if (e.window == window && e.sub == sub) return e.number;
  }
  return -1;
}

void CLayoutData::ShiftPlanNumbers(int n) {
  for (CyclePlanEntry& e : m_joinedPlan) {
    if (e.number > n) --e.number;
  }
}

void CLayoutData::ToggleCycleWnd(int x, int y) {
  const LayoutWndInfo* record = RecordAt(x, y);
  if (!record || record->IsDisabled()) return;
  const int n = record->id;
  const WPARAM wParam = MakePlanWParam(n, -1);
  PlanList& list = ActivePlanList();
  if (FindEntry(list, n, -1) != list.end()) {
    const int removed = RemoveFromActiveList(n, -1);
    Post(WM_LAYOUT_PLAN_REMOVED, wParam, removed);
    return;
  }
  if (IsJoined()) {
    // The process-wide plan hands out the number; a negative one refuses.
    const LRESULT reply = Send(WM_LAYOUT_PLAN_ADD, wParam, -1);
    if (reply >= 0) m_joinedPlan.push_back({static_cast<int32_t>(reply), n, -1});
    return;
  }
  m_localPlan.push_back({static_cast<int32_t>(m_localPlan.size()), n, -1});
}
