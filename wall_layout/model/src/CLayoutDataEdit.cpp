// Editing of the layout model: operation modes, finished mouse gestures,
// the candidate area, merge and unmerge, undo, drawn floating windows and
// swaps of window contents.
#include <algorithm>

#include "wall_layout/CLayoutData.h"
#include "wall_layout/CruiseCellAccess.h"
#include "wall_layout/LayoutMessages.h"

namespace {

// An eighth of a size, as a single-precision factor truncated toward zero,
// and never below one pixel so that no drawn window is empty.
int EighthOf(int size) { return std::max(1, static_cast<int>(static_cast<float>(size) * 0.125f)); }

LayoutRect CellRect(const LayoutWndInfo& info) { return {info.x, info.y, info.width, info.height}; }

}  // namespace

void CLayoutData::SetOperMode(int mode) {
  if (mode == m_operMode) return;
  m_operMode = mode;
  m_newWndArmed = 0;
  m_cycleDisplay = 0;
  m_selection.clear();
  m_localPlan.clear();
  m_joinedPlan.clear();
  m_areaFlag = false;
  m_candidate.Reset();
}

// ------------------------------------------------------------------- swaps

bool CLayoutData::SwapWnd(int a, int b) {
  LayoutWndInfo* first = FindRecord(a);
  LayoutWndInfo* second = FindRecord(b);
  if (!first || !second) return false;
  std::swap(first->bindId, second->bindId);
  std::swap(first->areaId, second->areaId);
  std::swap(first->state, second->state);
  std::swap(first->alarm, second->alarm);
  std::swap(first->firstText, second->firstText);
  std::swap(first->secondText, second->secondText);
  std::swap(first->alarmKeywords, second->alarmKeywords);
  return true;
}

bool CLayoutData::SwapWithCruise(int id, CruiseCellAccess* cruise, int cell) {
  LayoutWndInfo* record = FindRecord(id);
  if (!record || !cruise) return false;
  const int bindId = record->bindId;
  record->bindId = cruise->GetBindId(cell);
  cruise->SetBindId(cell, bindId);
  const int state = record->state;
  const int alarm = record->alarm;
  record->state = cruise->GetState(cell);
  record->alarm = cruise->GetAlarm(cell);
  cruise->SetState(cell, state, alarm);
  std::wstring text = std::move(record->firstText);
  record->firstText = cruise->GetFirstText(cell);
  cruise->SetFirstText(cell, text);
  return true;
}

// ------------------------------------------------------- merge and unmerge

bool CLayoutData::IsMergeble(int* rows, int* cols) const {
  if (m_operMode != kEditMode || !m_areaFlag || m_selection.size() <= 1) return false;
  const LayoutWndInfo& box = m_candidate.info;
  if (!m_preSplit) {
    if (rows) *rows = box.height;
    if (cols) *cols = box.width;
    return true;
  }
  // A joint window is built from areas of one size, none of them a joint.
  const LayoutWndInfo* first = FindWnd(m_selection.front());
  if (!first || first->width <= 0 || first->height <= 0) return false;
  for (int id : m_selection) {
    const LayoutWndInfo* info = FindWnd(id);
    if (!info || m_joints.count(id) != 0) return false;
    if (info->width != first->width || info->height != first->height) return false;
  }
  if (rows) *rows = box.height / first->height;
  if (cols) *cols = box.width / first->width;
  return true;
}

bool CLayoutData::IsUnMergeble(int wnd) const {
  if (m_operMode != kEditMode) return false;
  if (m_preSplit) return m_windows.count(wnd) != 0 && m_joints.count(wnd) != 0;
  auto it = m_windows.find(wnd);
  return it != m_windows.end() && it->second.members.size() > 1;
}

bool CLayoutData::IsSelUnMergeble() const {
  return m_operMode == kEditMode && m_selection.size() == 1 && IsUnMergeble(m_selection.front());
}

void CLayoutData::PushSnapshot() { m_undo.push_back({m_windows, m_splits, m_joints}); }

