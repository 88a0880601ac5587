// The page's rules without windows: speeds and tolerances, the play
// button's look, time reports with the regrouping, and the four-way split.
#include <gtest/gtest.h>

#include <string>

#include "playback/PlayBackPageModel.h"

// Up to 1x the tolerance stays at 1; above that it equals the speed factor, so index 5 (4x) allows
// 4.
TEST(PlayBackPageModelTest, SpeedsHaveTheirButtonsTextsAndTolerances) {
  const struct {
    int index;
    const char* button;
    const char* text;
    int tolerance;
  } rows[] = {{0, "Speed1-8", "1/8x", 1}, {1, "Speed1-4", "1/4x", 1}, {2, "Speed1-2", "1/2x", 1}, {3, "Speed1", "1x", 1},
              {4, "Speed2", "2x", 2},     {5, "Speed4", "4x", 4},     {6, "Speed8", "8x", 8}};
  PlayBackPageModel model;
  for (const auto& r : rows) {
    EXPECT_STREQ(PlayBackPageModel::SpeedButton(r.index), r.button);
    EXPECT_STREQ(PlayBackPageModel::SpeedText(r.index), r.text);
    // The button name must lead back to the same index, so the two lookups cannot drift apart.
    EXPECT_EQ(PlayBackPageModel::SpeedOfButton(r.button), r.index);
    model.SetSpeedIndex(r.index);
    EXPECT_EQ(model.Tolerance(), r.tolerance) << r.index;
  }
  // A name that is no speed button gives -1. SetSpeedIndex would clamp that to 0, so a caller has
  // to check for it before setting the speed.
  EXPECT_EQ(PlayBackPageModel::SpeedOfButton("ButtonStop"), -1);
  // One past either end stays at the end (the hot keys at 8x and 1/8x).
  model.SetSpeedIndex(7);
  EXPECT_EQ(model.SpeedIndex(), 6);
  model.SetSpeedIndex(-1);
  EXPECT_EQ(model.SpeedIndex(), 0);
}

// The text names what a click would do, not the current state: state 2, the playing one, shows the
// stop text unchecked, while 3 and 4 show the play text checked. States 0 and 1 share one look
// without text.
TEST(PlayBackPageModelTest, PlayButtonLookFollowsTheState) {
  const struct {
    int state, skinState, checked;
    const char* text;
  } rows[] = {{0, 3, 1, ""}, {1, 3, 1, ""}, {2, 0, 0, "停止"}, {3, 0, 1, "播放"}, {4, 0, 1, "播放"}};
  for (const auto& r : rows) {
    const PLAY_BUTTON_LOOK look = PlayBackPageModel::ButtonLook(r.state);
    EXPECT_EQ(look.skinState, r.skinState) << r.state;
    EXPECT_EQ(look.checked, r.checked) << r.state;
    EXPECT_EQ(std::string(look.text), r.text) << r.state;
  }
}

TEST(PlayBackPageModelTest, TimeReportsThatChangeNothing) {
  PlayBackPageModel model;
  model.Cell(0).state = 4;
  model.Cell(0).currentTime = 500;
  model.Cell(1).state = 3;
  model.Cell(2).state = 2;
  model.Cell(3).state = 2;
  model.Cell(3).localFile = 1;
  // One reason per row: time 0 on a playing cell, an index past the last cell (24), a negative
  // index, state 4, state 3, a local file, and a cell left in its initial state.
  const struct {
    int cell;
    uint32_t time;
  } ignored[] = {{2, 0}, {25, 1000}, {-1, 1000}, {0, 1000}, {1, 1000}, {3, 1000}, {4, 1000}};
  for (const auto& r : ignored) EXPECT_FALSE(model.OnTimeReport(r.cell, r.time, 1).taken) << r.cell;
  // A refused report must leave the cell's stored time and state as they were, not merely return
  // taken as false.
  EXPECT_EQ(model.Cell(0).currentTime, 500u);
  EXPECT_EQ(model.Cell(0).state, 4);
  EXPECT_EQ(model.Cell(1).state, 3);
}

