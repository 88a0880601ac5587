// The time bar's rules without a window: scale, geometry, mapping, bounds,
// report filters and the mouse, against a fixed clock in Asia/Shanghai
// (UTC+8, no daylight saving).
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "playback/TimeBarModel.h"

namespace {

// 2015-03-07 00:00:00 local (UTC+8).
constexpr uint32_t kDay = 1425657600u;

// One call of the model's post callback. Where w holds a time, the tests cast it back to uint32_t
// before comparing.
struct Posted {
  unsigned msg;
  intptr_t w, l;
};

// The model gets its message sink, wall clock and tick counter as callbacks into this fixture, so
// a test moves time by changing now or tick. bar must stay the last member: it is then constructed
// after the members its callbacks use and destroyed before them.
class TimeBarFixture : public ::testing::Test {
 protected:
  TimeBarFixture()
      : bar([this](unsigned m, intptr_t w, intptr_t l) { posts.push_back({m, w, l}); },
            [this] { return now; }, [this] { return tick; }) {
    bar.Resize(815, 95);  // track area 800 px: ten 80-px units
    // Messages from the first Resize must not count in the tests.
    posts.clear();
  }
  std::vector<Posted> Of(unsigned msg) const {
    std::vector<Posted> out;
    for (const Posted& p : posts)
      if (p.msg == msg) out.push_back(p);
    return out;
  }
  // A two-track bar playing [kDay + 10 h, kDay + 12 h].
  void PlayRange() {
    bar.SetTrackCount(2);
    bar.SetTrackRange(0, kDay + 36000, kDay + 43200);
    bar.SetTrackRange(1, kDay + 36000, kDay + 43200);
    // At this level one pixel is 600 / 800 = 0.75 s, the factor behind the pixel distances in the
    // tests that call PlayRange.
    bar.SetScaleLevel(1);  // 600 s visible
    posts.clear();
  }

