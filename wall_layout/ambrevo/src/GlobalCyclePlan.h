// The process-wide cycle plan: layouts joined into one numbering. It
// belongs to the thread of the layout windows and has no lock.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "Ambrevo.h"

class CLayoutWnd;

class GlobalCyclePlan {
 public:
  static GlobalCyclePlan& Instance();

  // Joins the windows; windows joined earlier stay attached.
  void Join(const std::vector<CLayoutWnd*>& windows);
  void Attach(CLayoutWnd* wnd);
  // A destroyed layout leaves the plan: its entries go and the others are
  // renumbered, so no later read walks a freed window.
  void Detach(CLayoutWnd* wnd);
  bool IsJoined(const CLayoutWnd* wnd) const;

  int Add(CLayoutWnd* wnd, int window, int sub);
  void Remove(CLayoutWnd* wnd, int window, int sub);

  void Set(const GlobalCyclePlanInfo& info);
  void Get(GlobalCyclePlanInfo& out) const;
  void SetPreview(const std::list<CyclePlanEntry>& list) { m_preview = list; }
  const std::list<CyclePlanEntry>& GetPreview() const { return m_preview; }

 private:
  struct Entry {
    CLayoutWnd* wnd;
    CyclePlanEntry entry;
  };
  // Removes one entry and renumbers; returns its number, -1 when none.
  int RemoveEntry(CLayoutWnd* wnd, int window, int sub);

  std::vector<CLayoutWnd*> m_joined;
  std::list<CyclePlanEntry> m_preview;
  std::string m_name;
  int m_value = -1;
  std::list<Entry> m_entries;
};