TEST(PlayBackPageModelTest, SynchronousReportsRegroupAgainstTheSlowestCell) {
  PlayBackPageModel model;
  model.SetSyncFlag(1);
  model.SetSpeedIndex(4);  // 2x: 2 s ahead is still in step
  // Cell 2 gets no time here; its report below supplies it. Cell 3 is still starting, so it stays
  // out of the first grouping.
  for (int i : {0, 1, 2}) model.Cell(i).state = 2;
  model.Cell(3).state = 1;
  model.Cell(0).currentTime = 1000;
  model.Cell(1).currentTime = 1002;
  model.Cell(3).pendingSeek = 1500;
  TIME_REPORT_DECISION d = model.OnTimeReport(2, 1003, 1);
  ASSERT_TRUE(d.taken && d.regroup);
  // The reported time is stored before the smallest is taken: 1000, 1002 and 1003 are compared.
  // The cells are 0, 2 and 3 ahead, and with a tolerance of 2 only cell 2 has to wait.
  EXPECT_EQ(d.smallest, 1000u);
  EXPECT_EQ(d.group.active, 1);
  EXPECT_EQ(d.group.wait[0], 0);
  EXPECT_EQ(d.group.wait[1], 0);
  EXPECT_EQ(d.group.wait[2], 1);
  // -1 marks a cell that takes no part in the group, as opposed to 0 for one that runs on and 1
  // for one that waits.
  EXPECT_EQ(d.group.wait[3], -1);
  EXPECT_EQ(d.group.wait[24], -1);
  // The first report of a starting cell makes it play and hands out its
  // pending seek once.
  d = model.OnTimeReport(3, 999, 1);
  EXPECT_TRUE(d.becamePlaying);
  EXPECT_EQ(model.Cell(3).state, 2);
  EXPECT_EQ(d.seekTo, 1500u);
  // Cell 3 counts from this very report on, so its 999 replaces 1000 as the smallest time.
  EXPECT_EQ(d.smallest, 999u);
  // The pending seek was cleared when it was handed out; 0 means there is nothing to seek to.
  EXPECT_EQ(model.OnTimeReport(3, 1001, 1).seekTo, 0u);
  // SynPlayWait 0 and the asynchronous mode send no regrouping.
  EXPECT_FALSE(model.OnTimeReport(2, 1004, 0).regroup);
  model.SetSyncFlag(0);
  EXPECT_FALSE(model.OnTimeReport(2, 1005, 1).regroup);
}

TEST(PlayBackPageModelTest, EqualSmallestTimesTakeTheLowerCell) {
  PlayBackPageModel model;
  model.SetSyncFlag(1);
  for (int i : {4, 7}) {
    model.Cell(i).state = 2;
    model.Cell(i).currentTime = 2000;
  }
  // Cell 9 reports 2005, 5 ahead of the tied pair and beyond the tolerance of a new model, so it
  // alone waits. Both tied cells are 0 ahead and run on.
  model.Cell(9).state = 2;
  const TIME_REPORT_DECISION d = model.OnTimeReport(9, 2005, 1);
  EXPECT_EQ(d.smallest, 2000u);
  EXPECT_EQ(d.group.wait[4], 0);
  EXPECT_EQ(d.group.wait[7], 0);
  EXPECT_EQ(d.group.wait[9], 1);
}

// Each quarter is the whole-number part of length / 4. For 1000 to 1010 that is 2, so the last
// span starts at 1006 and takes 4. A length of 3 gives quarters of 0: three empty spans, then the
// whole range in the last.
TEST(PlayBackPageModelTest, FourWaySplitGivesTheRemainderToTheLastQuarter) {
  const struct {
    int64_t begin, end;
    int64_t spans[4][2];
  } rows[] = {
      {1000, 1010, {{1000, 1002}, {1002, 1004}, {1004, 1006}, {1006, 1010}}},
      {1000, 1008, {{1000, 1002}, {1002, 1004}, {1004, 1006}, {1006, 1008}}},
      {1000, 1003, {{1000, 1000}, {1000, 1000}, {1000, 1000}, {1000, 1003}}},
  };
  for (const auto& r : rows) {
    // Neighbouring spans share their edge, so the four cover the range without a gap, and the last
    // one ends exactly at r.end.
    const auto spans = PlayBackPageModel::SplitSpan(r.begin, r.end);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(spans[i][0], r.spans[i][0]) << r.end << " " << i;
      EXPECT_EQ(spans[i][1], r.spans[i][1]) << r.end << " " << i;
    }
  }
}
