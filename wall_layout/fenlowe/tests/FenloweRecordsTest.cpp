// The earlier library's layout records through its exports: a layout set
// and read again, its joint windows with their bind IDs, its square splits,
// and the window record of the floating-window query.
#include <string>
#include <vector>

#include "FenloweApi.h"

namespace {

using Ids = std::vector<int32_t>;

// Consecutive ids, the form sub-cell ids take: Range(8000, 9) is 8000 to 8008. A count of zero
// gives an empty list.
Ids Range(int first, int count) {
  Ids out;
  for (int k = 0; k < count; ++k) out.push_back(first + k);
  return out;
}

// The ids may be left out because a set ignores them; expected records give them in full, since a
// read fills them in.
earlier::LayoutSplitInfo Split(int wnd, int n, Ids ids = {}) {
  earlier::LayoutSplitInfo s;
  s.wnd = wnd;
  s.n = n;
  s.subIds = std::move(ids);
  return s;
}

earlier::LayoutJointInfo Joint(int head, int bind, Ids cells) {
  earlier::LayoutJointInfo j;
  j.head = head;
  j.bindId = bind;
  j.cells = std::move(cells);
  return j;
}

earlier::LayoutInfo Layout(int rows, int cols, std::vector<Ids> merges, std::vector<earlier::LayoutSplitInfo> splits,
                           std::vector<earlier::LayoutJointInfo> joints) {
  earlier::LayoutInfo info;
  info.rows = rows;
  info.cols = cols;
  info.merges = std::move(merges);
  info.splits = std::move(splits);
  info.joints = std::move(joints);
  return info;
}

// Keeps the order of the ids, so two lists with the same ids in another order do not compare
// equal.
std::string Describe(const Ids& ids) {
  std::string s = "[";
  for (int id : ids) s += std::to_string(id) + " ";
  return s + "]";
}

// Turns a whole record into one line of text, so that a single EXPECT_EQ compares all of it and a
// failure prints both sides readably. The order of merges, splits, joints and their cells counts;
// a field added to the record must be added here too, or differences in it go unnoticed.
std::string Describe(const earlier::LayoutInfo& info) {
  std::string s = std::to_string(info.rows) + "x" + std::to_string(info.cols) + " merges";
  for (const Ids& m : info.merges) s += " " + Describe(m);
  s += " splits";
  for (const auto& sp : info.splits) s += " {" + std::to_string(sp.wnd) + " " + std::to_string(sp.n) + " " + Describe(sp.subIds) + "}";
  s += " joints";
  for (const auto& j : info.joints) s += " {" + std::to_string(j.head) + " " + std::to_string(j.bindId) + " " + Describe(j.cells) + "}";
  return s;
}

class FenloweRecordsTest : public FenloweTest {
 protected:
  // Reads into a fresh record, so nothing from an earlier read can mix in. It uses EXPECT because
  // ASSERT cannot be used in a function that returns a value.
  earlier::LayoutInfo Read() {
    earlier::LayoutInfo out;
    EXPECT_TRUE(a.GetLayout(h, &out));
    return out;
  }
};

TEST_F(FenloweRecordsTest, ALayoutSetIsReadBackInTheEarlierRecordsAndSetsAgainUnchanged) {
  struct Case {
    const char* name;
    earlier::LayoutInfo in;
    earlier::LayoutInfo out;
  };
  // Sub-cell ids are window * 1000 + 1000 + k, so window 7 split 3 x 3 reads back 8000 to 8008
  // whatever ids went in. A split into 1 leaves no entry. Joints come back by ascending head: in
  // the last case the joint headed by 10 goes in first and comes out after the one headed by 2.
  const Case cases[] = {
      {"plain grid", Layout(3, 2, {}, {}, {}), Layout(3, 2, {}, {}, {})},
      {"merge group", Layout(4, 4, {{0, 1, 4, 5}}, {}, {}), Layout(4, 4, {{0, 1, 4, 5}}, {}, {})},
      {"joint: head not read, the smallest heads it, bind ID and cell order kept",
       Layout(4, 4, {}, {}, {Joint(99, 77, {7, 2, 3, 6})}), Layout(4, 4, {}, {}, {Joint(2, 77, {7, 2, 3, 6})})},
      {"joint of one cell is none", Layout(4, 4, {}, {}, {Joint(-1, 5, {5})}), Layout(4, 4, {}, {}, {})},
      {"split: ids not read, n x n given", Layout(4, 4, {}, {Split(7, 3, {1, 2})}, {}),
       Layout(4, 4, {}, {Split(7, 3, Range(8000, 9))}, {})},
      {"splits outside 1..4 skipped", Layout(4, 4, {}, {Split(7, 5), Split(8, 0), Split(9, 2), Split(3, 1)}, {}),
       Layout(4, 4, {}, {Split(9, 2, Range(10000, 4))}, {})},
      {"a joint head is not split", Layout(4, 4, {}, {Split(2, 2)}, {Joint(-1, -1, {2, 3})}),
       Layout(4, 4, {}, {}, {Joint(2, -1, {2, 3})})},
      {"all three", Layout(4, 4, {{0, 1}}, {Split(8, 4)}, {Joint(-1, 12, {10, 11, 14, 15}), Joint(-1, 13, {2, 3})}),
       Layout(4, 4, {{0, 1}}, {Split(8, 4, Range(9000, 16))}, {Joint(2, 13, {2, 3}), Joint(10, 12, {10, 11, 14, 15})})},
  };
  // The cases run on one handle without a reset between them, so each set must also replace what
  // the case before it left behind.
  for (const Case& c : cases) {
    ASSERT_TRUE(a.SetLayout(h, &c.in)) << c.name;
    const earlier::LayoutInfo first = Read();
    EXPECT_EQ(Describe(first), Describe(c.out)) << c.name;
    // The record just read goes back in as it is. Reading it once more must give the same text, so
    // a layout that is saved and restored repeatedly does not drift.
    ASSERT_TRUE(a.SetLayout(h, &first)) << c.name;
    EXPECT_EQ(Describe(Read()), Describe(c.out)) << c.name << ", set again";
  }
}

TEST_F(FenloweRecordsTest, AJointEntryMakesAJointWindowWhoseCurrentBindIdTheLayoutReports) {
  const earlier::LayoutInfo in = Layout(4, 4, {}, {}, {Joint(-1, 41, {5, 6, 9, 10})});
  ASSERT_TRUE(a.SetLayout(h, &in));
  EXPECT_TRUE(a.IsSpliceWnd(h, 5));
  std::vector<int> parts;
  ASSERT_TRUE(a.GetSpliceWnd(h, 5, &parts));
  EXPECT_EQ(parts, (std::vector<int>{5, 6, 9, 10}));
  int bind = 0;
  ASSERT_TRUE(a.GetWndBindID(h, 5, &bind));
  EXPECT_EQ(bind, 41);
  // Cell 10 (x 400..600, y 400..600) lies inside the joint window.
  int id = -1, idx = 0;
  // The point lies in the joint's last cell, yet the answer is the head, 5, not the cell's own
  // number.
  ASSERT_TRUE(a.GetWndByPos(h, 450, 450, &id, &idx));
  EXPECT_EQ(id, 5);
  EXPECT_FALSE(a.SplitWnd(h, 5, 2)) << "a joint head is not split";

  // The new bind ID is given to the window, not to the layout, so the read shows that the record
  // takes the window's current value rather than the 41 it was set with.
  ASSERT_TRUE(a.BindWndID(h, 5, 42));
  EXPECT_EQ(Describe(Read()), Describe(Layout(4, 4, {}, {}, {Joint(5, 42, {5, 6, 9, 10})})));

  // The floating-window query writes the rectangle in cells and nothing else.
  earlier::LayoutWndInfo rect;
  // Marker values that differ from what the window holds (its bind ID is 42, not 456), so any
  // field the query overwrites shows up below.
  rect.id = 123;
  rect.bindId = 456;
  rect.state = 0x77;
  rect.alarm = 9;
  rect.firstText = L"kept";
  ASSERT_TRUE(a.GetWndPosForFloat(h, 5, &rect, -1));
  // In a 4 x 4 grid window 5 is column 1 of row 1, and the joint covers 2 x 2 cells, hence 1, 1,
  // 2, 2 in cells rather than pixels.
  EXPECT_EQ((std::vector<int>{rect.x, rect.y, rect.width, rect.height}), (std::vector<int>{1, 1, 2, 2}));
  EXPECT_EQ((std::vector<int>{rect.id, rect.bindId, rect.state, rect.alarm}), (std::vector<int>{123, 456, 0x77, 9}));
  EXPECT_EQ(rect.firstText, L"kept");
  EXPECT_FALSE(a.GetWndPosForFloat(h, 6, &rect, -1)) << "a member of the joint is no window of its own";
}

}  // namespace
