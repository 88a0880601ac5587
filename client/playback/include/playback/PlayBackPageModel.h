// What the playback page decides without its windows: the play state of
// every cell, the page's speed and synchronous mode, the regrouping that a
// time report gives, the look of the play button and the four-way split.
#pragma once

#include <array>
#include <cstdint>

#include "protocol/PlayCtrlParams.h"

struct PLAYBACK_CELL_STATE {
  int state = 0;  // 0 idle, 1 starting, 2 playing, 3 stopped, 4 paused
  uint32_t currentTime = 0;
  int localFile = 0;
  int startLogPending = 0;
  uint32_t pendingSeek = 0;
};

// The play button's look for a cell's play state.
struct PLAY_BUTTON_LOOK {
  int skinState = 0;  // 3: nothing to play yet
  int checked = 0;
  const char* text = "";  // UTF-8
};

// What one time report (2028) asks of the page.
struct TIME_REPORT_DECISION {
  bool taken = false;
  bool regroup = false;  // send `group` (command 9)
  SYNC_PLAY_GROUP group;
  bool becamePlaying = false;
  uint32_t smallest = 0;      // the slowest playing cell's time
  uint32_t seekTo = 0;        // a pending seek that is due now, 0 none
};

class PlayBackPageModel {
 public:
  static constexpr int kCells = 25;
  static constexpr int kSpeedCount = 7;

  PLAYBACK_CELL_STATE& Cell(int index) { return cells_[index]; }
  const PLAYBACK_CELL_STATE& Cell(int index) const { return cells_[index]; }
  static bool IsCell(int index) { return index >= 0 && index < kCells; }

  int SyncFlag() const { return sync_; }
  void SetSyncFlag(int flag) { sync_ = flag; }
  int Tolerance() const { return tolerance_; }
  int SpeedIndex() const { return speed_; }
  // Clamps to 0..6 and takes the tolerance of that speed.
  void SetSpeedIndex(int index);

  static const char* SpeedText(int index);
  static const char* SpeedButton(int index);
  static int SpeedTolerance(int index);
  // -1 for a control that is not a speed button.
  static int SpeedOfButton(const char* name);
  static PLAY_BUTTON_LOOK ButtonLook(int state);

  // A local-file cell's report is the caller's (the time bar's track); for
  // the others this applies the report and says what to send.
  TIME_REPORT_DECISION OnTimeReport(int cell, uint32_t time, int synPlayWait);

  // The four spans of the split: quarters of the span, the last one also
  // takes the remainder so the whole span is played.
  static std::array<std::array<int64_t, 2>, 4> SplitSpan(int64_t begin, int64_t end);

  // Counts of cells playing (2) and paused (4).
  void CountPlaying(int& playing, int& paused) const;

 private:
  std::array<PLAYBACK_CELL_STATE, kCells> cells_{};
  int sync_ = 0;
  int tolerance_ = 1;
  int speed_ = 3;
};