bool CLayoutData::MergeArea() {
  if (!IsMergeble()) return false;
  int head = -1;
  m_candidate.members.clear();
  std::vector<LayoutArea> joint;
  bool snapshotTaken = false;
  const LayoutRect box = CellRect(m_candidate.info);
  const std::vector<int> selection = m_selection;
  for (int id : selection) {
    auto it = m_windows.find(id);
    if (it == m_windows.end() || !CellRect(it->second.info).Overlaps(box)) continue;
    head = head == -1 ? id : std::min(head, id);
    const LayoutArea& area = it->second;
    if (area.members.empty()) {
      m_candidate.members.push_back(area.info);
    } else {
      m_candidate.members.insert(m_candidate.members.end(), area.members.begin(), area.members.end());
    }
    if (m_preSplit) joint.push_back(area);
    if (!snapshotTaken) {
      PushSnapshot();
      snapshotTaken = true;
    }
    m_windows.erase(it);
    if (m_preSplit) m_splits.erase(id);
    // Without the pre-split flag a joint window built by SetLayout merges
    // like any area; its joint entry must not outlive it.
    m_joints.erase(id);
  }
  if (head == -1) return false;
  LayoutArea merged;
  merged.info.id = head;
  merged.info.x = box.x;
  merged.info.y = box.y;
  merged.info.width = box.width;
  merged.info.height = box.height;
  merged.members = m_candidate.members;
  m_candidate.info = merged.info;
  m_windows[head] = std::move(merged);
  m_areaFlag = false;
  if (m_preSplit) m_joints[head] = std::move(joint);
  m_selection.assign(1, head);
  return true;
}

// Dissolves area id (which exists and has members): a joint window gives back
// the areas it was built from and its floating windows are closed; a merged
// area gives back its cells.
void CLayoutData::DissolveArea(int id) {
  if (m_preSplit) {
    Post(WM_LAYOUT_SPLICE_CLOSE, static_cast<WPARAM>(id), 0);
    PushSnapshot();
    m_windows.erase(id);
    for (const LayoutArea& part : m_joints[id]) m_windows[part.info.id] = part;
    m_joints.erase(id);
    return;
  }
  PushSnapshot();
  const std::vector<LayoutWndInfo> members = std::move(m_windows[id].members);
  m_windows.erase(id);
  m_joints.erase(id);
  for (const LayoutWndInfo& member : members) {
    LayoutArea area;
    area.info = member;
    m_windows[member.id] = std::move(area);
  }
}

bool CLayoutData::UnMergeArea() {
  if (m_operMode != kEditMode || m_selection.empty()) return false;
  if (m_selection.size() == 1) {
    auto it = m_windows.find(m_selection.front());
    if (it != m_windows.end() && it->second.members.size() > 1) {
      m_candidate = it->second;
      m_areaFlag = true;
    }
  }
  const std::vector<int> selection = m_selection;
  for (int id : selection) {
    auto it = m_windows.find(id);
    if (it == m_windows.end() || it->second.members.empty()) continue;
    if (m_preSplit && m_joints.count(id) == 0) continue;
    DissolveArea(id);
  }
  m_selection.assign(1, selection.back());
  return true;
}

bool CLayoutData::UnMergeAreaByID(int id) {
  if (m_operMode != kEditMode) return false;
  auto it = m_windows.find(id);
  if (it == m_windows.end() || it->second.members.size() <= 1) return false;
  if (m_preSplit && m_joints.count(id) == 0) return false;
  DissolveArea(id);
  return true;
}

void CLayoutData::Undo() {
  if (m_operMode != kEditMode || m_undo.empty()) return;
  m_selection.clear();
  Snapshot& snapshot = m_undo.back();
  // A joint window that the undo takes away loses its floating windows, as
  // when it is dissolved.
  for (const auto& [head, parts] : m_joints) {
    if (snapshot.joints.count(head) == 0) Post(WM_LAYOUT_SPLICE_CLOSE, static_cast<WPARAM>(head), 0);
  }
  m_windows = std::move(snapshot.windows);
  m_splits = std::move(snapshot.splits);
  m_joints = std::move(snapshot.joints);
  m_undo.pop_back();
}

// ---------------------------------------------------------------- gestures

bool CLayoutData::OpenWnd() {
  if (m_operMode != kEditMode) return false;
  m_newWndArmed = 1;
  if (m_selection.size() > 1) m_selection.clear();
  return true;
}

void CLayoutData::OnDrag(const LayoutDragInfo& drag) {
  m_areaFlag = false;
  m_candidate.Reset();
  const int x = drag.x1;
  const int y = drag.y1;
  switch (m_operMode) {
    case kSwapMode:
      SelectAt(x, y);
      if (m_preSplit) SelectSubCell(x, y);
      break;
    case kEditMode:
      if (m_newWndArmed) {
        m_newWndArmed = 0;
        if (drag.IsClick()) {
          SelectAt(x, y);
        } else {
          DrawNewWnd(drag);
        }
        break;
      }
      if (drag.IsClick()) {
        SelectAt(x, y);
      } else {
        SelectByRect(drag.Rect());
      }
      if (m_preSplit) SelectSubCell(x, y);
      break;
    case kViewMode:
      if (m_cycleDisplay) {
        ToggleCycleWnd(x, y);
        break;
      }
      SelectAt(x, y);
      if (m_preSplit) SelectSubCell(x, y);
      if (!m_selection.empty()) Post(WM_LAYOUT_VIEW_SELECT, 0, 0);
      break;
    default:
      break;
  }
}

