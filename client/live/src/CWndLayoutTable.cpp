/*
 * Turns a layout key and a window number into a pixel rectangle. The constructor expands the
 * static definitions into records keyed by their position in kLayouts, so reordering or inserting
 * entries changes the keys callers must use. SetArea stores the space to divide, and GetWindowRect
 * splits it by the record's grid unless single mode gives all of it to window 0.
 */
#include "live/CWndLayoutTable.h"

#include <initializer_list>

namespace {

// A square grid listed row by row, giving the window number that covers each cell. It needs size ×
// size numbers; BuildLayouts does not check the length.
struct LayoutDef {
  uint32_t size;
  std::initializer_list<int32_t> cells;
};

// Windows are numbered in reading order of their top-left grid cell.
const LayoutDef kLayouts[] = {
    {1, {0}},
    {2, {0, 1, 2, 3}},
    {3, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
    {3, {0, 0, 1, 0, 0, 2, 3, 4, 5}},
    {4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
    {4, {0, 0, 1, 2, 0, 0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
    {4, {0, 0, 1, 1, 0, 0, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    {4, {0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 4, 5, 6, 7}},
    {4, {0, 1, 2, 3, 4, 5, 5, 6, 7, 5, 5, 8, 9, 10, 11, 12}},
    {5, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}},
    {5, {0, 0, 1, 2, 3, 0, 0, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}},
    {5, {0, 0, 0, 1, 2, 0, 0, 0, 3, 4, 0, 0, 0, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
    {5, {0, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
    {5, {0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 5, 6, 7, 8, 9}},
    {5, {0, 0, 1, 1, 2, 0, 0, 1, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}},
    {5, {0, 1, 2, 3, 4, 5, 6, 6, 6, 7, 8, 6, 6, 6, 9, 10, 6, 6, 6, 11, 12, 13, 14, 15, 16}},
    {5, {0, 0, 1, 1, 2, 0, 0, 1, 1, 3, 4, 4, 5, 5, 6, 4, 4, 5, 5, 7, 8, 9, 10, 11, 12}},
};

}  // namespace

CWndLayoutTable::CWndLayoutTable() { BuildLayouts(); }

CWndLayoutTable::~CWndLayoutTable() { FreeLayouts(); }

void CWndLayoutTable::BuildLayouts() {
  uint16_t key = 0;
  for (const LayoutDef& def : kLayouts) {
    auto rec = std::make_unique<WND_LAYOUT>();
    rec->rows = rec->cols = def.size;
    int i = 0, highest = -1;
    for (int32_t n : def.cells) {
      rec->cell[i++] = n;
      if (n > highest) highest = n;
    }
    // Numbers start at 0 without gaps, so the highest plus one is the count: the fourth entry, key
    // 3, ends at 5 and has 6 windows.
    rec->windowCount = highest + 1;
    m_layouts[key++] = std::move(rec);
  }
}

void CWndLayoutTable::FreeLayouts() { m_layouts.clear(); }

int CWndLayoutTable::GetLayout(uint16_t key, WND_LAYOUT& out) const {
  auto it = m_layouts.find(key);
  if (it == m_layouts.end()) return 0;
  out = *it->second;
  return 1;
}

// Returns 0 for an unknown key, which SetLayout treats as a refusal.
int CWndLayoutTable::GetWindowCount(uint16_t key) const {
  auto it = m_layouts.find(key);
  return it == m_layouts.end() ? 0 : it->second->windowCount;
}

void CWndLayoutTable::SetArea(int left, int top, int right, int bottom) {
  m_area = RECT{left + 1, top + 1, right - 1, bottom - 1};
}

int CWndLayoutTable::GetWindowRect(uint16_t key, int n, RECT& out) const {
  if (n < 0 || n > 24) return -1;
  const RECT& a = m_area;
  if (m_single) {
    if (n != 0) return -1;
    out = RECT{a.left + 1, a.top + 1, a.right - 1, a.bottom - 1};
    return 0;
  }
  auto it = m_layouts.find(key);
  if (it == m_layouts.end() || n >= it->second->windowCount) return -1;
  const WND_LAYOUT& rec = *it->second;
  // The first match in row order is the top-left cell and the last is the bottom-right, which
  // holds only while each window covers a solid rectangle.
  int r0 = -1, c0 = -1, r1 = -1, c1 = -1;
  for (uint32_t i = 0; i < rec.rows * rec.cols; ++i) {
    if (rec.cell[i] != n) continue;
    int r = int(i / rec.cols), c = int(i % rec.cols);
    if (r0 < 0) r0 = r, c0 = c;
    r1 = r, c1 = c;
  }
  if (r0 < 0) return -1;
  // Division drops the remainder, so windows touching the last column or row run to the area's
  // edge instead. For SetArea(0, 0, 302, 302) and key 3, w is 100: window 0 spans 2 to 200
  // horizontally and window 1 spans 202 to 300.
  int w = (a.right - a.left) / int(rec.cols), h = (a.bottom - a.top) / int(rec.rows);
  out.left = a.left + c0 * w + 1;
  out.top = a.top + r0 * h + 1;
  out.right = c1 == int(rec.cols) - 1 ? a.right - 1 : a.left + (c1 + 1) * w - 1;
  out.bottom = r1 == int(rec.rows) - 1 ? a.bottom - 1 : a.top + (r1 + 1) * h - 1;
  return 0;
}
