// Editing of the layout model: modes, gestures, selection, merge and
// unmerge, undo, drawn floating windows, cycle-plan numbering and swaps.
#include <gtest/gtest.h>

#include <map>

#include "RecordingOwner.h"
#include "wall_layout/CLayoutData.h"
#include "wall_layout/CruiseCellAccess.h"

namespace {

// GoogleTest builds a new fixture for each test, so the model, its undo steps and its plan lists
// start fresh every time. The model reports to the recording owner, and the tests compare the
// recorded messages in full, including the case where none may appear.
class LayoutEdit : public ::testing::Test {
 protected:
  void SetUp() override { model.SetOwner(&owner); }

  // An 800 x 800 layout of rows x cols, optionally with merge groups.
  void Build(int rows, int cols, std::vector<std::vector<int32_t>> merges = {}) {
    // The groups go through SetLayout as merges, not joints, so they become plain merged areas
    // even when PreSplit was called before.
    LayoutInfo info;
    info.rows = rows;
    info.cols = cols;
    info.merges = std::move(merges);
    // A failed ASSERT leaves only Build, not the calling test, so after a refused record the test
    // carries on with the layout the model had before.
    ASSERT_TRUE(model.SetLayout(info));
    // Drops what applying the layout may have reported, so that a test sees only the messages of
    // its own steps.
    owner.messages.clear();
  }
  // A click is a drag that ends where it began; both go through OnDrag, and the model has to tell
  // them apart.
  void Click(int x, int y) { model.OnDrag({x, y, x, y}); }
  void Drag(int x0, int y0, int x1, int y1) { model.OnDrag({x0, y0, x1, y1}); }
  std::vector<int> Sel() const { return model.GetSelection(); }
  std::vector<int> Ids() const {
    std::vector<int> ids;
    for (const auto& [id, area] : model.GetWindows()) ids.push_back(id);
    return ids;
  }

