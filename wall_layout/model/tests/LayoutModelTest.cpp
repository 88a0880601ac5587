// The layout model's data, grid, splits, lookups, hit tests, layout records
// and index conversions.
#include <gtest/gtest.h>

#include "RecordingOwner.h"
#include "wall_layout/CLayoutData.h"

namespace {

// gtest builds a new fixture for each test, so every test starts from an untouched model with its
// own message recorder. Tests that compare messages clear the list after their setup calls.
class LayoutModel : public ::testing::Test {
 protected:
  void SetUp() override { model.SetOwner(&owner); }

  // Returns the ids in the map's own iteration order. The tests compare them with ascending lists,
  // so they pin that order as well as the set of ids.
  std::vector<int> Ids() const {
    std::vector<int> ids;
    for (const auto& [id, area] : model.GetWindows()) ids.push_back(id);
    return ids;
  }

  // The model is given this object's address. Members are destroyed in reverse order, so declaring
  // the owner first lets it outlive the model.
  RecordingOwner owner;
  CLayoutData model;
};

// A new model already has a size and a 1 x 1 grid but no window records, so even the middle of the
// wall finds nothing: a null record and the id -1.
TEST_F(LayoutModel, NewModelHasNoWindows) {
  int w = 0, h = 0, rows = 0, cols = 0;
  model.GetSize(w, h);
  model.GetGrid(rows, cols);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 800);
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(cols, 1);
  EXPECT_TRUE(model.GetWindows().empty());
  EXPECT_EQ(model.WndAt(400, 400), nullptr);
  EXPECT_EQ(model.IdAt(400, 400), -1);
  EXPECT_EQ(model.GetOperMode(), 0);
}

// The cell size is the wall size divided by the grid, remainder dropped. 801 / 2 gives 400 and 2 x
// 400 is 800, so the owner is asked for 800 x 800. A size that divides evenly sends nothing; a
// zero or negative one is refused and the old size stays.
TEST_F(LayoutModel, SizeThatIsNoWholeNumberOfCellsAsksForAResize) {
  ASSERT_TRUE(model.SetGrid(2, 2));
  owner.messages.clear();
  EXPECT_TRUE(model.SetSize(801, 800));
  EXPECT_EQ(model.GetCellWidth(), 400);
  EXPECT_EQ(model.GetCellHeight(), 400);
  EXPECT_EQ(owner.messages, std::vector<OwnerMessage>{Sent(WM_LAYOUT_RESIZE_REQUEST, 800, 800)});

  owner.messages.clear();
  EXPECT_TRUE(model.SetSize(800, 800));
  EXPECT_TRUE(owner.messages.empty());

  EXPECT_FALSE(model.SetSize(0, 800));
  EXPECT_FALSE(model.SetSize(800, -1));
  EXPECT_EQ(model.GetWidth(), 800);
}

TEST_F(LayoutModel, GridAsksForAResizeUnderTheSameTest) {
  // 1000 / 3 is 333 and 700 / 3 is 233, so three cells cover 999 x 699. GetSize reports the
  // reduced size as well as the message.
  ASSERT_TRUE(model.SetSize(1000, 700));
  owner.messages.clear();
  ASSERT_TRUE(model.SetGrid(3, 3));
  EXPECT_EQ(owner.messages, std::vector<OwnerMessage>{Sent(WM_LAYOUT_RESIZE_REQUEST, 999, 699)});
  int w = 0, h = 0;
  model.GetSize(w, h);
  EXPECT_EQ(w, 999);
  EXPECT_EQ(h, 699);
}

TEST_F(LayoutModel, NoOwnerNoMessages) {
  CLayoutData lonely;
  EXPECT_TRUE(lonely.SetGrid(3, 3));
  // 801 / 3 is exactly 267, but 800 / 3 leaves 2 over in height. That remainder would send a
  // resize request if an owner were set.
  EXPECT_TRUE(lonely.SetSize(801, 800));
  EXPECT_EQ(lonely.GetCellWidth(), 267);
}

