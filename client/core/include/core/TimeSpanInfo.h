// A time range in seconds since 1970-01-01.
#pragma once

#include <cstdint>

struct TIME_SPAN_INFO {
  int64_t begin = 0;
  int64_t end = 0;

  // A range is given only when both ends are set.
  bool HasRange() const { return begin != 0 && end != 0; }
};
static_assert(sizeof(TIME_SPAN_INFO) == 16);
