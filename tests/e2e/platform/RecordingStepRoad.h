// What the roads of recordings stepped on the playback page share: two
// recordings playing on the page, paused by the first press of an arrow
// key, then stepped a picture a press, each press judged by the clocks the
// two cells show.
#pragma once

#include <unistd.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "RoadFixture.h"

class RecordingStepRoad : public RoadFixture {
 protected:
  using Clocks = std::vector<std::optional<int64_t>>;
  static bool TwoClocks(const Clocks& c) { return c.size() == 2 && c[0] && c[1]; }

  // The page of two recordings opened, both played for two seconds (so that
  // steps back go back beyond the second drawn last), the focus on the page's
  // first cell, then a press of `key`, which pauses both and steps them: the
  // clocks once they stand still.
  Clocks PlayTwoAndPause(const std::string& key) {
    Clocks clocks;
    EXPECT_TRUE(WaitScreen([&](const ScreenCells& s) {
      clocks = s.ClockPerCell();
      return TwoClocks(clocks);
    })) << box_.WorkerLog();
    if (!TwoClocks(clocks)) return {};
    const Clocks first = clocks;
    EXPECT_TRUE(WaitScreen([&](const ScreenCells& s) {
      clocks = s.ClockPerCell();
      return TwoClocks(clocks) && *clocks[0] >= *first[0] + 2000 && *clocks[1] >= *first[1] + 2000;
    }));
    // The keys go to the window with the focus: a click on the page's first cell.
    const std::pair<int, int> cell = ScreenCells::Read(x_.Name()).VideoTopLeft()[0];
    if (cell.first < 0 || !Xdotool(xdo::ClickAt(cell.first + 60, cell.second + 60)) || !Xdotool(xdo::Key({key})))
      return {};
    Clocks shown, still;
    EXPECT_TRUE(WaitScreen([&](const ScreenCells& s) {
      box_.WaitFor([] { return false; }, 400);
      shown = still;
      still = s.ClockPerCell();
      return TwoClocks(still) && shown == still;
    })) << "the cells did not stand still";
    return TwoClocks(still) ? still : Clocks{};
  }

  // `presses` presses of `key` from the clocks `shown`: how far each press
  // moved the two clocks ("a/b" in ms, "none (...)" with the clocks seen for
  // a press after which one of them stayed, the last one then). A screen
  // shot after press `shotAt`, and one of a press that moved none.
  std::vector<std::string> Presses(const std::string& key, int presses, Clocks shown, int shotAt,
                                   const std::string& shot) {
    std::vector<std::string> moved;
    for (int press = 0; press < presses; ++press) {
      if (!Xdotool(xdo::Key({key}))) break;
      Clocks now;
      const bool both = WaitScreen([&](const ScreenCells& s) {
        now = s.ClockPerCell();
        return TwoClocks(now) && *now[0] != *shown[0] && *now[1] != *shown[1];
      });
      if (press == shotAt) {
        EXPECT_TRUE(ScreenShot(ArtifactPath(shot)));
      }
      std::ostringstream step;
      if (both) {
        step << *now[0] - *shown[0] << "/" << *now[1] - *shown[1];
      } else {
        ScreenShot(ArtifactPath("e2e_frame_step_none_" + std::to_string(getpid()) + ".png"));
        // What the cells showed then: a clock unread, or the one before.
        const auto ms = [](const std::optional<int64_t>& c) { return c ? std::to_string(*c % 100000) : std::string("?"); };
        step << "none (" << ms(now.size() > 0 ? now[0] : std::nullopt) << "/" << ms(now.size() > 1 ? now[1] : std::nullopt)
             << " after " << ms(shown[0]) << "/" << ms(shown[1]) << ")";
      }
      moved.push_back(step.str());
      if (!both) break;
      shown = now;
    }
    return moved;
  }

  // The presses whose steps were not `step`, for a failure's message.
  static std::string Others(const std::vector<std::string>& moved, const std::string& step) {
    std::string presses;
    for (size_t i = 0; i < moved.size(); ++i)
      if (moved[i] != step) presses += " press " + std::to_string(i + 2) + ": " + moved[i];
    return presses;
  }
};