void CLayoutData::SelectAt(int x, int y) {
  const LayoutWndInfo* record = RecordAt(x, y);
  if (!record || record->IsDisabled()) return;
  m_selection.assign(1, record->id);
}

void CLayoutData::SelectSubCell(int x, int y) {
  if (m_selection.size() != 1) return;
  auto area = m_windows.find(m_selection.front());
  if (area == m_windows.end()) return;
  auto split = m_splits.find(area->first);
  if (split == m_splits.end() || split->second.cells.empty()) return;
  const LayoutWndInfo* cell = SubCellAt(area->second, x, y);
  if (cell && !cell->IsDisabled()) m_selection.assign(1, cell->id);
}

// The rubber band selects every enabled area it overlaps; a selection of
// several areas that fills its bounding box exactly becomes the candidate
// area of a merge.
void CLayoutData::SelectByRect(const LayoutRect& band) {
  m_selection.clear();
  for (const auto& [id, area] : m_windows) {
    if (!area.info.IsDisabled() && PixelRect(area.info).Overlaps(band)) m_selection.push_back(id);
  }
  if (m_selection.size() <= 1) return;
  int left = 9999, top = 9999, right = -1, bottom = -1;
  long long covered = 0;
  for (int id : m_selection) {
    const LayoutWndInfo& r = m_windows.at(id).info;
    left = std::min(left, r.x);
    top = std::min(top, r.y);
    right = std::max(right, r.x + r.width);
    bottom = std::max(bottom, r.y + r.height);
    covered += static_cast<long long>(r.width) * r.height;
  }
  bool topLeft = false, topRight = false, bottomRight = false, bottomLeft = false;
  for (int id : m_selection) {
    const LayoutWndInfo& r = m_windows.at(id).info;
    topLeft |= r.x == left && r.y == top;
    topRight |= r.x + r.width == right && r.y == top;
    bottomRight |= r.x + r.width == right && r.y + r.height == bottom;
    bottomLeft |= r.x == left && r.y + r.height == bottom;
  }
  // Four matching corners alone still let an unselected area sit inside the
  // box (a band that misses it while areas above and below span its
  // columns); merging then would overlap that area. The selected areas never
  // overlap each other, so filling the box is the same as covering it.
  const bool filled = covered == static_cast<long long>(right - left) * (bottom - top);
  if (!(topLeft && topRight && bottomRight && bottomLeft && filled)) return;
  m_candidate.info.x = left;
  m_candidate.info.y = top;
  m_candidate.info.width = right - left;
  m_candidate.info.height = bottom - top;
  m_areaFlag = true;
}

void CLayoutData::DrawNewWnd(const LayoutDragInfo& drag) {
  const LayoutArea* start = WndAt(drag.x0, drag.y0);
  const LayoutArea* end = WndAt(drag.x1, drag.y1);
  if (!start || !end || start->info.IsDisabled() || end->info.IsDisabled()) return;
  const LayoutRect gesture = drag.Rect();
  RECT bounds = {gesture.x, gesture.y, gesture.Right(), gesture.Bottom()};
  int minW = EighthOf(m_drawEighthOfLayout ? m_width : m_cellWidth);
  int minH = EighthOf(m_drawEighthOfLayout ? m_height : m_cellHeight);
  int key = -1;
  if (start == end) {
    if (m_preSplit && m_joints.count(start->info.id) != 0) {
      key = start->info.id;
      const LayoutRect joint = PixelRect(start->info);
      minW = EighthOf(joint.width);
      minH = EighthOf(joint.height);
    }
  }
  if (gesture.width < minW || gesture.height < minH) {
    if (m_drawReportsTooSmall) Send(WM_LAYOUT_DRAW_TOO_SMALL, 0, 0);
    return;
  }
  if (start != end && m_preSplit) {
    // A window floating over the whole wall may not cross a joint window.
    for (const auto& [id, area] : m_windows) {
      if (m_joints.count(id) != 0 && PixelRect(area.info).Overlaps(gesture)) return;
    }
  }
  Send(WM_LAYOUT_CRUISE_OPEN, static_cast<WPARAM>(key), reinterpret_cast<LPARAM>(&bounds));
}
