/*
 * Wraps a time_t and converts it to and from calendar fields. The constructors read their fields
 * as local time, as do Format and GetAsSystemTime, while FormatGmt breaks the same value down as
 * UTC. Both format methods share FormatTm.
 */
#include "mfc/CTime.h"

CTime::CTime(int year, int month, int day, int hour, int minute, int second, int dst) {
  std::tm tm{};
  // The tm structure counts years from 1900 and months from 0, so March 2024 is stored as 124 and
  // 2.
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = dst;
  // mktime carries fields that are out of range, so 32 January becomes 1 February, and gives -1 if
  // the time can't be represented.
  t_ = std::mktime(&tm);
}

CTime::CTime(const SYSTEMTIME& st, int dst)
    : CTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, dst) {}

CTime CTime::GetCurrentTime() { return CTime(std::time(nullptr)); }

std::tm CTime::Local() const {
  std::tm tm{};
  localtime_r(&t_, &tm);
  return tm;
}

bool CTime::GetAsSystemTime(SYSTEMTIME& st) const {
  std::tm tm{};
  // On failure st is left untouched.
  if (localtime_r(&t_, &tm) == nullptr) return false;
  st.wYear = static_cast<WORD>(tm.tm_year + 1900);
  st.wMonth = static_cast<WORD>(tm.tm_mon + 1);
  st.wDayOfWeek = static_cast<WORD>(tm.tm_wday);
  st.wDay = static_cast<WORD>(tm.tm_mday);
  st.wHour = static_cast<WORD>(tm.tm_hour);
  st.wMinute = static_cast<WORD>(tm.tm_min);
  st.wSecond = static_cast<WORD>(tm.tm_sec);
  st.wMilliseconds = 0;
  return true;
}

namespace {
CString FormatTm(const std::tm& tm, const char* format) {
  if (format == nullptr || *format == '\0') return CString();
  char buf[512];
  // strftime returns 0 when the result does not fit in the buffer, so overlong output becomes an
  // empty string.
  size_t n = std::strftime(buf, sizeof buf, format, &tm);
  return CString(buf, static_cast<int>(n));
}
}  // namespace

CString CTime::Format(const char* format) const { return FormatTm(Local(), format); }

CString CTime::FormatGmt(const char* format) const {
  std::tm tm{};
  gmtime_r(&t_, &tm);
  return FormatTm(tm, format);
}
