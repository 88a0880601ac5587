// One cell of a cruise window: the same per-window data a grid window has.
#pragma once

#include <string>

#include "winapi/wintypes.h"

struct CruiseCell {
  int id = -1;
  int bindId = -1;
  int areaId = -1;
  int cycleNumber = -1;
  int state = 1;
  int alarm = -1;
  int keywordsFlag = 0;
  std::wstring firstText;
  std::wstring secondText;
  std::wstring alarmKeywords;
  std::wstring name;
  std::string alarmKeywordsMb;
  RECT rect{0, 0, 0, 0};

  static constexpr int kStateDisabled = 0x2;
  bool IsDisabled() const { return (state & kStateDisabled) != 0; }
};
