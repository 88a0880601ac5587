// Texts of the plug-in's logs and debug records.
#pragma once

#include <cstdint>
#include <string>

// printf into a string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Local calendar fields of a time.
struct Calendar {
  explicit Calendar(int64_t seconds);
  int year;
  int month;
  int day;
  int hour;
  int minute;
  int second;
};
