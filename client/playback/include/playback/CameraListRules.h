// The camera list's rules without its window: the column width a row text
// needs, the play range a double-click accepts, the preview-cycle interval
// the settings accept and the first row of a manual round.
#pragma once

#include <cstdint>
#include <string>

namespace camera_list {

constexpr int kFirstColumnWidth = 200;
constexpr int64_t kLongestPlay = 259200;  // three days

// The width of column 0 after a row shows `textBytes` bytes: it grows to
// bytes x 8 + 20 when narrower and never shrinks.
int GrownWidth(int width, size_t textBytes);
// Null when a double-click may play the range, else the refusal (UTF-8).
const char* CheckPlayRange(int64_t begin, int64_t end);
// Intervals above 9 s are taken.
bool IntervalAccepted(int seconds);
// The row a manual round starts at: the selected row plus the cameras of a
// round, wrapped once past the end.
int ManualRoundStart(int selected, int perTurn, int rowCount);

}  // namespace camera_list
