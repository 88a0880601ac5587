// Size, grid, splits, record access, lookups and hit tests of the layout
// model. Whole-layout records and index conversions are in
// CLayoutDataRecords.cpp, editing in CLayoutDataEdit.cpp, cycle plans in
// CLayoutDataPlan.cpp.
#include "wall_layout/CLayoutData.h"

#include "codepage/codepage.h"
#include "wall_layout/LayoutMessages.h"
#include "wall_layout/LayoutOwner.h"
#include "wall_layout/LayoutSplitShape.h"

namespace {

// The engine's texts are in the system's ANSI code page and kept wide.
std::wstring Wide(const std::string& text) { return codepage::ToWide(text, codepage::CP_ACP); }
std::string Narrow(const std::wstring& text) { return codepage::FromWide(text, codepage::CP_ACP); }

}  // namespace

// Without an owner nothing is sent and the reply is 0, which a caller cannot tell from a handler
// that answered 0.
LRESULT CLayoutData::Send(UINT msg, WPARAM wParam, LPARAM lParam) {
  return m_owner ? m_owner->SendToWindow(msg, wParam, lParam) : 0;
}

void CLayoutData::Post(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (m_owner) m_owner->PostToWindow(msg, wParam, lParam);
}

bool CLayoutData::IsJoined() const { return m_owner && m_owner->IsJoinedToCyclePlan(); }

// ---------------------------------------------------------------- size, grid

void CLayoutData::RequestResizeIfUneven() {
  // The cell sizes must be computed before this runs. With width 1000 and 3 columns the cell width
  // is 333, so 999 is requested. A SetSize with 999 divides evenly and asks for nothing more,
  // which ends the exchange.
  if (m_width % m_cols == 0 && m_height % m_rows == 0) return;
  Send(WM_LAYOUT_RESIZE_REQUEST, static_cast<WPARAM>(m_cols * m_cellWidth),
       static_cast<LPARAM>(m_rows * m_cellHeight));
}

bool CLayoutData::SetSize(int width, int height) {
  // A refused size leaves the former size and cell sizes untouched.
  if (width <= 0 || height <= 0) return false;
  m_width = width;
  m_height = height;
  m_cellWidth = width / m_cols;
  m_cellHeight = height / m_rows;
  // The owner answers by resizing to a whole number of cells; the model
  // takes that size only when a later SetSize brings it.
  RequestResizeIfUneven();
  return true;
}

// Gives the part covered by whole cells, not the size last set: 999 for a width of 1000 over 3
// columns.
void CLayoutData::GetSize(int& width, int& height) const {
  width = m_cols * m_cellWidth;
  height = m_rows * m_cellHeight;
}

bool CLayoutData::SetGrid(int rows, int cols) {
  if (rows < 1 || cols < 1) return false;
  // The product is formed in 64 bits, since two large int counts could overflow before the
  // comparison.
  if (static_cast<long long>(rows) * cols > kMaxCells) return false;
  // Cell ids depend on the column count, so windows, splits, joints, selection and plans keyed by
  // old ids cannot survive a new grid. The snapshots go too, or Undo would bring back areas of the
  // former grid.
  m_undo.clear();
  m_windows.clear();
  m_splits.clear();
  m_joints.clear();
  m_selection.clear();
  m_localPlan.clear();
  m_joinedPlan.clear();
  m_rows = rows;
  m_cols = cols;
  m_cellWidth = m_width / cols;
  m_cellHeight = m_height / rows;
  // This is sent, not posted, so the handler runs while m_windows is still empty, though the new
  // counts and cell sizes are already in place.
  RequestResizeIfUneven();
  CreateGridAreas();
  return true;
}

// Relies on m_windows being empty, because emplace keeps an entry that already exists. With 4
// columns, row 2 and column 1 give id 9.
void CLayoutData::CreateGridAreas() {
  for (int row = 0; row < m_rows; ++row) {
    for (int col = 0; col < m_cols; ++col) {
      LayoutArea area;
      area.info.id = row * m_cols + col;
      area.info.x = col;
      area.info.y = row;
      area.info.width = 1;
      area.info.height = 1;
      m_windows.emplace(area.info.id, std::move(area));
    }
  }
}

