// The 17 fixed layouts of the play grid (keys 0 to 16), the area they
// divide and the single-cell flag under which one window fills it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "live/WndLayout.h"
#include "winapi/wintypes.h"

class CWndLayoutTable {
 public:
  CWndLayoutTable();
  ~CWndLayoutTable();
  CWndLayoutTable(const CWndLayoutTable&) = delete;
  CWndLayoutTable& operator=(const CWndLayoutTable&) = delete;

  void BuildLayouts();
  void FreeLayouts();
  // 1 and a copy of the key's record, or 0 when the key has none.
  int GetLayout(uint16_t key, WND_LAYOUT& out) const;
  int GetWindowCount(uint16_t key) const;
  // Stored inset by 1 pixel on every side.
  void SetArea(int left, int top, int right, int bottom);
  // 0 with the rectangle of window n of the key, -1 when it can't be had.
  int GetWindowRect(uint16_t key, int n, RECT& out) const;
  void ToggleSingle() { m_single = m_single ? 0 : 1; }
  int IsSingle() const { return m_single; }

 private:
  std::map<uint16_t, std::unique_ptr<WND_LAYOUT>> m_layouts;
  RECT m_area{0, 0, 0, 0};
  int m_single = 0;
};
