// The layout model's window record. One shape serves grid windows, merged
// areas, the sub-cells of a split window and the candidate area of a
// rectangular selection.
#pragma once

#include <string>

struct LayoutWndInfo {
  int id = -1;      // cell id (row * cols + col), head id of an area, or sub-cell id
  int bindId = -1;  // outside ID bound by the owner
  int areaId = -1;  // outside area ID bound by the owner
  // Rectangle in cells (grid windows, areas) or in sub-grid units (sub-cells).
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int state = 1;  // state bits; the model itself only tests kStateDisabled
  int alarm = -1;
  std::wstring firstText;
  std::wstring secondText;
  std::wstring alarmKeywords;
  std::wstring name;

  static constexpr int kStateDisabled = 0x2;

  bool IsDisabled() const { return (state & kStateDisabled) != 0; }

  // A reset record is a new one: the name goes with the rest, so that a
  // candidate area reused for a merge never carries an old window's name.
  void Reset() { *this = LayoutWndInfo(); }
};