void CLayoutData::GetGrid(int& rows, int& cols) const {
  rows = m_rows;
  cols = m_cols;
}

// ------------------------------------------------------------ splits, joints

bool CLayoutData::PreSplit() {
  m_preSplit = true;
  return true;
}

bool CLayoutData::SplitWnd(int wnd, int rows, int cols) {
  if (!m_preSplit || !LayoutSplitShape::IsValid(rows, cols)) return false;
  auto it = m_windows.find(wnd);
  // Only grid windows and areas are keys of m_windows, so a sub-cell cannot be split again. A
  // joint window is refused as well.
  if (it == m_windows.end() || m_joints.count(wnd) != 0) return false;
  // A 1 x 1 split means no split: the sub-cells and their bindings are dropped, and the window's
  // own record stays as it is.
  if (rows == 1 && cols == 1) {
    m_splits.erase(wnd);
    return true;
  }
  // The window's content moves to its sub-cells; what names the window
  // itself (alarm word, keywords, name) stays.
  LayoutWndInfo& info = it->second.info;
  info.bindId = -1;
  info.areaId = -1;
  info.state = 1;
  info.firstText.clear();
  info.secondText.clear();
  LayoutSplitData split;
  split.wnd = wnd;
  split.rows = rows;
  split.cols = cols;
  // The cells are new, unbound records, with ids from 4000 up for window 3. Splitting a window
  // again replaces its earlier cells together with whatever was bound to them.
  split.cells = LayoutSplitShape::BuildCells(wnd, rows, cols);
  m_splits[wnd] = std::move(split);
  return true;
}

bool CLayoutData::IsSpliceWnd(int wnd) const { return m_preSplit && m_joints.count(wnd) != 0; }

// Appends the heads of the areas the joint was built from, without clearing ids. For a joint of
// two merged areas {0,1} and {2,3} this adds 0 and 2, while GetMergeWnd adds 0, 1, 2 and 3.
bool CLayoutData::GetSpliceWnd(int wnd, std::vector<int>& ids) const {
  if (!IsSpliceWnd(wnd)) return false;
  for (const LayoutArea& area : m_joints.at(wnd)) ids.push_back(area.info.id);
  return true;
}

// A plain window has no members, so it returns true and adds nothing.
bool CLayoutData::GetMergeWnd(int wnd, std::vector<int>& ids) const {
  auto it = m_windows.find(wnd);
  if (it == m_windows.end()) return false;
  for (const LayoutWndInfo& member : it->second.members) ids.push_back(member.id);
  return true;
}

int CLayoutData::GetParentID(int id) { return LayoutSplitShape::ParentOf(id); }

bool CLayoutData::GetSplitInfo(int wnd, LayoutSplitInfo& info) const {
  auto it = m_splits.find(wnd);
  if (it == m_splits.end()) return false;
  info.wnd = it->second.wnd;
  info.rows = it->second.rows;
  info.cols = it->second.cols;
  info.division = 1;
  for (const LayoutWndInfo& cell : it->second.cells) info.subIds.push_back(cell.id);
  return true;
}

// ------------------------------------------------------------ window records

LayoutWndInfo* CLayoutData::FindRecord(int id) {
  // Grid windows are tried first, then the split of the parent that the id implies: 4002 leads to
  // window 3, and an id below 1000 has parent -1. The pointer refers into the model's containers,
  // so it must not be kept across a split, merge, undo or new grid.
  auto it = m_windows.find(id);
  if (it != m_windows.end()) return &it->second.info;
  auto split = m_splits.find(GetParentID(id));
  if (split == m_splits.end()) return nullptr;
  for (LayoutWndInfo& cell : split->second.cells) {
    if (cell.id == id) return &cell;
  }
  return nullptr;
}

const LayoutWndInfo* CLayoutData::FindWnd(int id) const {
  auto it = m_windows.find(id);
  return it == m_windows.end() ? nullptr : &it->second.info;
}

