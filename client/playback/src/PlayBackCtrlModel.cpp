/*
 * Decides where the control bar's buttons stand and which command code a click gives. flags_ says
 * which buttons may show and is read by Layout. The record, zoom and pause toggles are separate:
 * Click flips them, and SetButtonState sets them from outside.
 */
#include "playback/PlayBackCtrlModel.h"

#include <algorithm>

namespace {

struct FlaggedControl {
  const char* name;
  int flag;
};

// The four that always get a slot, then the six that yield to the stop
// buttons when the bar is too narrow.
const FlaggedControl kLeading[] = {
    {"PBCtrlBarSnap", 0}, {"PBCtrlBarRecord", 1}, {"PBCtrlBarDigZoom", 2}, {"PBCtrlBarMultiPlay", 3}};
const FlaggedControl kYielding[] = {{"PBCtrlBarSeekPre", 4},        {"PBCtrlBarVideoParam", 5},
                                    {"PBCtrlBarPause", 6},          {"PBCtrlBarTimeCorrention", 7},
                                    {"PBCtrlBarGridTrack", 8},      {"PBCtrlBarAddImpact", 9}};

constexpr int kGap = 5;
constexpr int kSlotWidth = 20;

// The code tells what the click asks for, judged by the state before it: record gives 2 when off
// and 3 when on.
int Flip(int& toggle, int codeWhenOff) {
  const int code = toggle ? codeWhenOff + 1 : codeWhenOff;
  toggle = toggle ? 0 : 1;
  return code;
}

}  // namespace

void PlayBackCtrlModel::SetButtonStates(const int* flags, int count) {
  // Extra flags are ignored; a shorter list leaves the remaining ones as they were.
  const int n = std::clamp(count, 0, kFlagCount);
  for (int i = 0; i < n; ++i) flags_[i] = flags[i];
}

void PlayBackCtrlModel::SetButtonState(int type, int value) {
  switch (type) {
    case 1: record_ = value; break;
    case 2: zoom_ = value; break;
    case 6: pause_ = value; break;
    // Type 10 clears all three toggles at once.
    case 10: record_ = zoom_ = pause_ = 0; break;
    default: break;
  }
}

// Hidden buttons are returned too, marked invisible, and use up no slot. With left at 0 the first
// visible one takes 5 to 25 and the second 30 to 50.
std::vector<PlayBackCtrlModel::Placement> PlayBackCtrlModel::Layout(int left, int stopPlayLeft) const {
  std::vector<Placement> out;
  int slotLeft = left + kGap;
  for (const FlaggedControl& c : kLeading) {
    if (!flags_[c.flag]) {
      out.push_back({c.name, false, 0, 0});
      continue;
    }
    out.push_back({c.name, true, slotLeft, slotLeft + kSlotWidth});
    slotLeft += kSlotWidth + kGap;
  }
  for (const FlaggedControl& c : kYielding) {
    const int slotRight = slotLeft + kSlotWidth;
    // A button may touch the stop button's left edge but not pass it.
    if (!flags_[c.flag] || stopPlayLeft < slotRight) {
      out.push_back({c.name, false, 0, 0});
      continue;
    }
    const int shift = c.flag == 6 ? 2 : 0;  // the pause button sits 2 px further left
    out.push_back({c.name, true, slotLeft - shift, slotRight - shift});
    // The pause shift carries over: a slot at 105 to 125 becomes 103 to 123, and the next starts
    // at 128.
    slotLeft = slotRight - shift + kGap;
  }
  return out;
}

int PlayBackCtrlModel::Click(const std::string& control) {
  static const struct {
    const char* name;
    int code;
  } kPlain[] = {{"PBCtrlBarSnap", 1},           {"PBCtrlBarMultiPlay", 9},  {"PBCtrlBarSeekPre", 10},
                {"PBCtrlBarVideoParam", 6},     {"PBCtrlBarTimeCorrention", 14}, {"PBCtrlBarGridTrack", 16},
                {"PBCtrlBarAddImpact", 17},     {"PBCtrlBarStopPlay", 8},   {"PBCtrlBarStop", 11}};
  for (const auto& p : kPlain)
    if (control == p.name) return p.code;
  if (control == "PBCtrlBarRecord") return Flip(record_, 2);
  if (control == "PBCtrlBarDigZoom") return Flip(zoom_, 4);
  if (control == "PBCtrlBarPause") return Flip(pause_, 12);
  return 0;
}
