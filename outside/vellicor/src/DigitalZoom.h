// The digital zoom of one video window: the client's zoom records (on, off,
// the button pressed, the pointer dragged or released, the wheel) turned
// into the part of the picture the window shows over its whole client area.
#pragma once

#include <cstdint>

#include "protocol/PlayCtrlParams.h"

// A part of the picture in fractions of its width and height (0..1).
struct ZOOM_REGION {
  double left = 0, top = 0, right = 1, bottom = 1;
  bool Whole() const { return left <= 0 && top <= 0 && right >= 1 && bottom >= 1; }
};

// Has a player port that draws into a window draw that part of its
// pictures, from its last picture on.
void ShowOnPort(int32_t port, const ZOOM_REGION& region);

class CDigitalZoom {
 public:
  // Mode 0 (on) and 1 (off) show the whole picture. Mode 2 presses the
  // button at the record's point; each mode 3 after it shows the rectangle
  // from there to its point of what the window showed at the press (a
  // rectangle of fewer than kLeastDrag pixels either way keeps that). Mode
  // 4 brings the picture closer around the point, mode 5 farther, never
  // beyond the whole picture. Points are in the window's client pixels of
  // the record's width and height; a record without a size changes nothing.
  void Apply(const DIGITAL_ZOOM_PARAM& record);
  void Reset() { *this = CDigitalZoom(); }
  const ZOOM_REGION& Region() const { return m_region; }

  static constexpr int kLeastDrag = 4;
  // Each wheel step shows this share of the width and height before it.
  static constexpr double kWheelStep = 0.8;
  // The closest the wheel comes: this share of the picture.
  static constexpr double kLeastShare = 1.0 / 16;

 private:
  void Wheel(double x, double y, double share);

  ZOOM_REGION m_region;
  ZOOM_REGION m_pressedOn;  // the region shown when the button went down
  bool m_pressed = false;
  int m_pressX = 0, m_pressY = 0;
};