const LayoutWndInfo* CLayoutData::FindWndOrSub(int id) const {
  // The cast only shares the lookup: FindRecord changes nothing itself, and the result is const
  // again.
  return const_cast<CLayoutData*>(this)->FindRecord(id);
}

const LayoutSplitData* CLayoutData::FindSplitOf(int subId) const {
  const int parent = GetParentID(subId);
  // GetWndRect fetches the parent with at(), which throws for a missing key, so the parent must be
  // present as well as its split.
  if (m_windows.count(parent) == 0) return nullptr;
  auto it = m_splits.find(parent);
  if (it == m_splits.end()) return nullptr;
  for (const LayoutWndInfo& cell : it->second.cells) {
    // The arithmetic alone accepts 4999 as a child of window 3, so the cell itself has to be
    // found.
    if (cell.id == subId) return &it->second;
  }
  return nullptr;
}

bool CLayoutData::SetWndState(int wnd, int state, int alarm) {
  LayoutWndInfo* info = FindRecord(wnd);
  if (!info) return false;
  // Replaces all state bits, including kStateDisabled, which decides whether a gesture can select
  // the window.
  info->state = state;
  info->alarm = alarm;
  return true;
}

bool CLayoutData::GetWndState(int wnd, int& state, int& alarm) const {
  const LayoutWndInfo* info = FindWndOrSub(wnd);
  if (!info) return false;
  state = info->state;
  alarm = info->alarm;
  return true;
}

bool CLayoutData::SetWndText(int wnd, const std::string& first, const std::string& second) {
  LayoutWndInfo* info = FindRecord(wnd);
  if (!info) return false;
  info->firstText = Wide(first);
  info->secondText = Wide(second);
  return true;
}

bool CLayoutData::SetWndName(int wnd, const std::string& name) {
  LayoutWndInfo* info = FindRecord(wnd);
  if (!info) return false;
  info->name = Wide(name);
  return true;
}

bool CLayoutData::SetWndAlarmKeywords(int wnd, const std::string& keywords) {
  LayoutWndInfo* info = FindRecord(wnd);
  if (!info) return false;
  info->alarmKeywords = Wide(keywords);
  return true;
}

bool CLayoutData::GetWndAlarmKeywords(int wnd, std::string& keywords) const {
  const LayoutWndInfo* info = FindWndOrSub(wnd);
  if (!info) return false;
  keywords = Narrow(info->alarmKeywords);
  return true;
}

bool CLayoutData::BindWndID(int wnd, int bindId) {
  LayoutWndInfo* info = FindRecord(wnd);
  if (!info) return false;
  info->bindId = bindId;
  return true;
}

bool CLayoutData::GetWndBindID(int wnd, int& bindId) const {
  const LayoutWndInfo* info = FindWndOrSub(wnd);
  if (!info) return false;
  bindId = info->bindId;
  return true;
}

bool CLayoutData::BindAreaID(int wnd, int areaId) {
  LayoutWndInfo* info = FindRecord(wnd);
  if (!info) return false;
  info->areaId = areaId;
  return true;
}

bool CLayoutData::GetWndAreaID(int wnd, int& areaId) const {
  const LayoutWndInfo* info = FindWndOrSub(wnd);
  if (!info) return false;
  areaId = info->areaId;
  return true;
}

// Areas are searched before sub-cells, and the first match wins, since BindWndID does not enforce
// unique ids. Searching for -1 finds an unbound window.
bool CLayoutData::FindByBindID(int bindId, int& id) const {
  for (const auto& [key, area] : m_windows) {
    if (area.info.bindId == bindId) {
      id = key;
      return true;
    }
  }
  if (!m_preSplit) return false;
  for (const auto& [key, split] : m_splits) {
    for (const LayoutWndInfo& cell : split.cells) {
      if (cell.bindId == bindId) {
        id = cell.id;
        return true;
      }
    }
  }
  return false;
}

// --------------------------------------------------------- pixels, hit tests

