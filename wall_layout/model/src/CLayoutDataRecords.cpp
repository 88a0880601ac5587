// Whole-layout records and the conversions between cell ids and the window
// numbers the owner shows.
#include <algorithm>
#include <climits>
#include <map>
#include <set>
#include <vector>

#include "wall_layout/CLayoutData.h"

namespace {

// Grows box (in cells) to cover r; an empty box takes r.
void Include(LayoutRect& box, bool& empty, const LayoutRect& r) {
  if (empty) {
    box = r;
    empty = false;
    return;
  }
  const int right = std::max(box.Right(), r.Right());
  const int bottom = std::max(box.Bottom(), r.Bottom());
  box.x = std::min(box.x, r.x);
  box.y = std::min(box.y, r.y);
  box.width = right - box.x;
  box.height = bottom - box.y;
}

void Include(LayoutRect& box, bool& empty, const LayoutWndInfo& r) {
  Include(box, empty, LayoutRect{r.x, r.y, r.width, r.height});
}

// Replaces the areas named in `ids` that exist by one area over their
// bounding box, under the smallest of those ids.
void MergeRects(std::map<int, LayoutRect>& areas, const std::vector<int32_t>& ids) {
  LayoutRect box;
  bool empty = true;
  int head = INT_MAX;
  for (int id : ids) {
    auto it = areas.find(id);
    if (it == areas.end()) continue;
    Include(box, empty, it->second);
    head = std::min(head, id);
    areas.erase(it);
  }
  if (!empty) areas[head] = box;
}

// Whether the record's merges and joints leave every cell of its grid in
// exactly one area. Groups are not required to be rectangles, but one whose
// bounding box reaches into another area, or two groups naming one cell,
// would give a cell two areas.
bool KeepsOneAreaPerCell(const LayoutInfo& info) {
  std::map<int, LayoutRect> areas;
  for (int row = 0; row < info.rows; ++row) {
    for (int col = 0; col < info.cols; ++col) areas[row * info.cols + col] = {col, row, 1, 1};
  }
  std::set<int> named;
  for (const auto& group : info.merges) {
    for (int id : group) {
      const bool cell = id >= 0 && id < info.rows * info.cols;
      if (cell && !named.insert(id).second) return false;
    }
    MergeRects(areas, group);
  }
  for (const LayoutJointInfo& joint : info.joints) {
    if (joint.cells.size() > 1) MergeRects(areas, joint.cells);
  }
  std::vector<int> owners(static_cast<size_t>(info.rows) * info.cols, 0);
  for (const auto& [id, r] : areas) {
    for (int y = r.y; y < r.Bottom(); ++y) {
      for (int x = r.x; x < r.Right(); ++x) {
        if (++owners[static_cast<size_t>(y) * info.cols + x] > 1) return false;
      }
    }
  }
  return true;
}

void SetRect(LayoutWndInfo& info, const LayoutRect& box) {
  info.x = box.x;
  info.y = box.y;
  info.width = box.width;
  info.height = box.height;
}

}  // namespace

bool CLayoutData::SetLayout(const LayoutInfo& info) {
  if (info.rows < 1 || info.cols < 1 || static_cast<long long>(info.rows) * info.cols > kMaxCells) return false;
  // A record that breaks the one-area-per-cell rule is refused whole, and
  // the layout shown stays as it was.
  if (!KeepsOneAreaPerCell(info)) return false;
  if (!SetGrid(info.rows, info.cols)) return false;
  for (const auto& group : info.merges) ApplyMergeGroup(group);
  for (const LayoutJointInfo& joint : info.joints) ApplyJoint(joint);
  for (const LayoutSplitInfo& split : info.splits) {
    if (split.rows > 0 && split.rows <= 11 && split.cols > 0 && split.cols <= 5)
      SplitWnd(split.wnd, split.rows, split.cols);
  }
  return true;
}

// The areas of the group that exist become the plain members of one new
// area over their bounding box. Groups are taken as the owner gives them.
void CLayoutData::ApplyMergeGroup(const std::vector<int32_t>& group) {
  LayoutArea merged;
  LayoutRect box;
  bool empty = true;
  int head = INT_MAX;
  for (int id : group) {
    auto it = m_windows.find(id);
    if (it == m_windows.end()) continue;
    merged.members.push_back(it->second.info);
    Include(box, empty, it->second.info);
    head = std::min(head, id);
    m_windows.erase(it);
  }
  if (empty) return;
  merged.info.id = head;
  SetRect(merged.info, box);
  m_windows[head] = std::move(merged);
}

// A joint window keeps the areas it was built from, so that dissolving it
// gives them back as they were.
void CLayoutData::ApplyJoint(const LayoutJointInfo& joint) {
  if (joint.cells.size() <= 1) return;
  LayoutArea merged;
  std::vector<LayoutArea> parts;
  LayoutRect box;
  bool empty = true;
  int head = INT_MAX;
  for (int id : joint.cells) {
    auto it = m_windows.find(id);
    if (it == m_windows.end()) continue;
    const LayoutArea& area = it->second;
    if (area.members.empty()) {
      merged.members.push_back(area.info);
    } else {
      merged.members.insert(merged.members.end(), area.members.begin(), area.members.end());
    }
    Include(box, empty, area.info);
    head = std::min(head, id);
    parts.push_back(area);
    m_windows.erase(it);
  }
  if (empty) return;
  merged.info.id = head;
  merged.info.bindId = joint.bindId;
  merged.info.areaId = joint.areaId;
  SetRect(merged.info, box);
  m_windows[head] = std::move(merged);
  m_joints[head] = std::move(parts);
}

bool CLayoutData::GetLayout(LayoutInfo& info) const {
  info = LayoutInfo();
  info.rows = m_rows;
  info.cols = m_cols;
  for (const auto& [id, area] : m_windows) {
    // A joint window is described by its joint entry alone: listing its
    // cells as a merge group too would, when the record is applied again,
    // merge them first and leave the joint holding one merged area.
    if (area.members.empty() || m_joints.count(id) != 0) continue;
    std::vector<int32_t> group;
    for (const LayoutWndInfo& member : area.members) group.push_back(member.id);
    info.merges.push_back(std::move(group));
  }
  for (const auto& [wnd, split] : m_splits) {
    LayoutSplitInfo entry;
    GetSplitInfo(wnd, entry);
    info.splits.push_back(std::move(entry));
  }
  for (const auto& [head, parts] : m_joints) {
    if (parts.empty()) continue;
    LayoutJointInfo entry;
    entry.head = head;
    if (const LayoutWndInfo* headInfo = FindWnd(head)) {
      entry.bindId = headInfo->bindId;
      entry.areaId = headInfo->areaId;
    }
    for (const LayoutArea& part : parts) entry.cells.push_back(part.info.id);
    info.joints.push_back(std::move(entry));
  }
  return true;
}

int CLayoutData::ConvertToLogicIndex(int cell) const {
  int ordinal = 0;
  for (const auto& [id, area] : m_windows) {
    if (id == cell) return ordinal;
    for (const LayoutWndInfo& member : area.members) {
      if (member.id == cell) return ordinal;
    }
    ++ordinal;
  }
  return -1;
}

int CLayoutData::ConvertToRealIndex(int ordinal) const {
  if (ordinal < 0 || ordinal >= static_cast<int>(m_windows.size())) return -1;
  auto it = m_windows.begin();
  std::advance(it, ordinal);
  return it->first;
}
