// What the playback control bar of a cell decides without its window: which
// buttons show where for the owner's ten flags, and the code each click
// reports (11034) with the record, zoom and pause toggles it flips.
#pragma once

#include <string>
#include <vector>

constexpr unsigned WM_PLAYBACK_CTRL_CODE = 11034;

class PlayBackCtrlModel {
 public:
  static constexpr int kFlagCount = 10;

  struct Placement {
    std::string control;
    bool visible = false;
    int left = 0, right = 0;  // meaningful only when visible
  };

  void SetButtonStates(const int* flags, int count);
  // Types 1 record, 2 zoom, 6 pause set that toggle; 10 clears all three.
  void SetButtonState(int type, int value);
  int Flag(int index) const { return flags_[index]; }
  int RecordToggle() const { return record_; }
  int ZoomToggle() const { return zoom_; }
  int PauseToggle() const { return pause_; }

  // The flagged controls in slot order, for a client area starting at
  // `left` with the always-shown "PBCtrlBarStopPlay" at `stopPlayLeft`.
  std::vector<Placement> Layout(int left, int stopPlayLeft) const;
  // The code of a click on the control (toggles flip); 0 for a control the
  // bar does not report.
  int Click(const std::string& control);

 private:
  int flags_[kFlagCount] = {};
  int record_ = 0, zoom_ = 0, pause_ = 0;
};
