/*
 * Refuses unset, reversed, under 5-second or over one-day spans; nullptr means accepted.
 */
#include "playback/TimeSelectCheck.h"

const char* CheckTimeSelection(int64_t begin, int64_t end) {
  if (begin == 0 || end == 0) return "请选择开始和结束时间!";
  if (begin >= end) return "开始时间必须小于结束时间!";
  if (end - begin <= 4) return "选择的录像时间太短!";
  if (end - begin > 86400) return "选择的录像时间过长!";
  return nullptr;
}
