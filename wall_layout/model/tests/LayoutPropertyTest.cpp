// Random layouts, merges, splits, unmerges and undos; after every step the
// grid is tiled exactly once, rectangles stay inside the wall and apart, and
// every undo restores the window, split and joint maps of its snapshot.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "RecordingOwner.h"
#include "wall_layout/CLayoutData.h"
#include "wall_layout/LayoutSplitShape.h"

namespace {

// Compares field by field, so a field added to LayoutWndInfo must be added here too, or an undo
// that loses it would go unnoticed.
bool SameRecord(const LayoutWndInfo& a, const LayoutWndInfo& b) {
  return a.id == b.id && a.bindId == b.bindId && a.areaId == b.areaId && a.x == b.x && a.y == b.y &&
         a.width == b.width && a.height == b.height && a.state == b.state && a.alarm == b.alarm &&
         a.firstText == b.firstText && a.secondText == b.secondText && a.alarmKeywords == b.alarmKeywords &&
         a.name == b.name;
}

bool SameRecords(const std::vector<LayoutWndInfo>& a, const std::vector<LayoutWndInfo>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!SameRecord(a[i], b[i])) return false;
  }
  return true;
}

bool SameArea(const LayoutArea& a, const LayoutArea& b) {
  return SameRecord(a.info, b.info) && SameRecords(a.members, b.members);
}

// Holds the three maps by value, so a snapshot stays as it was while the model changes.
struct State {
  CLayoutData::WindowMap windows;
  CLayoutData::SplitMap splits;
  CLayoutData::JointMap joints;
};

State Capture(const CLayoutData& m) { return {m.GetWindows(), m.GetSplits(), m.GetJoints()}; }

// Map keys are unique, so with equal sizes it is enough to look up each entry of a in b. Sub-cells
// and joint parts must also match in order.
bool SameState(const State& a, const State& b) {
  if (a.windows.size() != b.windows.size() || a.splits.size() != b.splits.size() ||
      a.joints.size() != b.joints.size())
    return false;
  for (const auto& [id, area] : a.windows) {
    auto it = b.windows.find(id);
    if (it == b.windows.end() || !SameArea(area, it->second)) return false;
  }
  for (const auto& [id, split] : a.splits) {
    auto it = b.splits.find(id);
    if (it == b.splits.end() || split.wnd != it->second.wnd || split.rows != it->second.rows ||
        split.cols != it->second.cols || !SameRecords(split.cells, it->second.cells))
      return false;
  }
  for (const auto& [id, parts] : a.joints) {
    auto it = b.joints.find(id);
    if (it == b.joints.end() || parts.size() != it->second.size()) return false;
    for (size_t i = 0; i < parts.size(); ++i) {
      if (!SameArea(parts[i], it->second[i])) return false;
    }
  }
  return true;
}

// Cells of a rectangle in cell ids.
std::set<int> CellsOf(const LayoutWndInfo& r, int cols) {
  std::set<int> ids;
  // With 3 columns, a 2 x 2 rectangle at (1, 1) gives 4, 5, 7 and 8.
  for (int y = r.y; y < r.y + r.height; ++y)
    for (int x = r.x; x < r.x + r.width; ++x) ids.insert(y * cols + x);
  return ids;
}

// The ASSERT macros need a void function and leave only that function, so the test body has to
// look for failures itself.
void CheckSplit(const CLayoutData& m, const LayoutSplitData& split) {
  const LayoutWndInfo* window = m.FindWnd(split.wnd);
  ASSERT_NE(window, nullptr) << "split of a missing window " << split.wnd;
  EXPECT_EQ(m.GetJoints().count(split.wnd), 0u) << "split joint window " << split.wnd;
  ASSERT_TRUE(LayoutSplitShape::IsValid(split.rows, split.cols));
  const int gridW = LayoutSplitShape::GridWidth(split.rows, split.cols);
  const int gridH = LayoutSplitShape::GridHeight(split.rows);
  // In units the sub-cells tile the sub-grid, short only of the bottom band
  // that an uneven pattern leaves at the right.
  long long units = 0;
  for (const LayoutWndInfo& c : split.cells) {
    EXPECT_TRUE(c.x >= 0 && c.y >= 0 && c.x + c.width <= gridW && c.y + c.height <= gridH) << c.id;
    units += static_cast<long long>(c.width) * c.height;
  }
  long long expected = static_cast<long long>(gridW) * gridH;
  // These shapes end in a band two units high whose cells have a whole number of units. For 6 x 4
  // the sub-grid is 6 wide and 6 / 4 is 1, so 4 units are filled and 2 x 2 stay empty: 36 - 4 =
  // 32.
  if (split.rows == 6 || split.rows == 7) expected -= 2LL * (gridW - (gridW / split.cols) * split.cols);
  EXPECT_EQ(units, expected) << "split of " << split.wnd << " shape " << split.rows << "x" << split.cols;
  // An equal unit area could still hide an overlap balanced by a gap, and rounding to pixels could
  // push a cell over an edge, so the pixel rectangles are checked against the window and against
  // each other.
  const LayoutRect parent = m.PixelRect(*window);
  std::vector<LayoutRect> pixels;
  for (const LayoutWndInfo& c : split.cells) {
    RECT r{};
    ASSERT_TRUE(m.GetWndRect(c.id, r));
    const LayoutRect p{r.left, r.top, r.right - r.left, r.bottom - r.top};
    EXPECT_TRUE(p.x >= parent.x && p.y >= parent.y && p.Right() <= parent.Right() &&
                p.Bottom() <= parent.Bottom())
        << "sub-cell " << c.id << " leaves its window";
    for (const LayoutRect& q : pixels) EXPECT_FALSE(p.Overlaps(q)) << "sub-cell " << c.id << " overlaps";
    pixels.push_back(p);
  }
}

