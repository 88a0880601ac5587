// The play toolbar in the bottom band of a grid window: stop, play/pause
// and, for playback, a speed slider of seven steps from 1/8 to 8 times.
// It reports the user's choices to its target window.
#pragma once

#include <string>

#include "grisholt/CWndBase.h"

class CSkinCtrl;
class CSkinForm;

class CToolbar : public CWndBase {
 public:
  static constexpr int kBandHeight = 30;

  struct Speed {
    int value;
    const char* text;
  };
  // The slider position of a speed value, 3 for a value not in the table.
  static int PositionOf(int value);
  static const Speed* AtPosition(int position);
  // Whether a window or cell state asks for a toolbar: one of the active
  // kinds or the desktop, and not disabled. 0x400 makes it the playback kind.
  static bool IsWantedBy(int state) {
    return (state & 0x2) == 0 && (state & (0x100 | 0x200 | 0x400 | 0x800 | 0x20)) != 0;
  }
  // The 30-pixel strip inside the frame at the bottom of a rectangle.
  static RECT BandOf(const RECT& r) {
    const int bottom = r.bottom - 1;
    return RECT{r.left + 1, bottom - kBandHeight, r.right - 1, bottom};
  }

  // Whether a window is wide and high enough to show a toolbar.
  static bool FitsBand(const RECT& r) { return r.right - r.left >= kBandHeight && r.bottom - r.top >= kBandHeight; }

  LPCSTR GetWindowClassName() const override { return "CToolbar"; }
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  bool Create(HWND target, int id, const RECT& band, bool playback);
  void Place(const RECT& band);
  bool IsPlayback() const { return m_playback; }
  int GetId() const { return m_id; }
  bool SetPlayState(bool playing);
  bool SetSpeed(int value);
  bool GetSpeed(int& value) const;

 private:
  void SetUp();
  // lParam is the window id, in the earlier build `earlierValue`.
  void Post(UINT message, LPARAM earlierValue = 0);
  void OnClicked(CSkinCtrl* ctrl);
  void OnSlider(UINT message, CSkinCtrl* ctrl);

  HWND m_target = 0;
  int m_id = -1;
  bool m_playback = false;
  CSkinForm* m_form = nullptr;
  CSkinCtrl* m_stop = nullptr;
  CSkinCtrl* m_play = nullptr;
  CSkinCtrl* m_frame = nullptr;
  CSkinCtrl* m_slider = nullptr;
  CSkinCtrl* m_text = nullptr;
  int m_speed = 1;
};
