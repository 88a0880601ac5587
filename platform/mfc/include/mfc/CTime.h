// CTime: seconds since 1970 (UTC), shown in local time.
#pragma once

#include <ctime>

#include "mfc/CString.h"
#include "mfc/CTimeSpan.h"

class CTime {
 public:
  CTime() = default;
  CTime(time_t t) : t_(t) {}  // NOLINT: implicit as on the platform
  // Local date and time; month 1-12, a daylight flag of -1 lets the C
  // library decide. Out-of-range fields are normalised as mktime does.
  CTime(int year, int month, int day, int hour, int minute, int second, int dst = -1);
  explicit CTime(const SYSTEMTIME& st, int dst = -1);

  static CTime GetCurrentTime();
  time_t GetTime() const { return t_; }
  int GetYear() const { return Local().tm_year + 1900; }
  int GetMonth() const { return Local().tm_mon + 1; }
  int GetDay() const { return Local().tm_mday; }
  int GetHour() const { return Local().tm_hour; }
  int GetMinute() const { return Local().tm_min; }
  int GetSecond() const { return Local().tm_sec; }
  int GetDayOfWeek() const { return Local().tm_wday + 1; }  // 1 = Sunday
  bool GetAsSystemTime(SYSTEMTIME& st) const;
  // strftime-style format in local time.
  CString Format(const char* format) const;
  CString FormatGmt(const char* format) const;

  CTimeSpan operator-(const CTime& o) const { return CTimeSpan(t_ - o.t_); }
  CTime operator-(const CTimeSpan& s) const { return CTime(t_ - s.GetTimeSpan()); }
  CTime operator+(const CTimeSpan& s) const { return CTime(t_ + s.GetTimeSpan()); }
  CTime& operator+=(const CTimeSpan& s) { t_ += s.GetTimeSpan(); return *this; }
  CTime& operator-=(const CTimeSpan& s) { t_ -= s.GetTimeSpan(); return *this; }
  bool operator==(const CTime& o) const { return t_ == o.t_; }
  bool operator!=(const CTime& o) const { return t_ != o.t_; }
  bool operator<(const CTime& o) const { return t_ < o.t_; }
  bool operator>(const CTime& o) const { return t_ > o.t_; }
  bool operator<=(const CTime& o) const { return t_ <= o.t_; }
  bool operator>=(const CTime& o) const { return t_ >= o.t_; }

 private:
  std::tm Local() const;
  time_t t_ = 0;
};