// Gives each grid cell one slot in owner. A slot taken twice means overlapping areas and a slot
// left at -1 means a hole. A model without windows passes unchecked.
void CheckInvariants(const CLayoutData& m) {
  int rows = 0, cols = 0;
  m.GetGrid(rows, cols);
  if (m.GetWindows().empty()) return;
  std::vector<int> owner(rows * cols, -1);
  for (const auto& [id, area] : m.GetWindows()) {
    const LayoutWndInfo& r = area.info;
    ASSERT_EQ(r.id, id);
    ASSERT_TRUE(r.x >= 0 && r.y >= 0 && r.width > 0 && r.height > 0 && r.x + r.width <= cols &&
                r.y + r.height <= rows)
        << "area " << id << " leaves the grid";
    EXPECT_EQ(id, r.y * cols + r.x) << "head is not the smallest cell";
    const std::set<int> cells = CellsOf(r, cols);
    for (int c : cells) {
      ASSERT_EQ(owner[c], -1) << "cell " << c << " in areas " << owner[c] << " and " << id;
      owner[c] = id;
    }
    // A plain area is a single cell with no member list; a merged one must list each cell it
    // covers, its head included.
    if (area.members.empty()) {
      EXPECT_EQ(cells.size(), 1u) << "plain area " << id << " larger than a cell";
    } else {
      std::set<int> members;
      for (const LayoutWndInfo& mem : area.members) members.insert(mem.id);
      EXPECT_EQ(members, cells) << "members of " << id;
    }
    const LayoutRect p = m.PixelRect(r);
    EXPECT_TRUE(p.Right() <= m.GetWidth() && p.Bottom() <= m.GetHeight()) << "area " << id << " leaves the wall";
  }
  for (int c = 0; c < rows * cols; ++c) ASSERT_NE(owner[c], -1) << "cell " << c << " in no area";
  for (const auto& [wnd, split] : m.GetSplits()) CheckSplit(m, split);
  for (const auto& [head, parts] : m.GetJoints()) {
    const LayoutWndInfo* joint = m.FindWnd(head);
    ASSERT_NE(joint, nullptr) << "joint " << head << " without its window";
    std::set<int> covered;
    for (const LayoutArea& part : parts) {
      // The insert fails if two parts share a cell, and the comparison below fails if the parts
      // leave one out or go beyond the joint window.
      for (int c : CellsOf(part.info, cols)) EXPECT_TRUE(covered.insert(c).second);
    }
    EXPECT_EQ(covered, CellsOf(*joint, cols)) << "joint " << head;
  }
}

class RandomLayouts : public ::testing::TestWithParam<unsigned> {
 protected:
  // Both ends are included, and lo must not exceed hi. The standard leaves the distribution's
  // algorithm open, so a seed repeats its run only with the same standard library.
  int Rand(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

  // Groups are disjoint full rectangles of at least two cells, because the callers require
  // SetLayout to accept the record. A try that misses the grid or hits a used cell is skipped, so
  // there may be fewer groups than tries.
  LayoutInfo RandomLayout() {
    LayoutInfo info;
    info.rows = Rand(1, 8);
    info.cols = Rand(1, 8);
    std::vector<bool> used(info.rows * info.cols, false);
    for (int k = Rand(0, 6); k > 0; --k) {
      const int w = Rand(1, 3), h = Rand(1, 3);
      const int x = Rand(0, info.cols - 1), y = Rand(0, info.rows - 1);
      if (x + w > info.cols || y + h > info.rows) continue;
      std::vector<int32_t> ids;
      bool free = true;
      for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx) {
          free = free && !used[yy * info.cols + xx];
          ids.push_back(yy * info.cols + xx);
        }
      if (!free || ids.size() < 2) continue;
      for (int id : ids) used[id] = true;
      // Shuffled so that the model has to find the head itself and cannot rely on the first id.
      std::shuffle(ids.begin(), ids.end(), rng);
      if (Rand(0, 1)) {
        info.merges.push_back(ids);
      } else {
        info.joints.push_back({-1, Rand(-1, 50), Rand(-1, 50), ids});
      }
    }
    for (int k = Rand(0, 4); k > 0; --k)
      info.splits.push_back({Rand(0, info.rows * info.cols - 1), Rand(0, 12), Rand(0, 6), 1, {}});
    return info;
  }

