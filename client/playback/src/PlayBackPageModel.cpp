/*
 * Keeps the playback page's state without any window: the speed, and for every cell its state,
 * time and pending seek. A time report updates its cell and yields a decision for the caller to
 * carry out, including which cells must wait for the slowest in sync mode.
 */
#include "playback/PlayBackPageModel.h"

#include <cstring>

namespace {

struct SpeedRow {
  const char* button;
  const char* text;
  int tolerance;
};

constexpr SpeedRow kSpeeds[PlayBackPageModel::kSpeedCount] = {
    {"Speed1-8", "1/8x", 1}, {"Speed1-4", "1/4x", 1}, {"Speed1-2", "1/2x", 1}, {"Speed1", "1x", 1},
    {"Speed2", "2x", 2},     {"Speed4", "4x", 4},     {"Speed8", "8x", 8}};

// The fallback 6 is the last of the seven speeds.
int Clamp(int index) { return index < 0 ? 0 : (index >= PlayBackPageModel::kSpeedCount ? 6 : index); }

}  // namespace

void PlayBackPageModel::SetSpeedIndex(int index) {
  // Speed and tolerance change together, since OnTimeReport reads the stored tolerance.
  speed_ = Clamp(index);
  tolerance_ = kSpeeds[speed_].tolerance;
}

const char* PlayBackPageModel::SpeedText(int index) { return kSpeeds[Clamp(index)].text; }
const char* PlayBackPageModel::SpeedButton(int index) { return kSpeeds[Clamp(index)].button; }
int PlayBackPageModel::SpeedTolerance(int index) { return kSpeeds[Clamp(index)].tolerance; }

int PlayBackPageModel::SpeedOfButton(const char* name) {
  for (int i = 0; i < kSpeedCount; ++i)
    if (name != nullptr && std::strcmp(kSpeeds[i].button, name) == 0) return i;
  return -1;
}

PLAY_BUTTON_LOOK PlayBackPageModel::ButtonLook(int state) {
  if (state == 2) return {0, 0, "停止"};
  if (state == 3 || state == 4) return {0, 1, "播放"};
  return {3, 1, ""};
}

TIME_REPORT_DECISION PlayBackPageModel::OnTimeReport(int cell, uint32_t time, int synPlayWait) {
  TIME_REPORT_DECISION out;
  if (time == 0 || !IsCell(cell)) return out;
  PLAYBACK_CELL_STATE& c = cells_[cell];
  // Reports for local files and for cells in state 0, 3 or 4 are dropped, so a late one cannot set
  // the cell playing again.
  if (c.localFile || c.state == 0 || c.state == 3 || c.state == 4) return out;
  out.taken = true;
  c.currentTime = time;
  int slowest = -1;
  // Finds a cell in every case, because the reporting one has just been given a time other than 0.
  for (int i = 0; i < kCells; ++i)
    if (cells_[i].currentTime != 0 && (slowest < 0 || cells_[i].currentTime < cells_[slowest].currentTime)) slowest = i;
  out.smallest = cells_[slowest].currentTime;
  if (sync_ && synPlayWait != 0) {
    out.regroup = true;
    out.group.active = 1;
    for (int i = 0; i < kCells; ++i) {
      if (cells_[i].state != 2) {
        out.group.wait[i] = -1;
        continue;
      }
      // With a tolerance of 2 and a smallest time of 100, a cell at 103 waits and one at 102 does
      // not.
      out.group.wait[i] = static_cast<int64_t>(cells_[i].currentTime) - out.smallest > tolerance_ ? 1 : 0;
    }
  }
  if (c.state != 2) {
    c.state = 2;
    out.becamePlaying = true;
  }
  out.seekTo = c.pendingSeek;
  // The seek is handed out once; the next report finds 0.
  c.pendingSeek = 0;
  return out;
}

std::array<std::array<int64_t, 2>, 4> PlayBackPageModel::SplitSpan(int64_t begin, int64_t end) {
  const int64_t quarter = static_cast<int64_t>(static_cast<uint64_t>(end - begin) / 4);
  std::array<std::array<int64_t, 2>, 4> spans{};
  // The last part takes the remainder: 0 to 10 gives 0-2, 2-4, 4-6 and 6-10.
  for (int i = 0; i < 4; ++i) spans[i] = {begin + i * quarter, i == 3 ? end : begin + (i + 1) * quarter};
  return spans;
}

void PlayBackPageModel::CountPlaying(int& playing, int& paused) const {
  playing = paused = 0;
  for (const PLAYBACK_CELL_STATE& c : cells_) {
    if (c.state == 2) ++playing;
    if (c.state == 4) ++paused;
  }
}