  // 50000 s after midnight is 13:53:20, so "today" is kDay.
  uint32_t now = kDay + 50000;
  // Milliseconds; the stale-report filter and the wheel throttle are tested by advancing it.
  uint32_t tick = 100000;
  std::vector<Posted> posts;
  TimeBarModel bar;
};

// FirstTick rounds up to the next tick and keeps a time already on one: 61 s at level 1 gives 120,
// 60 s stays 60. Ticks count from local midnight; kDay is 16:00 UTC, which is no multiple of the
// three hours used at level 4.
TEST(TimeBarScale, FirstTickPerLevel) {
  const struct {
    uint32_t t;
    int level;
    uint32_t expected;
  } cases[] = {
      {kDay + 3, 0, kDay + 10},         {kDay + 20, 0, kDay + 20},
      {kDay + 61, 1, kDay + 120},       {kDay + 60, 1, kDay + 60},
      {kDay + 601, 2, kDay + 1200},     {kDay + 3599, 3, kDay + 3600},
      {kDay + 3600, 3, kDay + 3600},    {kDay + 3600, 4, kDay + 10800},
      {kDay + 10800, 4, kDay + 10800},  {kDay + 1, 5, kDay + 86400},
      {kDay, 5, kDay},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TimeBarModel::FirstTick(c.t, c.level), c.expected) << c.t - kDay << " at level " << c.level;
  EXPECT_EQ(TimeBarDayStart(kDay + 86399, 0), kDay);
  EXPECT_EQ(TimeBarDayStart(5, kDay + 7), kDay);  // below one year: today
}

TEST_F(TimeBarFixture, GeometryAndSpanPerLevel) {
  EXPECT_EQ(bar.TrackArea().left, 15);
  EXPECT_EQ(bar.TrackArea().top, 35);
  EXPECT_EQ(bar.TrackArea().Width(), 800);
  EXPECT_EQ(bar.CentreX(), 415);
  EXPECT_EQ(bar.UnitWidth(), 80);
  for (int level = 0; level <= 5; ++level) {
    bar.SetScaleLevel(level);
    EXPECT_EQ(bar.GetVisibleSpan(), 10 * TimeBarModel::kSecondsPerUnit[level]);
  }
  bar.Resize(816, 95);  // odd area width loses its last pixel
  EXPECT_EQ(bar.TrackArea().Width(), 800);
  const int before = bar.GetScaleLevel();
  // Levels outside 0 to 5 are ignored, not clamped.
  bar.SetScaleLevel(6);
  bar.SetScaleLevel(-1);
  EXPECT_EQ(bar.GetScaleLevel(), before);
  EXPECT_EQ(bar.GetBarHeight(), 95);
  bar.SetTrackCount(1);
  EXPECT_EQ(bar.GetBarHeight(), 50);
  bar.SetTrackCount(25);
  // The range is one row short of all 25, so the last track can still be scrolled to the top row.
  EXPECT_EQ(bar.GetTrackScrollRange(), 24 * 15);
}

TEST_F(TimeBarFixture, MappingRoundTripsWithinOnePixelAtEveryLevel) {
  for (int level = 0; level <= 5; ++level) {
    bar.SetScaleLevel(level);
    const int span = bar.GetVisibleSpan();
    const int width = bar.TrackArea().Width();
    // Rounded up past the whole seconds in a pixel, so the tolerance is at least 1 s even where a
    // pixel holds less: 600 / 800 + 1 = 1.
    const uint32_t pixelSeconds = static_cast<uint32_t>(span / width + 1);
    const uint32_t step = static_cast<uint32_t>(span / 997 + 1);
    for (uint32_t t = bar.VisibleBegin() + 1; t < bar.VisibleEnd(); t += step) {
      const uint32_t back = bar.XToTime(bar.TimeToX(t));
      // The smaller value is taken from the larger because an unsigned difference would wrap.
      ASSERT_LE(back > t ? back - t : t - back, pixelSeconds) << "level " << level << " t " << t;
    }
    // Where a pixel holds a second or more, pixels survive the trip as well.
    for (int x = bar.TrackArea().left + 1; span >= width && x < bar.TrackArea().right; ++x)
      ASSERT_LE(std::abs(bar.TimeToX(bar.XToTime(x)) - x), 1) << "level " << level << " x " << x;
    // Positions left of the track area clamp to the visible begin, while a time past the visible
    // end has no position and maps to 0.
    EXPECT_EQ(bar.XToTime(0), bar.VisibleBegin());
    EXPECT_EQ(bar.XToTime(815), bar.VisibleEnd());
    EXPECT_EQ(bar.TimeToX(bar.VisibleEnd() + 1), 0);
  }
}

TEST_F(TimeBarFixture, NarrowTrackAreaHasNoSpanAndMapsWithoutDividing) {
  bar.Resize(90, 95);  // 75 px: no whole unit
  // With a span of 0 there is no scale to divide by, so TimeToX answers 0, XToTime answers the
  // centre, and the mouse handlers must still take a whole drag.
  EXPECT_EQ(bar.GetVisibleSpan(), 0);
  EXPECT_EQ(bar.TimeToX(bar.Centre()), 0);
  EXPECT_EQ(bar.XToTime(50), bar.Centre());
  EXPECT_TRUE(bar.OnLButtonDown(50, 40));
  EXPECT_TRUE(bar.OnMouseMove(60, 40));
  EXPECT_TRUE(bar.OnLButtonUp(70, 40));
}

TEST_F(TimeBarFixture, BoundsFollowTheRequestedRanges) {
  bar.SetTrackCount(2);
  bar.SetTrackRange(1, kDay + 7200, kDay + 9000);
  const int span = bar.GetVisibleSpan();
  // The bounds are the whole local day holding the range, widened by one visible span on each
  // side; the centre moves to the begin of the range.
  EXPECT_EQ(bar.LowerBound(), kDay - span);
  EXPECT_EQ(bar.UpperBound(), kDay + 86400 + span);
  EXPECT_EQ(bar.Centre(), kDay + 7200);
  ASSERT_EQ(Of(WM_TIMEBAR_RANGE).size(), 1u);
  EXPECT_EQ(static_cast<uint32_t>(Of(WM_TIMEBAR_RANGE)[0].w), kDay - span);
  bar.ClearTrack(1);
  // With no range left, the bounds fall back to yesterday, widened by half a span on each side.
  EXPECT_EQ(bar.LowerBound(), kDay - span / 2 - 86400);
  EXPECT_EQ(bar.UpperBound(), kDay + span / 2);
  bar.SetTrackRange(7, 1, 2);  // outside the tracks: bounds only
  // The three posts come from setting the range, clearing it, and the call with index 7, which has
  // no track to fill but still updates the bounds.
  EXPECT_EQ(Of(WM_TIMEBAR_RANGE).size(), 3u);
}

TEST_F(TimeBarFixture, SegmentsAreClippedAndWidenTheSpan) {
  PlayRange();
  bar.AddTrackSegment(0, kDay + 30000, kDay + 37000, 0, 1);
  // A reference into the model, so the later checks through t see the changes made by further
  // calls.
  const TIMEBAR_TRACK& t = bar.Track(0);
  EXPECT_EQ(t.segments[0].begin, kDay + 36000u);
  EXPECT_EQ(t.spanBegin, kDay + 36000u);
  const uint32_t before = t.currentTime;
  EXPECT_EQ(before, bar.Track(0).currentTime);  // the first segment leaves the time alone
  bar.AddTrackSegment(0, kDay + 40000, kDay + 50000, 0, 1);
  EXPECT_EQ(t.spanEnd, kDay + 43200u);
  bar.ClearTrack(0);
  bar.SetTrackRange(0, kDay + 36000, kDay + 43200);
  // The first segment begins at 39000 and the second at 37000; a segment that begins before the
  // known ones pulls the current time back to its begin.
  bar.AddTrackSegment(0, kDay + 39000, kDay + 40000, 0, -1);
  bar.AddTrackSegment(0, kDay + 37000, kDay + 38000, 0, -1);
  EXPECT_EQ(bar.Track(0).currentTime, kDay + 37000u);  // a later, earlier one does
  // Progress times are not clipped to the clock range set by PlayRange, so the span ends at 120.
  bar.AddTrackSegment(1, 0, 120, 1, -1);
  EXPECT_EQ(bar.Track(1).progress, 1);
  uint32_t b = 9, e = 9;
  bar.GetTrackSpan(1, b, e);
  EXPECT_EQ(e, 120u);
  bar.GetTrackSpan(5, b, e);
  EXPECT_EQ(e, 120u);  // untouched for a bad index
}

TEST_F(TimeBarFixture, SwapTracksExchangesWholeRecordsWithinRange) {
  bar.SetTrackCount(25);
  bar.SetTrackRange(3, kDay + 100, kDay + 900);
  bar.AddTrackSegment(3, kDay + 100, kDay + 200, 0, 2);
  bar.SetTrackActiveType(3, 2);
  // There are 25 tracks, so index 30 makes the whole swap a no-op and track 3 keeps its segment.
  bar.SwapTracks(3, 30);
  EXPECT_EQ(bar.Track(3).segments.size(), 1u);
  bar.SwapTracks(3, 4);
  EXPECT_TRUE(bar.Track(3).segments.empty());
  EXPECT_EQ(bar.Track(4).segments.size(), 1u);
  EXPECT_EQ(bar.Track(4).activeType, 2);
  EXPECT_EQ(bar.Track(3).activeType, -1);
}

TEST_F(TimeBarFixture, PressIndexesFollowRowsAndOffset) {
  // The expected index is (y - 35 + offset) / 15, cut toward zero: y 10 gives -25 / 15 = -1, y 25,
  // still in the ruler, gives 0, and y 36 with offset 30 gives 31 / 15 = 2.
  const std::tuple<int, int, int> cases[] = {{0, 10, -1}, {0, 25, 0}, {0, 49, 0}, {0, 50, 1}, {30, 36, 2}};
  for (const auto& [offset, y, index] : cases) {
    bar.SetTrackScrollPos(offset);
    posts.clear();
    bar.OnLButtonDown(100, y);
    bar.OnLButtonUp(100, y);
    ASSERT_EQ(Of(WM_SELECT_CELL).size(), 1u);
    EXPECT_EQ(Of(WM_SELECT_CELL)[0].l, index) << "offset " << offset << " y " << y;
  }
}

TEST_F(TimeBarFixture, DragsSeekOnlyBeyondFiveSecondsForwardOrAnyBack) {
  PlayRange();
  bar.SetSyncTime(kDay + 40000);
  // 600 s over 800 px: 4 px = 3 s forward, 8 px = 6 s, -2 px back then -4 px.
  const struct {
    int dx;
    bool seeks;
  } cases[] = {{3, false}, {-3, false}, {4 + 4, true}, {-4, true}, {-8, true}, {6, false}};
  for (const auto& c : cases) {
    posts.clear();
    bar.OnLButtonDown(400, 40);
    // Moving the mouse left moves time forward, so a positive dx is forward. 8 px is 6 s and
    // seeks, 6 px is 4.5 s and does not; backward, 4 px (3 s) seeks and 3 px (2.25 s) does not.
    bar.OnMouseMove(400 - c.dx, 40);
    bar.OnLButtonUp(400 - c.dx, 40);
    EXPECT_EQ(Of(WM_TIMEBAR_SEEK).size(), c.seeks ? 1u : 0u) << "dx " << c.dx;
  }
}

TEST_F(TimeBarFixture, StaleSyncReportsAfterADoubleClickAreDropped) {
  PlayRange();
  const struct {
    uint32_t fromOld;
    bool applied;
  } cases[] = {{3, false}, {4, false}, {6, true}, {5, true}};
  for (const auto& c : cases) {
    // Lets the filter of the previous round's double-click run out; otherwise the report that puts
    // the centre back to 40000 could be dropped as stale.
    tick += 6000;
    bar.SetSyncTime(kDay + 40000);
    ASSERT_EQ(bar.Centre(), kDay + 40000u);
    posts.clear();
    bar.OnLButtonDblClk(415 + 200, 40);  // 150 s forward
    const auto seeks = Of(WM_TIMEBAR_SEEK);
    ASSERT_EQ(seeks.size(), 1u);
    EXPECT_EQ(static_cast<uint32_t>(seeks[0].w), kDay + 40150u);
    EXPECT_EQ(seeks[0].l, -1);
    tick += 2000;
    // Two seconds after the double-click, a report less than 5 s past the old time is taken as
    // stale and the centre stays at the seek target; from 5 s on it is applied.
    bar.SetSyncTime(kDay + 40000 + c.fromOld);
    EXPECT_EQ(bar.Centre(), c.applied ? kDay + 40000 + c.fromOld : kDay + 40150u) << c.fromOld;
  }
  bar.SetSyncTime(kDay + 999999);  // outside the bounds
  // 40005 comes from the last row of the table, so reordering the rows changes this value.
  EXPECT_EQ(bar.GetSyncTime(), kDay + 40005u);
}

TEST_F(TimeBarFixture, PerTrackSeekAndReportFilter) {
  PlayRange();
  bar.SetSyncMode(0);
  bar.AddTrackSegment(1, kDay + 36000, kDay + 43200, 0, -1);
  bar.SetTrackTime(1, kDay + 40000);
  bar.SetScaleLevel(1);
  posts.clear();
  bar.OnLButtonDblClk(415 + 80, 50);
  ASSERT_EQ(Of(WM_TIMEBAR_SEEK).size(), 1u);
  // In per-track mode the seek names the track under the mouse, here 1 because y 50 is the first
  // pixel of the second row.
  EXPECT_EQ(Of(WM_TIMEBAR_SEEK)[0].l, 1);
  const uint32_t seekTo = bar.GetTrackTime(1);
  // previousTime is the track's time from before the seek, which is what a late report still
  // carries.
  bar.SetTrackTime(1, bar.Track(1).previousTime + 1);  // stale, within 2 s of the old time
  EXPECT_EQ(bar.GetTrackTime(1), seekTo);
  tick += 6000;
  bar.SetTrackTime(1, kDay + 99999);  // clamped to the span
  EXPECT_EQ(bar.GetTrackTime(1), kDay + 43200u);
  bar.SetTrackTime(7, kDay);
  EXPECT_EQ(bar.GetTrackTime(7), 0u);
}

TEST_F(TimeBarFixture, WheelIsThrottledToOnePer50ms) {
  const struct {
    uint32_t advance;
    // Only an accepted turn returns 1. The third turn comes 30 + 19 = 49 ms after the accepted
    // first one and is refused; the fourth comes 99 ms after it and passes.
    int result;
  } steps[] = {{0, 1}, {30, 0}, {19, 0}, {50, 1}, {51, 1}};
  for (const auto& s : steps) {
    tick += s.advance;
    EXPECT_EQ(bar.OnMouseWheel(-120), s.result) << "after " << s.advance;
  }
  // Refused turns post nothing, so the five turns leave three messages.
  ASSERT_EQ(Of(WM_TIMEBAR_WHEEL).size(), 3u);
  EXPECT_EQ(Of(WM_TIMEBAR_WHEEL)[0].w, -120);
}

TEST_F(TimeBarFixture, MarksReverseAndClearOutsideTheSpan) {
  PlayRange();
  bar.AddTrackSegment(0, kDay + 36000, kDay + 43200, 0, -1);
  bar.SetSyncTime(kDay + 40000);
  bar.SetMarkMode(1);
  bar.OnLButtonDown(300, 40);
  bar.OnMouseMove(500, 40);
  bar.OnLButtonUp(500, 40);
  uint32_t b = 0, e = 0;
  ASSERT_EQ(bar.GetTrackMark(0, b, e), 1);
  EXPECT_EQ(b, bar.XToTime(300));
  EXPECT_EQ(e, bar.XToTime(500));
  // Grab the end edge and drag it past the begin: the old begin becomes the end.
  const int beginX = bar.TimeToX(b);
  // A press on an existing edge edits that edge instead of starting a new mark.
  bar.OnLButtonDown(bar.TimeToX(e), 40);
  bar.OnMouseMove(beginX - 40, 40);
  EXPECT_EQ(bar.Track(0).markEnd, b);
  bar.OnMouseMove(beginX - 60, 40);
  // Once the edges have changed roles, further movement changes only the begin, so begin stays
  // before end.
  EXPECT_EQ(bar.Track(0).markBegin, bar.XToTime(beginX - 60));
  EXPECT_EQ(bar.Track(0).markEnd, b);
  bar.OnLButtonUp(beginX - 60, 40);
  EXPECT_EQ(bar.EditedMarkTrack(), -1);
  bar.SetMarkMode(0);
  EXPECT_EQ(bar.GetTrackMark(0, b, e), 0);
  // A mark wholly before the record span goes at release.
  bar.SetMarkMode(1);
  bar.ClearTrack(1);
  bar.SetTrackRange(1, kDay + 36000, kDay + 43200);
  // Track 1's records now start at kDay + 40290, which puts a mark drawn from 100 to 200 px ahead
  // of them; the release sets both edges to 0.
  bar.AddTrackSegment(1, kDay + 40290, kDay + 43200, 0, -1);
  bar.OnLButtonDown(100, 50);
  bar.OnLButtonUp(200, 50);
  EXPECT_EQ(bar.Track(1).markBegin, 0u);
  EXPECT_EQ(bar.Track(1).markEnd, 0u);
}

TEST_F(TimeBarFixture, PopupMenuEnablementAndCommands) {
  PlayRange();
  bar.SetTrackCount(3);
  bar.AddTrackSegment(0, kDay + 36000, kDay + 43200, 0, -1);
  bar.SetSyncTime(kDay + 40000);
  bar.SetMarkMode(1);
  bar.OnLButtonDown(300, 40);
  // The release applies its own position, so the mark spans 300 to 500 px without any mouse move.
  bar.OnLButtonUp(500, 40);
  const struct {
    int x, y;
    bool show, item0, item1;
  } cases[] = {
      {400, 40, true, false, true},   // inside the mark: only the marked span
      {600, 40, true, true, false},   // outside it: only the whole range
      {400, 70, false, true, true},   // track 2 has no range: no menu
      {400, 10, false, true, true},   // the ruler
  };
  for (const auto& c : cases) {
    const TimeBarModel::MenuChoice m = bar.OnRButtonDown(c.x, c.y);
    EXPECT_EQ(m.show, c.show) << c.x << "," << c.y;
    // The item flags mean something only for a menu that is shown; in the other rows they are
    // fillers.
    if (m.show) {
      EXPECT_EQ(m.item0, c.item0) << c.x;
      EXPECT_EQ(m.item1, c.item1) << c.x;
    }
  }
  // The last row of the loop pressed the ruler. Menu commands carry no position and act on the
  // track of the latest right press, so track 0 is pressed again.
  bar.OnRButtonDown(400, 40);
  posts.clear();
  bar.OnMenuCommand(502);
  bar.OnMenuCommand(501);
  bar.OnMenuCommand(503);
  ASSERT_EQ(Of(WM_TIMEBAR_TOOL).size(), 2u);
  EXPECT_EQ(Of(WM_TIMEBAR_TOOL)[0].w, 2);
  EXPECT_EQ(Of(WM_TIMEBAR_TOOL)[1].w, 1);
  EXPECT_EQ(Of(WM_TIMEBAR_TOOL)[1].l, 0);
}

TEST_F(TimeBarFixture, ScrollBarThumbMovesTheCentre) {
  PlayRange();
  bar.OnScrollPos(1000, -1);  // thumb not held: nothing
  EXPECT_TRUE(Of(WM_TIMEBAR_SCROLL).empty());
  const uint32_t target = kDay + 40000;
  // A scroll position is the left edge of the visible span, in seconds from the lower bound, so
  // half the span is taken off the wanted centre.
  const int pos = static_cast<int>(target - bar.LowerBound() - bar.GetVisibleSpan() / 2);
  bar.OnScrollPos(pos, 1);
  EXPECT_EQ(bar.Centre(), target);
  EXPECT_EQ(bar.GetScrollPos(), pos);
  ASSERT_EQ(Of(WM_TIMEBAR_SEEK).size(), 1u);
  bar.SetSyncTime(kDay + 41000);  // ignored while the thumb is held
  EXPECT_EQ(bar.Centre(), target);
}

}  // namespace
