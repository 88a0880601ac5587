// CTimeSpan: a signed number of seconds.
#pragma once

#include <ctime>

#include "winapi/wintypes.h"

// Keeps one signed count of seconds; GetDays and the GetTotal methods divide the whole span, while
// GetHours, GetMinutes and GetSeconds give the remainder below the next larger unit.
class CTimeSpan {
 public:
  CTimeSpan() = default;
  explicit CTimeSpan(time_t seconds) : s_(seconds) {}
  // Widening days first keeps the sum in time_t; 1, 2, 3, 4 gives 93784.
  CTimeSpan(LONG days, int hours, int minutes, int seconds)
      : s_(((static_cast<time_t>(days) * 24 + hours) * 60 + minutes) * 60 + seconds) {}
  time_t GetTimeSpan() const { return s_; }
  LONG GetDays() const { return static_cast<LONG>(s_ / 86400); }
  LONG GetTotalHours() const { return static_cast<LONG>(s_ / 3600); }
  LONG GetTotalMinutes() const { return static_cast<LONG>(s_ / 60); }
  time_t GetTotalSeconds() const { return s_; }
  // Division truncates toward zero, so -90 seconds reads as -1 minute and -30 seconds.
  int GetHours() const { return static_cast<int>(s_ / 3600 % 24); }
  int GetMinutes() const { return static_cast<int>(s_ / 60 % 60); }
  int GetSeconds() const { return static_cast<int>(s_ % 60); }
  bool operator==(const CTimeSpan& o) const { return s_ == o.s_; }
  bool operator<(const CTimeSpan& o) const { return s_ < o.s_; }
  bool operator>(const CTimeSpan& o) const { return s_ > o.s_; }

 private:
  time_t s_ = 0;
};
