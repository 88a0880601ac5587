// The control bar's layout and click codes.
#include <gtest/gtest.h>

#include <string>

#include "playback/PlayBackCtrlModel.h"

namespace {

// Returns null for a control the layout lacks. The pointer leads into the vector, so the vector
// must outlive it.
const PlayBackCtrlModel::Placement* Find(const std::vector<PlayBackCtrlModel::Placement>& all,
                                         const std::string& name) {
  for (const auto& p : all)
    if (p.control == name) return &p;
  return nullptr;
}

TEST(PlayBackCtrlModel, SlotsFollowTheFlagsAndYieldToTheStopButtons) {
  PlayBackCtrlModel bar;
  const int twelve[12] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0};
  bar.SetButtonStates(twelve, 12);  // only the first ten are taken
  const struct {
    const char* control;
    bool wide, narrow;
    int left;  // in the wide bar
  } cases[] = {
      {"PBCtrlBarSnap", true, true, 5},         {"PBCtrlBarRecord", true, true, 30},
      {"PBCtrlBarDigZoom", true, true, 55},     {"PBCtrlBarMultiPlay", true, true, 80},
      {"PBCtrlBarSeekPre", true, true, 105},    {"PBCtrlBarVideoParam", true, false, 130},
      {"PBCtrlBarPause", true, false, 153},     {"PBCtrlBarTimeCorrention", true, false, 178},
      {"PBCtrlBarGridTrack", true, false, 203}, {"PBCtrlBarAddImpact", true, false, 228},
  };
  // Both layouts come from one set of flags, so the differences between them are due to room
  // alone.
  const auto wide = bar.Layout(0, 400);
  const auto narrow = bar.Layout(0, 140);  // the sixth slot would end at 150
  for (const auto& c : cases) {
    const auto* w = Find(wide, c.control);
    const auto* n = Find(narrow, c.control);
    ASSERT_TRUE(w && n) << c.control;
    EXPECT_EQ(w->visible, c.wide) << c.control;
    EXPECT_EQ(n->visible, c.narrow) << c.control;
    EXPECT_EQ(w->left, c.left) << c.control;
    EXPECT_EQ(w->right, c.left + 20) << c.control;
  }
}

TEST(PlayBackCtrlModel, AStoppedStreamLeavesSnapAndRecord) {
  PlayBackCtrlModel bar;
  const int flags[10] = {1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  bar.SetButtonStates(flags, 10);
  int shown = 0;
  // Hidden controls stay in the result with visible false, so the size of the list would prove
  // nothing.
  for (const auto& p : bar.Layout(0, 400)) shown += p.visible ? 1 : 0;
  EXPECT_EQ(shown, 2);
}

// The table is one sequence on one bar: the second pause click gives 13 because the first flipped
// the toggle. An unknown control gives 0.
TEST(PlayBackCtrlModel, ClicksReportCodesAndFlipToggles) {
  PlayBackCtrlModel bar;
  const struct {
    const char* control;
    int code;
  } clicks[] = {{"PBCtrlBarPause", 12}, {"PBCtrlBarPause", 13}, {"PBCtrlBarRecord", 2},
                {"PBCtrlBarDigZoom", 4}, {"PBCtrlBarSnap", 1},  {"PBCtrlBarStopPlay", 8},
                {"PBCtrlBarStop", 11},   {"Unknown", 0}};
  for (const auto& c : clicks) EXPECT_EQ(bar.Click(c.control), c.code) << c.control;
  EXPECT_EQ(bar.RecordToggle(), 1);
  // State 10 with 0 resets the toggles. Record stood at 1 after its single click, so the next
  // click would otherwise give 3; the 2 shows the reset.
  bar.SetButtonState(10, 0);
  EXPECT_EQ(bar.ZoomToggle(), 0);
  EXPECT_EQ(bar.Click("PBCtrlBarRecord"), 2);
  EXPECT_EQ(bar.Click("PBCtrlBarRecord"), 3);
}

}  // namespace
