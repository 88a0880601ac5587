/*
 * Keeps one running numbering over the entries of several layout windows. An entry's number equals
 * its position in m_entries, counted from 0, and each removal restores that. A window must be
 * joined before Add takes entries for it, and when a removal moves later numbers down, the other
 * joined windows hear of it through ShiftPlan. Set hands each layout its share of a plan, while
 * Get reads the plans back from the layouts' models, not from m_entries.
 */
#include "GlobalCyclePlan.h"

#include <algorithm>
#include <map>

#include "CLayoutWnd.h"

GlobalCyclePlan& GlobalCyclePlan::Instance() {
  static GlobalCyclePlan plan;
  return plan;
}

void GlobalCyclePlan::Attach(CLayoutWnd* wnd) {
  if (std::find(m_joined.begin(), m_joined.end(), wnd) == m_joined.end()) m_joined.push_back(wnd);
}

void GlobalCyclePlan::Join(const std::vector<CLayoutWnd*>& windows) {
  m_entries.clear();
  for (CLayoutWnd* w : windows) Attach(w);
}

bool GlobalCyclePlan::IsJoined(const CLayoutWnd* wnd) const {
  return std::find(m_joined.begin(), m_joined.end(), wnd) != m_joined.end();
}

void GlobalCyclePlan::Detach(CLayoutWnd* wnd) {
  auto it = std::find(m_joined.begin(), m_joined.end(), wnd);
  if (it == m_joined.end()) return;
  m_joined.erase(it);
  // Entries go one at a time because each removal renumbers the rest, and the other layouts must
  // be told the number as it stood at that moment.
  for (;;) {
    auto e = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& x) { return x.wnd == wnd; });
    if (e == m_entries.end()) break;
    const CyclePlanEntry gone = e->entry;
    Remove(wnd, gone.window, gone.sub);
  }
}

int GlobalCyclePlan::Add(CLayoutWnd* wnd, int window, int sub) {
  if (!IsJoined(wnd)) return -1;
  const int number = static_cast<int>(m_entries.size());
  m_entries.push_back(Entry{wnd, CyclePlanEntry{number, window, sub}});
  return number;
}

int GlobalCyclePlan::RemoveEntry(CLayoutWnd* wnd, int window, int sub) {
  auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) {
    return e.wnd == wnd && e.entry.window == window && e.entry.sub == sub;
  });
  if (it == m_entries.end()) return -1;
  const int removed = it->entry.number;
  m_entries.erase(it);
  int n = 0;
  for (Entry& e : m_entries) e.entry.number = n++;
  return removed;
}

void GlobalCyclePlan::Remove(CLayoutWnd* wnd, int window, int sub) {
  const size_t before = m_entries.size();
  const int removed = RemoveEntry(wnd, window, sub);
  // Dropping the last entry moves no number, so nobody is told. Of entries 0 to 3, removing 3
  // returns here, while removing 1 turns 2 and 3 into 1 and 2 and passes 1 to the other windows.
  if (removed < 0 || removed == static_cast<int>(before) - 1) return;
  for (CLayoutWnd* other : m_joined) {
    if (other != wnd) other->ShiftPlan(removed);
  }
}

void GlobalCyclePlan::Set(const GlobalCyclePlanInfo& info) {
  m_name = info.name;
  m_value = info.value;
  m_preview = info.preview;
  m_entries.clear();
  std::map<CLayoutWnd*, CyclePlanInfo> groups;
  for (const GlobalCyclePlanEntry& g : info.entries) {
    // Only live layouts of this process are numbered; a window handle that
    // names none of them is skipped.
    CLayoutWnd* wnd = CLayoutWnd::FromHwnd(g.layoutWnd);
    if (wnd == nullptr) continue;
    m_entries.push_back(Entry{wnd, CyclePlanEntry{static_cast<int>(m_entries.size()), g.entry.window, g.entry.sub}});
    groups[wnd].entries.push_back(g.entry);
  }
  // Grouping first lets a window receive all its entries in one SetCyclePlan call. Attaching
  // matters because Get visits joined windows only.
  for (auto& [wnd, plan] : groups) {
    Attach(wnd);
    wnd->SetCyclePlan(plan);
  }
}

void GlobalCyclePlan::Get(GlobalCyclePlanInfo& out) const {
  out.name = m_name;
  out.value = m_value;
  out.preview = m_preview;
  out.entries.clear();
  for (CLayoutWnd* w : m_joined) {
    CyclePlanInfo plan;
    w->GetModel().GetCyclePlan(plan);
    for (const CyclePlanEntry& e : plan.entries) out.entries.push_back(GlobalCyclePlanEntry{w->GetHWND(), e});
  }
}