  void RandomDrag(CLayoutData& m) {
    const int w = m.GetWidth(), h = m.GetHeight();
    // Values in a braced list are evaluated from left to right, so the random numbers are drawn in
    // the same order with every compiler.
    m.OnDrag({Rand(0, w), Rand(0, h), Rand(0, w), Rand(0, h)});
  }

  // Needs at least one window, since an empty map would ask Rand for a range from 0 to -1.
  int RandomWindow(const CLayoutData& m) {
    const auto& windows = m.GetWindows();
    auto it = windows.begin();
    std::advance(it, Rand(0, static_cast<int>(windows.size()) - 1));
    return it->first;
  }

  // Runs one random operation and keeps undo as a mirror of the model's own undo stack; the two
  // depths must agree after every step.
  void Step(CLayoutData& m, std::vector<State>& undo) {
    const State before = Capture(m);
    const size_t undoBefore = m.GetUndoCount();
    owner.messages.clear();
    const int op = Rand(0, 99);
    if (op < 3) {
      ASSERT_TRUE(m.SetLayout(RandomLayout()));
      // Setting a layout must empty the model's history, so the mirror is emptied too.
      undo.clear();
    } else if (op < 6) {
      m.SetSize(Rand(50, 1300), Rand(50, 1300));
    } else if (op < 40) {
      RandomDrag(m);
      m.MergeArea();
    } else if (op < 52) {
      m.SetCurSel(RandomWindow(m));
      m.UnMergeArea();
    } else if (op < 58) {
      m.UnMergeAreaByID(RandomWindow(m));
    } else if (op < 75) {
      m.SplitWnd(RandomWindow(m), Rand(1, 11), Rand(1, 5));
    } else if (op < 95) {
      // Also called with nothing to undo, where the depth must stay at zero.
      m.Undo();
      if (!undo.empty()) {
        EXPECT_TRUE(SameState(Capture(m), undo.back())) << "undo did not restore its snapshot";
        undo.pop_back();
      }
    } else {
      RandomDrag(m);  // selection only
    }
    // Only merges and unmerges may add a snapshot, at most one each, and a missed drag adds none.
    // Splits add none, yet the split map is part of the state, so an undo also reverts splits made
    // since the snapshot.
    if (op >= 6 && op < 58) {
      ASSERT_LE(m.GetUndoCount(), undoBefore + 1);
      if (m.GetUndoCount() == undoBefore + 1) undo.push_back(before);
    }
    ASSERT_EQ(m.GetUndoCount(), undo.size());
    // A dissolved joint window is announced once, by its head.
    for (const OwnerMessage& msg : owner.messages) {
      if (msg.msg == WM_LAYOUT_RESIZE_REQUEST) {
        int w = 0, h = 0;
        m.GetSize(w, h);
        EXPECT_TRUE(msg.sent);
        EXPECT_EQ(msg.wParam, static_cast<WPARAM>(w));
        EXPECT_EQ(msg.lParam, h);
        continue;
      }
      ASSERT_EQ(msg.msg, WM_LAYOUT_SPLICE_CLOSE);
      EXPECT_FALSE(msg.sent);
      const int head = static_cast<int>(msg.wParam);
      // The head must have been a joint before the step and no longer be one after it. This
      // message is posted, while the resize request is sent and carries the size the model now
      // has.
      EXPECT_EQ(before.joints.count(head), 1u);
      EXPECT_EQ(m.GetJoints().count(head), 0u);
    }
    CheckInvariants(m);
  }

  std::mt19937 rng;
  RecordingOwner owner;
};

TEST_P(RandomLayouts, EveryStepKeepsTheGridWhole) {
  rng.seed(GetParam());
  int merges = 0, undos = 0;
  for (int episode = 0; episode < 40; ++episode) {
    CLayoutData m;
    m.SetOwner(&owner);
    // About a third of the episodes run without PreSplit, so the walk also covers models that
    // refuse to split.
    if (Rand(0, 2) != 0) m.PreSplit();
    m.SetSize(Rand(100, 1200), Rand(100, 1200));
    ASSERT_TRUE(m.SetLayout(RandomLayout()));
    CheckInvariants(m);
    m.SetOperMode(1);
    std::vector<State> undo;
    for (int step = 0; step < 150; ++step) {
      const size_t windows = m.GetWindows().size();
      const size_t snapshots = m.GetUndoCount();
      Step(m, undo);
      // Stops at the first failing step and prints the seed, episode and step needed to reach it
      // again.
      if (HasFatalFailure() || HasNonfatalFailure()) {
        FAIL() << "seed " << GetParam() << " episode " << episode << " step " << step;
      }
      merges += m.GetWindows().size() < windows ? 1 : 0;
      undos += m.GetUndoCount() < snapshots ? 1 : 0;
    }
  }
  // The walk must really merge and undo, not only miss.
  EXPECT_GT(merges, 100);
  EXPECT_GT(undos, 100);
}

// Fixed seeds make the runs repeatable: each does 40 episodes of 150 steps, 6000 steps per seed.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomLayouts, ::testing::Values(1u, 2u, 3u, 4u));

}  // namespace