// A cell's id is row * columns + column, so id 5 in a 3 x 3 grid is row 1, column 2.
TEST_F(LayoutModel, GridNumbersCellsRowByRow) {
  ASSERT_TRUE(model.SetGrid(3, 3));
  EXPECT_EQ(Ids(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  const LayoutWndInfo* five = model.FindWnd(5);
  ASSERT_NE(five, nullptr);
  EXPECT_EQ(five->x, 2);
  EXPECT_EQ(five->y, 1);
  EXPECT_EQ(five->width, 1);
  EXPECT_EQ(five->height, 1);
}

TEST_F(LayoutModel, GridOutsideItsBoundsChangesNothing) {
  ASSERT_TRUE(model.SetGrid(2, 2));
  EXPECT_FALSE(model.SetGrid(0, 3));
  EXPECT_FALSE(model.SetGrid(3, 0));
  // More cells than ids below 1000 would collide with sub-cell ids.
  EXPECT_FALSE(model.SetGrid(32, 32));
  // The product is 2 to the 40th, too large for a 32-bit int, so the bound has to hold for counts
  // whose plain product would overflow.
  EXPECT_FALSE(model.SetGrid(1 << 20, 1 << 20));
  EXPECT_EQ(Ids(), (std::vector<int>{0, 1, 2, 3}));
  // 25 x 40 is exactly 1000 cells with ids 0 to 999, the largest count that stays below the first
  // sub-cell id.
  EXPECT_TRUE(model.SetGrid(25, 40));
  EXPECT_EQ(model.GetWindows().size(), 1000u);
}

// A hit needs a point strictly inside a window. x = 400 is the right edge of window 0 and the left
// edge of window 1, so neither takes it, and the wall's own edge at x = 0 is a miss too.
TEST_F(LayoutModel, PointOnABorderLineBelongsToNeitherWindow) {
  ASSERT_TRUE(model.SetGrid(2, 2));  // 400 x 400 cells
  EXPECT_EQ(model.IdAt(399, 10), 0);
  EXPECT_EQ(model.IdAt(400, 10), -1);
  EXPECT_EQ(model.IdAt(401, 10), 1);
  EXPECT_EQ(model.IdAt(10, 400), -1);
  EXPECT_EQ(model.IdAt(0, 10), -1);
  EXPECT_EQ(model.IdAt(799, 799), 3);
  EXPECT_EQ(model.IdAt(801, 10), -1);
  EXPECT_EQ(model.IdAt(-5, 10), -1);
}

// A split is refused until PreSplit has been called, even with a valid shape. After that the row
// count, the column count and the window id are each checked, and a refused call leaves no split
// behind.
TEST_F(LayoutModel, SplitNeedsPreSplitAndShapeBounds) {
  ASSERT_TRUE(model.SetGrid(2, 2));
  EXPECT_FALSE(model.SplitWnd(0, 2, 2));
  EXPECT_TRUE(model.PreSplit());
  EXPECT_FALSE(model.SplitWnd(0, 12, 1));
  EXPECT_FALSE(model.SplitWnd(0, 2, 6));
  EXPECT_FALSE(model.SplitWnd(0, 0, 2));
  EXPECT_FALSE(model.SplitWnd(9, 2, 2));
  EXPECT_FALSE(model.SplitWnd(0, 9, 2));  // the 3 x 3 corner cell needs 3 columns
  EXPECT_TRUE(model.SplitWnd(0, 1, 1));   // no split to remove: still true
  EXPECT_TRUE(model.GetSplits().empty());
}

// Splitting clears the window's bind ID, area ID and texts and sets its state to 1, while its
// alarm value, name and alarm keywords stay with the window.
TEST_F(LayoutModel, SplitMovesContentToSubCellsAndKeepsTheWindowsName) {
  ASSERT_TRUE(model.SetGrid(2, 2));
  model.PreSplit();
  model.BindWndID(1, 77);
  model.BindAreaID(1, 5);
  model.SetWndState(1, 0x200, 3);
  model.SetWndText(1, "a", "b");
  model.SetWndName(1, "north");
  model.SetWndAlarmKeywords(1, "smoke");
  ASSERT_TRUE(model.SplitWnd(1, 8, 3));
  const LayoutWndInfo* w = model.FindWnd(1);
  EXPECT_EQ(w->bindId, -1);
  EXPECT_EQ(w->areaId, -1);
  EXPECT_EQ(w->state, 1);
  EXPECT_EQ(w->alarm, 3);
  EXPECT_TRUE(w->firstText.empty());
  EXPECT_TRUE(w->secondText.empty());
  EXPECT_EQ(w->name, L"north");
  EXPECT_EQ(w->alarmKeywords, L"smoke");

  LayoutSplitInfo info;
  ASSERT_TRUE(model.GetSplitInfo(1, info));
  EXPECT_EQ(info.wnd, 1);
  EXPECT_EQ(info.rows, 8);
  EXPECT_EQ(info.cols, 3);
  EXPECT_EQ(info.division, 1);
  // Sub-cell ids start at (window + 1) * 1000, so window 1 starts at 2000. The 8 x 3 shape has six
  // sub-cells: the two numbers select a pattern and are not multiplied.
  EXPECT_EQ(info.subIds, (std::vector<int>{2000, 2001, 2002, 2003, 2004, 2005}));
  EXPECT_FALSE(model.GetSplitInfo(0, info));

  // The 1 x 1 shape removes an existing split.
  ASSERT_TRUE(model.SplitWnd(1, 1, 1));
  EXPECT_FALSE(model.GetSplitInfo(1, info));
}

TEST_F(LayoutModel, SubCellsAreRecordsOfTheirOwn) {
  ASSERT_TRUE(model.SetGrid(2, 2));
  model.PreSplit();
  ASSERT_TRUE(model.SplitWnd(3, 2, 2));  // 4000..4003
  EXPECT_TRUE(model.BindWndID(4002, 9));
  EXPECT_TRUE(model.SetWndState(4002, 0x8, 1));
  int bind = 0, state = 0, alarm = 0;
  EXPECT_TRUE(model.GetWndBindID(4002, bind));
  EXPECT_EQ(bind, 9);
  EXPECT_TRUE(model.GetWndState(4002, state, alarm));
  EXPECT_EQ(state, 0x8);
  EXPECT_FALSE(model.BindWndID(4004, 1));  // no such sub-cell
  EXPECT_FALSE(model.BindWndID(3000, 1));  // window 2 has no split
  // The parent comes from arithmetic alone: 3005 / 1000 - 1 is 2 although window 2 has no split,
  // and 999 / 1000 - 1 is -1. A result of 0 or more does not prove that the sub-cell exists.
  EXPECT_EQ(CLayoutData::GetParentID(3005), 2);
  EXPECT_EQ(CLayoutData::GetParentID(999), -1);

  // The sub-cell is found by its bind ID after every window.
  model.BindWndID(0, 9);
  int id = -1;
  EXPECT_TRUE(model.FindByBindID(9, id));
  EXPECT_EQ(id, 0);
  // With window 0 unbound, the search for 9 goes on to sub-cell 4002, which still holds that bind
  // ID.
  model.BindWndID(0, -1);
  EXPECT_TRUE(model.FindByBindID(9, id));
  EXPECT_EQ(id, 4002);
  EXPECT_FALSE(model.FindByBindID(1234, id));
}

// The expected wide text depends on the machine: the four bytes become these two characters only
// where the system code page reads them as GBK. The 1 x 2 grid has ids 0 and 1, so id 2 is refused
// by both setter and getter.
TEST_F(LayoutModel, TextsAreKeptWideInTheSystemCodePage) {
  ASSERT_TRUE(model.SetGrid(1, 2));
  const std::string gbk = "\xB1\xA8\xBE\xAF";  // "alarm" in GBK
  ASSERT_TRUE(model.SetWndAlarmKeywords(1, gbk));
  EXPECT_EQ(model.FindWnd(1)->alarmKeywords, L"\u62a5\u8b66");
  std::string back;
  ASSERT_TRUE(model.GetWndAlarmKeywords(1, back));
  EXPECT_EQ(back, gbk);
  ASSERT_TRUE(model.SetWndText(0, gbk, "x"));
  EXPECT_EQ(model.FindWnd(0)->firstText, L"\u62a5\u8b66");
  EXPECT_EQ(model.FindWnd(0)->secondText, L"x");
  EXPECT_FALSE(model.SetWndText(2, "a", "b"));
  EXPECT_FALSE(model.GetWndAlarmKeywords(2, back));
}

TEST_F(LayoutModel, SubCellHitTestsAndRectangles) {
  ASSERT_TRUE(model.SetGrid(2, 2));  // 400 x 400 cells
  model.PreSplit();
  // The 6 x 4 shape has three cells on top and four below, seven in all, so its ids run from 2000
  // to 2006.
  ASSERT_TRUE(model.SplitWnd(1, 6, 4));  // window 1 at (400, 0)
  // Top band: three cells 133 wide (400 / 3 = 133), 266 high.
  RECT r{};
  ASSERT_TRUE(model.GetWndRect(2000, r));
  EXPECT_EQ(r.left, 400);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 533);
  EXPECT_EQ(r.bottom, 266);
  ASSERT_TRUE(model.GetWndRect(2006, r));  // last of four bottom cells, 1 unit each
  // Bottom cells are half as wide as top ones. The offset is multiplied before it is halved, so it
  // is 399 / 2 = 199 and not 3 * 66 = 198; the cell spans 599 to 665.
  EXPECT_EQ(r.left, 400 + (3 * 133) / 2);
  EXPECT_EQ(r.right, 400 + (3 * 133) / 2 + 133 / 2);
  EXPECT_FALSE(model.GetWndRect(2007, r));
  ASSERT_TRUE(model.GetWndRect(1, r));
  EXPECT_EQ(r.left, 400);
  EXPECT_EQ(r.right, 800);

  EXPECT_EQ(model.IdAt(450, 100), 2000);
  EXPECT_EQ(model.RecordAt(450, 100)->id, 2000);
  // The right third of the bottom band is in no sub-cell: the window's id,
  // but no record.
  EXPECT_EQ(model.IdAt(780, 350), 1);
  EXPECT_EQ(model.RecordAt(780, 350), nullptr);
  EXPECT_EQ(model.WndAt(780, 350)->info.id, 1);

  // For a sub-cell the result is in units of its window's sub-grid, and the sub-cell must belong
  // to the window passed in. With -1 the result is the window's own place in the main grid.
  LayoutRect units;
  ASSERT_TRUE(model.GetWndPosForFloat(1, 2003, units));
  EXPECT_EQ(units, (LayoutRect{0, 4, 1, 2}));
  ASSERT_TRUE(model.GetWndPosForFloat(1, -1, units));
  EXPECT_EQ(units, (LayoutRect{1, 0, 1, 1}));
  EXPECT_FALSE(model.GetWndPosForFloat(0, 2003, units));
  EXPECT_FALSE(model.GetWndPosForFloat(1, 2010, units));
}

TEST_F(LayoutModel, LayoutRecordRoundTrip) {
  model.PreSplit();
  LayoutInfo in;
  in.rows = 4;
  in.cols = 4;
  in.merges = {{0, 1, 4, 5}, {10, 11}};
  in.joints = {{-1, 31, 41, {2, 3}}, {-1, 5, 6, {15}}};  // a single cell is no joint
  // Only the first two splits are built. Twelve rows are out of range and 9 x 2 has too few
  // columns; such entries are dropped without failing the whole record.
  in.splits = {{8, 2, 2, 4, {}}, {12, 6, 2, 7, {}}, {13, 12, 2, 1, {}}, {9, 9, 2, 1, {}}};
  ASSERT_TRUE(model.SetLayout(in));
  EXPECT_EQ(Ids(), (std::vector<int>{0, 2, 6, 7, 8, 9, 10, 12, 13, 14, 15}));
  const LayoutWndInfo* joint = model.FindWnd(2);
  EXPECT_EQ(joint->bindId, 31);
  EXPECT_EQ(joint->areaId, 41);
  EXPECT_TRUE(model.IsSpliceWnd(2));
  EXPECT_FALSE(model.IsSpliceWnd(0));

  LayoutInfo out;
  // Stale values are put in first to show that GetLayout replaces the record and does not add to
  // it.
  out.rows = 99;
  out.merges = {{1}};
  ASSERT_TRUE(model.GetLayout(out));
  EXPECT_EQ(out.rows, 4);
  EXPECT_EQ(out.cols, 4);
  EXPECT_EQ(out.merges, in.merges);
  ASSERT_EQ(out.joints.size(), 1u);
  // The head is worked out from the cells: the input gave -1 and the output names cell 2. In the
  // same way the split's division goes in as 4 and comes back as 1.
  EXPECT_EQ(out.joints[0].head, 2);
  EXPECT_EQ(out.joints[0].bindId, 31);
  EXPECT_EQ(out.joints[0].areaId, 41);
  EXPECT_EQ(out.joints[0].cells, (std::vector<int>{2, 3}));
  ASSERT_EQ(out.splits.size(), 2u);
  EXPECT_EQ(out.splits[0].wnd, 8);
  EXPECT_EQ(out.splits[0].division, 1);
  EXPECT_EQ(out.splits[0].subIds, (std::vector<int>{9000, 9001, 9002, 9003}));
  EXPECT_EQ(out.splits[1].wnd, 12);
  EXPECT_EQ(out.splits[1].rows, 6);
  EXPECT_EQ(out.splits[1].subIds.size(), 5u);

  // Applied again, the record builds the same layout.
  CLayoutData again;
  again.PreSplit();
  ASSERT_TRUE(again.SetLayout(out));
  LayoutInfo twice;
  again.GetLayout(twice);
  EXPECT_EQ(twice.merges, out.merges);
  ASSERT_EQ(twice.joints.size(), 1u);
  EXPECT_EQ(twice.joints[0].cells, out.joints[0].cells);
  // A joint window keeps the areas it was built from as parts, here cells 2 and 3.
  EXPECT_EQ(again.GetJoints().at(2).size(), 2u);
  EXPECT_EQ(twice.splits.size(), 2u);
}

// Every cell stays in exactly one area: a record whose groups would give a
// cell two areas is refused, and the layout shown stays as it was.
TEST_F(LayoutModel, LayoutRecordsThatOverlapAreasAreRefused) {
  LayoutInfo shown;
  shown.rows = 2;
  shown.cols = 3;
  shown.merges = {{0, 1}};
  ASSERT_TRUE(model.SetLayout(shown));
  const std::vector<int> before = Ids();
  // The grid is 0 1 2 over 3 4 5. A group must fill its bounding rectangle: {0, 1, 3} spans 0, 1,
  // 3 and 4 but lacks 4, and {0, 2} lacks 1. Ids above 5 name no cell and are ignored, even when
  // two groups share one.
  struct Case {
    const char* what;
    std::vector<std::vector<int32_t>> merges;
    std::vector<LayoutJointInfo> joints;
    bool accepted;
  } cases[] = {
      {"groups sharing a cell", {{0, 1}, {1, 2}}, {}, false},
      {"a group growing over a merged area", {{0, 1}, {0, 3}}, {}, false},
      {"an L-shaped group", {{0, 1, 3}}, {}, false},
      {"a joint over a gap", {}, {{-1, 1, 2, {0, 2}}}, false},
      {"a joint over a merged area and a cell below it", {{0, 1}}, {{-1, 1, 2, {0, 4}}}, false},
      {"rectangles side by side", {{0, 3}, {1, 2, 4, 5}}, {}, true},
      {"an L-shape filled by its own group", {{0, 1, 3, 4}}, {{-1, 1, 2, {2, 5}}}, true},
      {"cells that do not exist, twice", {{7, 9}, {9, 12}}, {}, true},
  };
  for (const Case& c : cases) {
    LayoutInfo in;
    in.rows = 2;
    in.cols = 3;
    in.merges = c.merges;
    in.joints = c.joints;
    EXPECT_EQ(model.SetLayout(in), c.accepted) << c.what;
    if (!c.accepted) {
      EXPECT_EQ(Ids(), before) << c.what;
    }
    // Whatever was accepted covers each cell once.
    std::vector<int> owners(6, 0);
    for (const auto& [id, area] : model.GetWindows()) {
      for (int y = area.info.y; y < area.info.y + area.info.height; ++y) {
        // The 3 is the column count of both the starting layout and every case, so the count is
        // valid whether the record was accepted or refused.
        for (int x = area.info.x; x < area.info.x + area.info.width; ++x) ++owners[y * 3 + x];
      }
    }
    EXPECT_EQ(owners, std::vector<int>(6, 1)) << c.what;
    // Puts the starting layout back, since an accepted case replaces it and the next refusal is
    // compared with the ids taken from it.
    ASSERT_TRUE(model.SetLayout(shown));
  }
}

// Without PreSplit the record is still accepted: its joint is built and its split is dropped
// without an error.
TEST_F(LayoutModel, JointsAreBuiltWithoutPreSplitButNotSplits) {
  LayoutInfo in;
  in.rows = 2;
  in.cols = 2;
  in.joints = {{-1, 1, 2, {0, 1}}};
  in.splits = {{2, 2, 2, 1, {}}};
  ASSERT_TRUE(model.SetLayout(in));
  EXPECT_EQ(model.GetJoints().size(), 1u);
  EXPECT_FALSE(model.IsSpliceWnd(0));  // a query of the pre-split layouts
  EXPECT_TRUE(model.GetSplits().empty());
  LayoutInfo bad;
  EXPECT_FALSE(model.SetLayout(bad));
}

TEST_F(LayoutModel, MergedAreaCountsOnceInWindowNumbers) {
  LayoutInfo in;
  in.rows = 3;
  in.cols = 3;
  in.merges = {{4, 5, 7, 8}};
  ASSERT_TRUE(model.SetLayout(in));
  const LayoutWndInfo* area = model.FindWnd(4);
  EXPECT_EQ((LayoutRect{area->x, area->y, area->width, area->height}), (LayoutRect{1, 1, 2, 2}));
  std::vector<int> members;
  ASSERT_TRUE(model.GetMergeWnd(4, members));
  EXPECT_EQ(members, (std::vector<int>{4, 5, 7, 8}));
  members.clear();
  // A plain window succeeds with an empty list, whereas cell 5 fails because it is covered by
  // window 4 and is no window itself.
  EXPECT_TRUE(model.GetMergeWnd(0, members));
  EXPECT_TRUE(members.empty());
  EXPECT_FALSE(model.GetMergeWnd(5, members));

  // Logic indexes count windows in id order, here 0, 1, 2, 3, 4 and 6. Cell 8 lies in window 4 and
  // gets index 4; window 6 is the sixth and gets index 5. Index 6 has no window.
  EXPECT_EQ(model.ConvertToLogicIndex(8), 4);
  EXPECT_EQ(model.ConvertToLogicIndex(6), 5);
  EXPECT_EQ(model.ConvertToLogicIndex(9), -1);
  EXPECT_EQ(model.ConvertToRealIndex(4), 4);
  EXPECT_EQ(model.ConvertToRealIndex(5), 6);
  EXPECT_EQ(model.ConvertToRealIndex(6), -1);
  EXPECT_EQ(model.ConvertToRealIndex(-1), -1);
  // 800 / 3 is 266, so the 2 x 2 area at cell (1, 1) starts at 266 and is 532 wide and high.
  EXPECT_EQ(model.PixelRect(*area), (LayoutRect{266, 266, 532, 532}));
  EXPECT_EQ(model.ToPixels(*area).width, 532);
}

TEST_F(LayoutModel, CyclePlanRecordGoesToTheActiveList) {
  CyclePlanInfo plan;
  plan.name = "night";
  plan.value = 7;
  plan.entries = {{0, 3, -1}, {1, 5, -1}};
  plan.preview = {{-1, 1, 2}};
  ASSERT_TRUE(model.SetCyclePlan(plan));
  CyclePlanInfo out;
  ASSERT_TRUE(model.GetCyclePlan(out));
  EXPECT_EQ(out.name, "night");
  EXPECT_EQ(out.value, 7);
  EXPECT_EQ(out.entries, plan.entries);
  EXPECT_EQ(out.preview, plan.preview);
  // The lookup matches the second and third values of an entry and returns the first: {1, 5, -1}
  // gives 1.
  EXPECT_EQ(model.GetPlanNumber(5, -1), 1);

  // Once the owner has joined the process-wide plan the joined list is the
  // active one; the local list stays as it was.
  owner.joined = true;
  EXPECT_TRUE(model.GetActivePlanList().empty());
  // This write goes to the joined list because the owner reports joined at the time of the call.
  // Switching the flag back shows the two local entries unchanged.
  plan.entries = {{4, 2, -1}};
  model.SetCyclePlan(plan);
  owner.joined = false;
  EXPECT_EQ(model.GetActivePlanList().size(), 2u);
  owner.joined = true;
  EXPECT_EQ(model.GetPlanNumber(2, -1), 4);

  CLayoutData::PlanList preview = {{1, 2, 3}};
  model.SetPreviewList(preview);
  CLayoutData::PlanList got;
  model.GetPreviewList(got);
  EXPECT_EQ(got, preview);
}

}  // namespace
