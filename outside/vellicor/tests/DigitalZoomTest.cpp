// The digital zoom's records from the client, in a window of 400 x 300,
// and the part of the picture the window shows after them.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "DigitalZoom.h"

namespace {

struct Step {
  int mode, x = 0, y = 0;
};

DIGITAL_ZOOM_PARAM Record(const Step& step, int width = 400, int height = 300) {
  DIGITAL_ZOOM_PARAM r;
  r.windowKey = 200;
  r.mode = step.mode;
  if (step.mode >= 2) {
    r.x = step.x;
    r.y = step.y;
    r.width = width;
    r.height = height;
  }
  return r;
}

TEST(DigitalZoom, RecordsGiveThePartOfThePictureShown) {
  constexpr int kOn = 0, kOff = 1, kDown = 2, kMove = 3, kCloser = 4, kFarther = 5;
  const struct Case {
    const char* what;
    std::vector<Step> steps;
    ZOOM_REGION shown;
  } cases[] = {
      {"a drag from the top left", {{kOn}, {kDown, 100, 75}, {kMove, 200, 150}, {kMove, 300, 225}}, {.25, .25, .75, .75}},
      {"a drag from the bottom right", {{kOn}, {kDown, 300, 225}, {kMove, 100, 75}}, {.25, .25, .75, .75}},
      {"a click", {{kOn}, {kDown, 100, 75}, {kMove, 101, 76}}, {0, 0, 1, 1}},
      {"a drag as thin as a line", {{kOn}, {kDown, 100, 75}, {kMove, 300, 77}}, {0, 0, 1, 1}},
      {"off after a drag", {{kOn}, {kDown, 100, 75}, {kMove, 300, 225}, {kOff}}, {0, 0, 1, 1}},
      {"on again after a drag", {{kOn}, {kDown, 100, 75}, {kMove, 300, 225}, {kOn}}, {0, 0, 1, 1}},
      {"a drag inside the part shown",
       {{kOn}, {kDown, 0, 0}, {kMove, 200, 150}, {kDown, 200, 150}, {kMove, 400, 300}},
       {.25, .25, .5, .5}},
      {"a click inside the part shown keeps it",
       {{kOn}, {kDown, 0, 0}, {kMove, 200, 150}, {kDown, 50, 50}, {kMove, 50, 50}},
       {0, 0, .5, .5}},
      {"a move without a press", {{kOn}, {kMove, 300, 225}}, {0, 0, 1, 1}},
      {"a drag out of the window", {{kOn}, {kDown, 200, 150}, {kMove, 900, -40}}, {.5, 0, 1, .5}},
      {"the wheel closer at the middle", {{kOn}, {kCloser, 200, 150}}, {.1, .1, .9, .9}},
      {"the wheel closer at the left edge", {{kOn}, {kCloser, 0, 150}}, {0, .1, .8, .9}},
      {"the wheel closer and farther", {{kOn}, {kCloser, 0, 0}, {kCloser, 400, 300}, {kFarther, 100, 100}, {kFarther, 300, 200}}, {0, 0, 1, 1}},
      {"the wheel farther from the whole picture", {{kOn}, {kFarther, 100, 100}}, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    CDigitalZoom zoom;
    for (const Step& step : c.steps) zoom.Apply(Record(step));
    const ZOOM_REGION& r = zoom.Region();
    EXPECT_NEAR(r.left, c.shown.left, 1e-9) << c.what;
    EXPECT_NEAR(r.top, c.shown.top, 1e-9) << c.what;
    EXPECT_NEAR(r.right, c.shown.right, 1e-9) << c.what;
    EXPECT_NEAR(r.bottom, c.shown.bottom, 1e-9) << c.what;
  }
}

// The wheel comes no closer than a sixteenth of the picture, and a record
// without the window's size changes nothing.
TEST(DigitalZoom, TheWheelStopsAtTheClosestAndSizelessRecordsAreIgnored) {
  CDigitalZoom zoom;
  for (int i = 0; i < 40; ++i) zoom.Apply(Record({4, 200, 150}));
  EXPECT_NEAR(zoom.Region().right - zoom.Region().left, CDigitalZoom::kLeastShare, 1e-9);
  EXPECT_NEAR(zoom.Region().left + zoom.Region().right, 1, 1e-9);  // around the middle

  CDigitalZoom other;
  other.Apply(Record({2, 100, 75}, 0, 0));
  other.Apply(Record({3, 300, 225}, 0, 0));
  EXPECT_TRUE(other.Region().Whole());
}

// Records a hostile or confused sender could give: a press in a larger
// window than the drag stays inside the drag's window, and drags deep into
// a huge window that would leave too small a part keep the part shown, which
// the wheel can then step out of again.
TEST(DigitalZoom, PartsStayInsideThePictureAndCanBeSteppedOutOf) {
  CDigitalZoom pressedElsewhere;
  pressedElsewhere.Apply(Record({2, 1900, 1000}, 1920, 1080));
  pressedElsewhere.Apply(Record({3, 200, 150}));
  const ZOOM_REGION& r = pressedElsewhere.Region();
  EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= 1 && r.bottom <= 1)
      << r.left << " " << r.top << " " << r.right << " " << r.bottom;
  EXPECT_NEAR(r.left, .5, 1e-9);
  EXPECT_NEAR(r.right, 1, 1e-9);

  CDigitalZoom deep;
  for (int i = 0; i < 20; ++i) {
    deep.Apply(Record({2, 0, 0}, 1 << 30, 1 << 30));
    deep.Apply(Record({3, 8, 8}, 1 << 30, 1 << 30));
  }
  EXPECT_GT(deep.Region().right - deep.Region().left, 0);
  for (int i = 0; i < 200 && !deep.Region().Whole(); ++i) deep.Apply(Record({5, 200, 150}));
  EXPECT_TRUE(deep.Region().Whole()) << deep.Region().right - deep.Region().left;
}

}  // namespace
