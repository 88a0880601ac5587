/*
 * Works out widths, limits and round starts for the camera list from plain numbers.
 */
#include "playback/CameraListRules.h"

namespace camera_list {

int GrownWidth(int width, size_t textBytes) {
  // Ten bytes ask for 100 pixels; the width never shrinks.
  const int wanted = static_cast<int>(textBytes) * 8 + 20;
  return wanted > width ? wanted : width;
}

const char* CheckPlayRange(int64_t begin, int64_t end) {
  if (end - begin <= 0) return "回放结束时间必须大于回放开始时间!";
  if (end - begin > kLongestPlay) return "最多支持回放三天的录像!";
  return nullptr;
}

bool IntervalAccepted(int seconds) { return seconds > 9; }

int ManualRoundStart(int selected, int perTurn, int rowCount) {
  int p = selected + perTurn;
  // Wraps once: row 3 plus 4 in 5 rows gives 2.
  if (rowCount > 0 && p >= rowCount) p -= rowCount;
  return p;
}

}  // namespace camera_list
