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
  void Post(UINT message);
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