LayoutWndInfo CLayoutData::ToPixels(const LayoutWndInfo& info) const {
  // Meant for records measured in cells; a sub-cell's rectangle is in sub-grid units and has to go
  // through SubCellPixels.
  LayoutWndInfo copy = info;
  copy.x *= m_cellWidth;
  copy.y *= m_cellHeight;
  copy.width *= m_cellWidth;
  copy.height *= m_cellHeight;
  return copy;
}

LayoutRect CLayoutData::PixelRect(const LayoutWndInfo& info) const {
  return {info.x * m_cellWidth, info.y * m_cellHeight, info.width * m_cellWidth, info.height * m_cellHeight};
}

LayoutRect CLayoutData::SubCellPixels(const LayoutSplitData& split, const LayoutWndInfo& cell,
                                      const LayoutRect& window) const {
  return LayoutSplitShape::CellPixels(split.rows, split.cols, cell, window);
}

const LayoutArea* CLayoutData::WndAt(int x, int y) const {
  // Points on the outer edge pass this test but still match no window, because the hit test is
  // strict. The same holds for border lines between windows and for pixels left over by uneven
  // cell sizes.
  if (x < 0 || y < 0 || x > m_width || y > m_height) return nullptr;
  for (const auto& [id, area] : m_windows) {
    if (PixelRect(area.info).ContainsStrictly(x, y)) return &area;
  }
  return nullptr;
}

const LayoutWndInfo* CLayoutData::SubCellAt(const LayoutArea& area, int x, int y) const {
  // The area must have a split, otherwise at() throws; the callers check this first.
  const LayoutSplitData& split = m_splits.at(area.info.id);
  const LayoutRect window = PixelRect(area.info);
  for (const LayoutWndInfo& cell : split.cells) {
    if (SubCellPixels(split, cell, window).ContainsStrictly(x, y)) return &cell;
  }
  return nullptr;
}

const LayoutWndInfo* CLayoutData::RecordAt(int x, int y) const {
  const LayoutArea* area = WndAt(x, y);
  if (!area) return nullptr;
  // A point on a line between sub-cells, or in pixels the shape leaves uncovered, gives null here,
  // so SelectAt leaves the selection alone. IdAt falls back to the window's id in that case.
  if (m_preSplit && m_splits.count(area->info.id) != 0) return SubCellAt(*area, x, y);
  return &area->info;
}

int CLayoutData::IdAt(int x, int y) const {
  const LayoutArea* area = WndAt(x, y);
  if (!area) return -1;
  if (m_preSplit && m_splits.count(area->info.id) != 0) {
    if (const LayoutWndInfo* cell = SubCellAt(*area, x, y)) return cell->id;
  }
  return area->info.id;
}

bool CLayoutData::GetWndRect(int id, RECT& rect) const {
  LayoutRect r;
  if (const LayoutWndInfo* info = FindWnd(id)) {
    r = PixelRect(*info);
  } else if (const LayoutSplitData* split = FindSplitOf(id)) {
    const LayoutRect window = PixelRect(m_windows.at(split->wnd).info);
    for (const LayoutWndInfo& cell : split->cells) {
      // FindSplitOf has already found this id among the cells, so r is set by the loop.
      if (cell.id == id) r = SubCellPixels(*split, cell, window);
    }
  } else {
    return false;
  }
  // RECT takes edges, not sizes: with 100 x 80 cells, the window at column 1, row 0 gives 100, 0,
  // 200, 80.
  rect = {r.x, r.y, r.Right(), r.Bottom()};
  return true;
}

bool CLayoutData::GetWndPosForFloat(int wnd, int sub, LayoutRect& rect) const {
  const LayoutWndInfo* info = nullptr;
  if (sub == -1) {
    info = FindWndOrSub(wnd);
  } else if (GetParentID(sub) == wnd) {
    if (FindSplitOf(sub)) info = FindWndOrSub(sub);
  }
  if (!info) return false;
  // These are cells for a grid window and sub-grid units for a sub-cell, not pixels as in
  // GetWndRect.
  rect = {info->x, info->y, info->width, info->height};
  return true;
}