  // Declared before the model, so it is destroyed after it and the pointer given to SetOwner stays
  // valid for the model's whole life. Keep this order.
  RecordingOwner owner;
  CLayoutData model;
};

// ------------------------------------------------------------ modes, clicks

TEST_F(LayoutEdit, ModeChangeResetsTheEditingState) {
  Build(3, 3);
  model.SetOperMode(1);
  ASSERT_TRUE(model.OpenWnd());
  Drag(10, 10, 500, 500);
  // Armed a second time because the drag above was made with the first arming; the mode change
  // needs an armed state to reset.
  ASSERT_TRUE(model.OpenWnd());
  model.SetOperMode(1);  // same mode: nothing changes
  EXPECT_TRUE(model.IsNewWndArmed());
  model.SetOperMode(2);
  EXPECT_FALSE(model.IsNewWndArmed());
  EXPECT_TRUE(model.GetSelection().empty());
  // SetCycleDisplay works only in view mode, which is mode 2 here; the same call is refused at the
  // end of the test, after the change to mode 0.
  ASSERT_TRUE(model.SetCycleDisplay(true));
  Click(100, 100);
  EXPECT_EQ(model.GetActivePlanList().size(), 1u);
  model.SetOperMode(0);
  EXPECT_EQ(model.GetCycleDisplay(), 0);
  EXPECT_TRUE(model.GetActivePlanList().empty());
  EXPECT_FALSE(model.SetCycleDisplay(true));
}

TEST_F(LayoutEdit, ClickOnALineOrADisabledWindowKeepsTheSelection) {
  Build(2, 2);
  Click(100, 100);
  EXPECT_EQ(Sel(), std::vector<int>{0});
  // Cells are 800 / 2 = 400 pixels wide, so x = 400 is the shared edge and belongs to neither
  // window.
  Click(400, 100);  // the line between 0 and 1
  EXPECT_EQ(Sel(), std::vector<int>{0});
  model.SetWndState(3, 0x2 | 1, -1);
  Click(600, 600);
  EXPECT_EQ(Sel(), std::vector<int>{0});
  Click(600, 100);
  EXPECT_EQ(Sel(), std::vector<int>{1});
  EXPECT_TRUE(owner.messages.empty());
}

TEST_F(LayoutEdit, ClickSelectsTheSubCellOfASplitWindow) {
  model.PreSplit();
  Build(2, 2);
  ASSERT_TRUE(model.SplitWnd(0, 2, 2));  // 200 x 200 sub-cells
  // Pixel (300, 300) lies in the second column and second row of the split. Sub-cells of window 0
  // are numbered from 1000 row by row, which gives 1000 + 1 * 2 + 1 = 1003.
  Click(300, 300);
  EXPECT_EQ(Sel(), std::vector<int>{1003});
  // Disables one sub-cell alone; the click on it then keeps the selection just as a click on a
  // disabled whole window does.
  model.SetWndState(1000, 0x2, -1);
  Click(100, 100);
  EXPECT_EQ(Sel(), std::vector<int>{1003});

  // A rubber band over one split window narrows to the sub-cell under the
  // release point.
  model.SetOperMode(1);
  Drag(250, 10, 300, 150);
  EXPECT_EQ(Sel(), std::vector<int>{1001});
}

TEST_F(LayoutEdit, ViewModeClickTellsTheWindow) {
  Build(2, 2);
  model.SetOperMode(2);
  Click(400, 400);  // nothing there, nothing selected
  EXPECT_TRUE(owner.messages.empty());
  Click(500, 100);
  EXPECT_EQ(Sel(), std::vector<int>{1});
  // Both message values are 0 although window 1 was selected, so the message does not name the
  // window; the receiver has to read it from the selection.
  EXPECT_EQ(owner.messages, std::vector<OwnerMessage>{Posted(WM_LAYOUT_VIEW_SELECT, 0, 0)});
}

// -------------------------------------------------------- rubber band, merge

TEST_F(LayoutEdit, MergeOfFourCellsMakesOneArea) {
  Build(3, 3);
  model.SetOperMode(1);
  // Cells are 800 / 3 = 266 pixels, rounded down. The band from 300 to 790 therefore touches
  // columns and rows 1 and 2, which are cells 4, 5, 7 and 8.
  Drag(300, 300, 790, 790);
  EXPECT_EQ(Sel(), (std::vector<int>{4, 5, 7, 8}));
  ASSERT_TRUE(model.HasCandidateArea());
  int rows = 0, cols = 0;
  ASSERT_TRUE(model.IsMergeble(&rows, &cols));
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(cols, 2);
  ASSERT_TRUE(model.MergeArea());
  EXPECT_EQ(Ids(), (std::vector<int>{0, 1, 2, 3, 4, 6}));
  const LayoutArea& area = model.GetWindows().at(4);
  // The area starts at column 1 and row 1, so at 1 * 266, and spans two cells, 2 * 266 = 532. It
  // is named by its smallest cell, 4.
  EXPECT_EQ(model.PixelRect(area.info), (LayoutRect{266, 266, 532, 532}));
  EXPECT_EQ(area.members.size(), 4u);
  EXPECT_EQ(area.info.bindId, -1);
  EXPECT_EQ(Sel(), std::vector<int>{4});
  EXPECT_FALSE(model.HasCandidateArea());
  EXPECT_EQ(model.GetUndoCount(), 1u);
  // Without PreSplit a merge yields a plain area with members and no joint entry.
  EXPECT_TRUE(model.GetJoints().empty());
  // The areas in order are 0, 1, 2, 3, 4, 6. Cell 8 is a member of area 4, so it takes that area's
  // ordinal, 4. Ordinals end at 5, which is why 6 converts to -1.
  EXPECT_EQ(model.ConvertToLogicIndex(8), 4);
  EXPECT_EQ(model.ConvertToRealIndex(4), 4);
  EXPECT_EQ(model.ConvertToRealIndex(6), -1);
  EXPECT_FALSE(model.MergeArea());
  EXPECT_TRUE(owner.messages.empty());
}

TEST_F(LayoutEdit, MergeNeedsEditModeAndARectangle) {
  Build(3, 3, {{0, 1}});
  Drag(300, 300, 790, 790);  // mode 0: no rubber band
  EXPECT_FALSE(model.IsMergeble());
  model.SetOperMode(1);
  // Area 0 (two cells wide) and cell 3 below its left half: an L.
  Drag(10, 10, 200, 400);
  // The box around areas 0 and 3 is two by two cells, but they cover only three of the four; cell
  // 4 is left out.
  EXPECT_EQ(Sel(), (std::vector<int>{0, 3}));
  EXPECT_FALSE(model.HasCandidateArea());
  EXPECT_FALSE(model.IsMergeble());
  EXPECT_FALSE(model.MergeArea());
  // A single area is no merge either.
  Drag(10, 10, 100, 100);
  EXPECT_FALSE(model.IsMergeble());
}

TEST_F(LayoutEdit, BandThatMissesAnAreaInsideItsBoxIsNoRectangle) {
  // Rows 0 and 2 are merged; the band covers them and the left two cells of
  // row 1 but not cell 5. All four corners of the box match, yet merging
  // would lay the new area over cell 5.
  Build(3, 3, {{0, 1, 2}, {6, 7, 8}});
  model.SetOperMode(1);
  Drag(10, 10, 400, 790);
  // The selected areas cover 3 + 1 + 1 + 3 = 8 of the 9 cells in the box, so comparing coverage
  // shows the gap that comparing corners would miss.
  EXPECT_EQ(Sel(), (std::vector<int>{0, 3, 4, 6}));
  EXPECT_FALSE(model.HasCandidateArea());
  EXPECT_FALSE(model.MergeArea());
  EXPECT_EQ(Ids(), (std::vector<int>{0, 3, 4, 5, 6}));
}

TEST_F(LayoutEdit, DisabledAreasStayOutOfTheBand) {
  Build(2, 2);
  model.SetWndState(1, 0x2, -1);
  model.SetOperMode(1);
  Drag(10, 10, 790, 300);
  EXPECT_EQ(Sel(), std::vector<int>{0});
}

TEST_F(LayoutEdit, UnmergeGivesTheCellsBack) {
  Build(3, 3, {{0, 1, 3, 4}, {7, 8}});
  model.SetOperMode(1);
  model.SetCurSel(0);
  EXPECT_TRUE(model.IsSelUnMergeble());
  EXPECT_TRUE(model.IsUnMergeble(7));
  EXPECT_FALSE(model.IsUnMergeble(2));
  ASSERT_TRUE(model.UnMergeArea());
  EXPECT_TRUE(model.HasCandidateArea());  // a copy of the dissolved area
  EXPECT_EQ(model.GetCandidateArea().info.width, 2);
  // Cell 8 is still absent because it remains a member of area 7, which has not been dissolved
  // yet.
  EXPECT_EQ(Ids(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(Sel(), std::vector<int>{0});
  // Merges that came with the layout record add no undo step; the first one counted is this
  // unmerge.
  EXPECT_EQ(model.GetUndoCount(), 1u);

  EXPECT_FALSE(model.UnMergeAreaByID(2));
  EXPECT_FALSE(model.UnMergeAreaByID(42));
  // Selects an unrelated window first, to show that unmerging by id leaves the selection alone,
  // whereas UnMergeArea works on the selected area.
  model.SetCurSel(5);
  ASSERT_TRUE(model.UnMergeAreaByID(7));
  EXPECT_EQ(Sel(), std::vector<int>{5});
  EXPECT_EQ(model.GetWindows().size(), 9u);
  EXPECT_EQ(model.GetUndoCount(), 2u);
  EXPECT_TRUE(owner.messages.empty());

  model.SetOperMode(0);
  model.SetCurSel(0);
  EXPECT_FALSE(model.UnMergeArea());
  EXPECT_FALSE(model.IsUnMergeble(0));
}

// --------------------------------------------------------------- joints

TEST_F(LayoutEdit, PreSplitMergeMakesAJointWindow) {
  model.PreSplit();
  Build(2, 2);
  ASSERT_TRUE(model.SplitWnd(1, 2, 2));
  // Bound before the merge so that the end of the test can check that dissolving the joint gives
  // the part back with its own binding, not a blank record.
  model.BindWndID(0, 10);
  model.SetOperMode(1);
  Drag(10, 10, 790, 300);
  ASSERT_TRUE(model.MergeArea());
  EXPECT_EQ(Ids(), (std::vector<int>{0, 2, 3}));
  EXPECT_TRUE(model.IsSpliceWnd(0));
  EXPECT_TRUE(model.GetSplits().empty());  // the split of window 1 went with it
  std::vector<int> parts;
  ASSERT_TRUE(model.GetSpliceWnd(0, parts));
  EXPECT_EQ(parts, (std::vector<int>{0, 1}));
  EXPECT_FALSE(model.SplitWnd(0, 2, 2));
  EXPECT_TRUE(model.IsSelUnMergeble());

  // A joint window does not join another merge.
  Drag(10, 10, 790, 790);
  // The four cells are fully covered, so the band is a proper rectangle and a candidate exists;
  // the merge is still refused because one of the areas is a joint. A candidate alone does not
  // mean that a merge is allowed.
  EXPECT_TRUE(model.HasCandidateArea());
  EXPECT_FALSE(model.IsMergeble());

  model.SetCurSel(0);
  owner.messages.clear();
  ASSERT_TRUE(model.UnMergeArea());
  EXPECT_EQ(owner.messages, std::vector<OwnerMessage>{Posted(WM_LAYOUT_SPLICE_CLOSE, 0, 0)});
  EXPECT_TRUE(model.GetJoints().empty());
  EXPECT_EQ(Ids(), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(model.FindWnd(0)->bindId, 10);
}

TEST_F(LayoutEdit, PreSplitMergeNeedsAreasOfOneSize) {
  model.PreSplit();
  Build(2, 3, {{0, 1}});
  model.SetOperMode(1);
  Drag(10, 10, 790, 300);  // area 0 (two cells) and cell 2
  // Area 0 and cell 2 fill the top row without a gap, so the shape is accepted. With the pre-split
  // flag the parts must also be of equal size, and two cells against one fails that.
  EXPECT_TRUE(model.HasCandidateArea());
  EXPECT_FALSE(model.IsMergeble());
  Drag(10, 500, 790, 790);  // cells 3, 4, 5
  int rows = 0, cols = 0;
  ASSERT_TRUE(model.IsMergeble(&rows, &cols));
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(cols, 3);
  // A merged area that is no joint cannot be split back with the pre-split flag.
  model.SetCurSel(0);
  EXPECT_FALSE(model.IsSelUnMergeble());
  EXPECT_FALSE(model.UnMergeAreaByID(0));
  // The return value does not tell whether a step was recorded: the call returns true, yet the
  // undo count stays 0.
  ASSERT_TRUE(model.UnMergeArea());
  EXPECT_EQ(model.GetUndoCount(), 0u);
}

TEST_F(LayoutEdit, UnmergeByIdOfAJointClosesItsFloatingWindows) {
  model.PreSplit();
  LayoutInfo info;
  info.rows = 2;
  info.cols = 2;
  // The values are head, binding, area and cells. The given head of -1 is not used: ApplyJoint
  // takes the smallest existing cell id, so the window becomes 2.
  info.joints = {{-1, 5, 6, {2, 3}}};
  model.SetLayout(info);
  model.SetOperMode(1);
  owner.messages.clear();
  ASSERT_TRUE(model.UnMergeAreaByID(2));
  EXPECT_EQ(owner.messages, std::vector<OwnerMessage>{Posted(WM_LAYOUT_SPLICE_CLOSE, 2, 0)});
  EXPECT_EQ(Ids(), (std::vector<int>{0, 1, 2, 3}));
}

// ---------------------------------------------------------------- undo

TEST_F(LayoutEdit, UndoStepsBackOneMergeAtATime) {
  Build(3, 3);
  model.SetOperMode(1);
  Drag(10, 10, 500, 200);  // cells 0, 1
  ASSERT_TRUE(model.MergeArea());
  const CLayoutData::WindowMap afterFirst = model.GetWindows();
  Drag(10, 300, 500, 500);  // cells 3, 4
  ASSERT_TRUE(model.MergeArea());
  EXPECT_EQ(model.GetUndoCount(), 2u);

  model.SetOperMode(0);
  // Undo outside edit mode does nothing and keeps the steps, so both are still there after the
  // return to mode 1.
  model.Undo();  // only in edit mode
  EXPECT_EQ(model.GetUndoCount(), 2u);
  model.SetOperMode(1);
  // Gives the undo a selection to clear; the restored window map need not hold the selected area
  // any more.
  model.SetCurSel(3);
  model.Undo();
  EXPECT_EQ(model.GetUndoCount(), 1u);
  EXPECT_TRUE(model.GetSelection().empty());
  EXPECT_EQ(Ids(), (std::vector<int>{0, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(model.GetWindows().at(0).members.size(), afterFirst.at(0).members.size());
  model.Undo();
  EXPECT_EQ(model.GetWindows().size(), 9u);
  model.Undo();  // nothing left
  EXPECT_EQ(model.GetWindows().size(), 9u);
  EXPECT_TRUE(owner.messages.empty());
}

TEST_F(LayoutEdit, UndoOfAJointMergeTakesTheJointAndGivesTheSplitsBack) {
  model.PreSplit();
  Build(2, 2);
  ASSERT_TRUE(model.SplitWnd(0, 2, 2));
  // Shape 6 has three tall cells above a band of three, so the two splits differ and both must
  // survive the merge and its undo.
  ASSERT_TRUE(model.SplitWnd(1, 6, 3));
  // Binds a sub-cell, so that the undo has to restore the contents of the split and not merely its
  // shape.
  model.BindWndID(1001, 44);
  model.SetOperMode(1);
  Drag(10, 10, 790, 300);
  ASSERT_TRUE(model.MergeArea());
  ASSERT_TRUE(model.IsSpliceWnd(0));
  owner.messages.clear();
  model.Undo();
  EXPECT_FALSE(model.IsSpliceWnd(0));
  EXPECT_TRUE(model.GetJoints().empty());
  EXPECT_EQ(model.GetSplits().size(), 2u);
  int bind = 0;
  ASSERT_TRUE(model.GetWndBindID(1001, bind));
  EXPECT_EQ(bind, 44);
  // The floating windows over the joint go with it.
  EXPECT_EQ(owner.messages, std::vector<OwnerMessage>{Posted(WM_LAYOUT_SPLICE_CLOSE, 0, 0)});

  // Undoing the dissolution of a joint brings the joint back.
  Drag(10, 10, 790, 300);
  ASSERT_TRUE(model.MergeArea());
  ASSERT_TRUE(model.UnMergeArea());
  EXPECT_FALSE(model.IsSpliceWnd(0));
  // The last step is the dissolution, not the merge before it, so one undo leaves the joint
  // standing with its two parts.
  model.Undo();
  EXPECT_TRUE(model.IsSpliceWnd(0));
  EXPECT_EQ(model.GetJoints().at(0).size(), 2u);
}

// ------------------------------------------------------ drawn floating windows

TEST_F(LayoutEdit, DrawnWindowMustBeAnEighthOfACell) {
  Build(4, 4);  // 200 x 200 cells: at least 25 x 25
  model.SetOperMode(1);
  ASSERT_TRUE(model.OpenWnd());
  // The drag is 24 wide and 50 high. The minimum is 200 / 8 = 25 on each side, so the width alone
  // fails it. The refused drawing also disarms, hence the new OpenWnd before each further drag.
  Drag(10, 10, 34, 60);
  EXPECT_FALSE(model.IsNewWndArmed());
  ASSERT_EQ(owner.messages.size(), 1u);
  EXPECT_EQ(owner.messages[0], Sent(WM_LAYOUT_DRAW_TOO_SMALL, 0, 0));

  owner.messages.clear();
  model.OpenWnd();
  // Drawn from bottom right to top left and exactly 25 by 25: the limit itself is accepted, and
  // the rectangle must arrive with its corners put in order.
  Drag(35, 60, 10, 35);
  ASSERT_EQ(owner.messages.size(), 1u);
  EXPECT_TRUE(owner.messages[0].sent);
  EXPECT_EQ(owner.messages[0].msg, WM_LAYOUT_CRUISE_OPEN);
  // wParam is unsigned, so the -1 that stands for the whole wall has to be cast back before it is
  // compared.
  EXPECT_EQ(static_cast<int>(owner.messages[0].wParam), -1);
  const RECT r = owner.messages[0].rect;
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 35);
  EXPECT_EQ(r.right, 35);
  EXPECT_EQ(r.bottom, 60);

  // Across windows the cell-based minimum holds too.
  owner.messages.clear();
  model.OpenWnd();
  Drag(190, 190, 410, 610);
  ASSERT_EQ(owner.messages.size(), 1u);
  EXPECT_EQ(owner.messages[0].msg, WM_LAYOUT_CRUISE_OPEN);
}

TEST_F(LayoutEdit, ArmedClickSelectsAndDisarms) {
  Build(2, 2);
  model.SetOperMode(1);
  Drag(10, 10, 790, 790);
  ASSERT_EQ(Sel().size(), 4u);
  ASSERT_TRUE(model.OpenWnd());
  // Arming clears the four selected windows; the click that follows then selects one and sends no
  // too-small message, because it is not taken as a drawing.
  EXPECT_TRUE(model.GetSelection().empty());
  Click(600, 600);
  EXPECT_FALSE(model.IsNewWndArmed());
  EXPECT_EQ(Sel(), std::vector<int>{3});
  EXPECT_TRUE(owner.messages.empty());
  model.SetOperMode(0);
  EXPECT_FALSE(model.OpenWnd());
}

TEST_F(LayoutEdit, DrawingOnADisabledWindowGivesNothing) {
  Build(2, 2);
  model.SetWndState(0, 0x2, -1);
  model.SetOperMode(1);
  model.OpenWnd();
  Drag(10, 10, 300, 300);
  model.OpenWnd();
  // Starts in window 1, which is enabled, and ends in window 0, which is not: the release point
  // counts as much as the start.
  Drag(500, 10, 100, 100);
  model.OpenWnd();
  Drag(10, 10, 400, 100);  // ends on a line: no window there
  EXPECT_TRUE(owner.messages.empty());
}

TEST_F(LayoutEdit, DrawingInsideAJointUsesItsSizeAndKey) {
  model.PreSplit();
  LayoutInfo info;
  info.rows = 4;
  info.cols = 4;
  info.joints = {{-1, -1, -1, {0, 1, 4, 5}}};  // 400 x 400: at least 50 x 50
  model.SetLayout(info);
  model.SetOperMode(1);
  model.OpenWnd();
  // 49 wide against a minimum of 400 / 8 = 50. A limit taken from the single 200-pixel cell would
  // be 25 and would let this through.
  Drag(10, 10, 59, 100);
  ASSERT_EQ(owner.messages.size(), 1u);
  EXPECT_EQ(owner.messages[0].msg, WM_LAYOUT_DRAW_TOO_SMALL);
  owner.messages.clear();
  model.OpenWnd();
  Drag(10, 10, 60, 60);
  ASSERT_EQ(owner.messages.size(), 1u);
  EXPECT_EQ(owner.messages[0].msg, WM_LAYOUT_CRUISE_OPEN);
  // The message carries the head id of the joint, 0, where a drawing over plain windows carries
  // -1.
  EXPECT_EQ(owner.messages[0].wParam, 0u);

  // From a plain window into the joint: refused without a message.
  owner.messages.clear();
  model.OpenWnd();
  Drag(700, 700, 300, 300);
  EXPECT_TRUE(owner.messages.empty());
  // Across plain windows only: over the whole wall.
  model.OpenWnd();
  Drag(500, 500, 700, 700);
  ASSERT_EQ(owner.messages.size(), 1u);
  EXPECT_EQ(static_cast<int>(owner.messages[0].wParam), -1);
}

TEST_F(LayoutEdit, TinyCellsStillNeedAPixelOfDrawnWindow) {
  Build(1, 100);  // 8-pixel cells would allow 1; force 7-pixel cells
  // 700 / 100 gives 7-pixel cells, and 7 / 8 is 0 in whole numbers. Without a floor of one pixel
  // the drag below, which has no width, would count as large enough.
  ASSERT_TRUE(model.SetSize(700, 700));
  owner.messages.clear();
  model.SetOperMode(1);
  model.OpenWnd();
  Drag(3, 10, 3, 300);  // a line, no width
  ASSERT_EQ(owner.messages.size(), 1u);
  EXPECT_EQ(owner.messages[0].msg, WM_LAYOUT_DRAW_TOO_SMALL);
}

// ------------------------------------------------------------- cycle plans

TEST_F(LayoutEdit, LocalPlanNumbersClicksInOrder) {
  Build(2, 2);
  model.SetOperMode(2);
  ASSERT_TRUE(model.SetCycleDisplay(true));
  EXPECT_TRUE(model.IsCycleEditing());
  Click(600, 600);  // 3
  Click(600, 100);  // 1
  Click(100, 600);  // 2
  // Each entry is number, window, sub. The numbers follow the order of the clicks and not the
  // window ids; sub is -1 for an entry that names a window alone.
  EXPECT_EQ(model.GetActivePlanList(),
            (CLayoutData::PlanList{{0, 3, -1}, {1, 1, -1}, {2, 2, -1}}));
  EXPECT_TRUE(owner.messages.empty());
  Click(600, 100);
  EXPECT_EQ(model.GetActivePlanList(), (CLayoutData::PlanList{{0, 3, -1}, {1, 2, -1}}));
  // The high half of wParam holds the window, 1, and the low half holds the sub value -1 as 16
  // bits, 0xFFFF. lParam is the number the entry had before the list was renumbered.
  EXPECT_EQ(owner.messages,
            std::vector<OwnerMessage>{Posted(WM_LAYOUT_PLAN_REMOVED, (1u << 16) + 0xFFFF, 1)});
  EXPECT_TRUE(model.GetSelection().empty());

  model.SetWndState(0, 0x2, -1);
  Click(100, 100);
  EXPECT_EQ(model.GetActivePlanList().size(), 2u);
  ASSERT_TRUE(model.SetCycleDisplay(false));
  EXPECT_TRUE(model.GetActivePlanList().empty());
}

TEST_F(LayoutEdit, JoinedPlanAsksTheWindowForNumbers) {
  model.PreSplit();
  Build(2, 2);
  ASSERT_TRUE(model.SplitWnd(3, 2, 2));
  owner.joined = true;
  // The first number the owner will answer with; the second accepted click is expected to get 6.
  owner.planReply = 5;
  model.SetOperMode(2);
  model.SetCycleDisplay(true);
  Click(100, 100);
  Click(700, 700);  // sub-cell 4003
  EXPECT_EQ(model.GetActivePlanList(), (CLayoutData::PlanList{{5, 0, -1}, {6, 4003, -1}}));
  EXPECT_EQ(owner.messages, (std::vector<OwnerMessage>{Sent(WM_LAYOUT_PLAN_ADD, 0xFFFF, -1),
                                                       Sent(WM_LAYOUT_PLAN_ADD, MakePlanWParam(4003, -1), -1)}));
  owner.messages.clear();
  // A negative answer refuses the window: the request is still sent, but no entry is added.
  owner.planReply = -1;
  Click(600, 100);
  EXPECT_EQ(model.GetActivePlanList().size(), 2u);
  owner.messages.clear();
  Click(100, 100);
  // Taking out number 5 moves only higher numbers down, so 6 becomes 5. A local list would have
  // restarted at 0.
  EXPECT_EQ(model.GetActivePlanList(), (CLayoutData::PlanList{{5, 4003, -1}}));
  EXPECT_EQ(owner.messages, std::vector<OwnerMessage>{Posted(WM_LAYOUT_PLAN_REMOVED, 0xFFFF, 5)});
}

TEST_F(LayoutEdit, PlanEntriesFromTheWindow) {
  // Local numbering ignores the given number.
  EXPECT_EQ(model.AddPlanEntry({9, 2, -1}), 0);
  EXPECT_EQ(model.AddPlanEntry({9, -1, 17}), 1);  // a cruise cell
  EXPECT_EQ(model.AddPlanEntry({9, 1, -1}), 2);
  EXPECT_EQ(model.GetPlanNumber(-1, 17), 1);
  model.RemovePlanEntry(-1, 17);
  EXPECT_EQ(model.GetActivePlanList(), (CLayoutData::PlanList{{0, 2, -1}, {1, 1, -1}}));
  // No such entry exists, yet a message is posted with -1 as the removed number, so the receiver
  // must expect that value.
  model.RemovePlanEntry(4, 4);
  EXPECT_EQ(owner.messages, (std::vector<OwnerMessage>{Posted(WM_LAYOUT_PLAN_REMOVED, 0xFFFF0000u + 17, 1),
                                                       Posted(WM_LAYOUT_PLAN_REMOVED, (4u << 16) + 4, -1)}));
  EXPECT_EQ(model.GetPlanNumber(4, 4), -1);

  // Joined numbering keeps the numbers it is given and shifts on request.
  owner.joined = true;
  EXPECT_EQ(model.AddPlanEntry({3, 0, -1}), 3);
  EXPECT_EQ(model.AddPlanEntry({7, 1, -1}), 7);
  EXPECT_EQ(model.AddPlanEntry({5, 2, -1}), 5);
  // Only numbers above 4 move: 7 becomes 6 and 5 becomes 4, while 3 stays. The entries keep the
  // order in which they were added and are not sorted by number.
  model.ShiftPlanNumbers(4);
  EXPECT_EQ(model.GetActivePlanList(), (CLayoutData::PlanList{{3, 0, -1}, {6, 1, -1}, {4, 2, -1}}));
  model.RemovePlanEntry(0, -1);
  EXPECT_EQ(model.GetActivePlanList(), (CLayoutData::PlanList{{5, 1, -1}, {3, 2, -1}}));
}

// ---------------------------------------------------------------- swaps

TEST_F(LayoutEdit, SwapExchangesContentButNotNames) {
  model.PreSplit();
  Build(2, 2);
  model.SplitWnd(3, 2, 2);
  model.BindWndID(0, 1);
  model.BindAreaID(0, 2);
  model.SetWndState(0, 0x200, 3);
  model.SetWndText(0, "one", "two");
  model.SetWndAlarmKeywords(0, "fire");
  model.SetWndName(0, "left");
  model.SetWndName(4001, "right");
  // Swaps a whole window with a sub-cell, so both kinds of id must resolve to a record that can be
  // exchanged.
  ASSERT_TRUE(model.SwapWnd(0, 4001));
  const LayoutWndInfo* a = model.FindWndOrSub(0);
  const LayoutWndInfo* b = model.FindWndOrSub(4001);
  EXPECT_EQ(b->bindId, 1);
  EXPECT_EQ(b->areaId, 2);
  EXPECT_EQ(b->state, 0x200);
  EXPECT_EQ(b->alarm, 3);
  EXPECT_EQ(b->firstText, L"one");
  EXPECT_EQ(b->secondText, L"two");
  EXPECT_EQ(b->alarmKeywords, L"fire");
  EXPECT_EQ(b->name, L"right");
  EXPECT_EQ(a->bindId, -1);
  EXPECT_EQ(a->state, 1);
  EXPECT_TRUE(a->firstText.empty());
  EXPECT_EQ(a->name, L"left");
  // A two by two split of window 3 has only the sub-cells 4000 to 4003, and the grid has only
  // windows 0 to 3, so one side is missing in both calls and the swap must fail.
  EXPECT_FALSE(model.SwapWnd(0, 4007));
  EXPECT_FALSE(model.SwapWnd(8, 0));
}

// A cruise window's cells as the swap reaches them.
class CruiseCells : public CruiseCellAccess {
 public:
  struct Cell {
    int bind = -1, state = 1, alarm = -1;
    std::wstring text;
  };
  // Reads use at(), which throws for a cell the test did not set up, while writes use operator[]
  // and would create it. A swap that reads the wrong cell therefore fails at once.
  int GetBindId(int cell) const override { return cells.at(cell).bind; }
  void SetBindId(int cell, int bindId) override { cells[cell].bind = bindId; }
  int GetState(int cell) const override { return cells.at(cell).state; }
  int GetAlarm(int cell) const override { return cells.at(cell).alarm; }
  void SetState(int cell, int state, int alarm) override {
    cells[cell].state = state;
    cells[cell].alarm = alarm;
    ++stateChanges;
  }
  std::wstring GetFirstText(int cell) const override { return cells.at(cell).text; }
  void SetFirstText(int cell, const std::wstring& text) override { cells[cell].text = text; }

  std::map<int, Cell> cells;
  // Counts the SetState calls, so the test can check that state and alarm are handed over together
  // in a single change.
  int stateChanges = 0;
};

TEST_F(LayoutEdit, SwapWithACruiseCell) {
  Build(1, 2);
  model.BindWndID(1, 8);
  model.SetWndState(1, 0x400, 2);
  model.SetWndText(1, "cam", "sub");
  CruiseCells cruise;
  cruise.cells[12] = {30, 0x200, 5, L"float"};
  ASSERT_TRUE(model.SwapWithCruise(1, &cruise, 12));
  const LayoutWndInfo* w = model.FindWnd(1);
  EXPECT_EQ(w->bindId, 30);
  EXPECT_EQ(w->state, 0x200);
  EXPECT_EQ(w->alarm, 5);
  EXPECT_EQ(w->firstText, L"float");
  // This interface carries only a first text, so the window's second text has nothing to be
  // exchanged with and stays.
  EXPECT_EQ(w->secondText, L"sub");
  EXPECT_EQ(cruise.cells[12].bind, 8);
  EXPECT_EQ(cruise.cells[12].state, 0x400);
  EXPECT_EQ(cruise.cells[12].alarm, 2);
  EXPECT_EQ(cruise.cells[12].text, L"cam");
  EXPECT_EQ(cruise.stateChanges, 1);
  EXPECT_FALSE(model.SwapWithCruise(5, &cruise, 12));
  EXPECT_FALSE(model.SwapWithCruise(1, nullptr, 12));
}

}  // namespace
