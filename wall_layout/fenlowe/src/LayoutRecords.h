// The earlier library's layout, split, joint and window records and the
// engine's own. The earlier records have no area IDs, no names and no
// uneven splits: a split is {window, n} and always square.
#pragma once

#include "Ambrevo.h"

class LayoutRecords {
 public:
  // Split entries that the square rule does not allow are dropped; joints
  // carry no area ID.
  static LayoutInfo ToEngine(const earlier::LayoutInfo& info);
  static earlier::LayoutInfo FromEngine(const LayoutInfo& info);

  static LayoutSplitInfo ToEngine(const earlier::LayoutSplitInfo& split);
  static earlier::LayoutSplitInfo FromEngine(const LayoutSplitInfo& split);
  static LayoutJointInfo ToEngine(const earlier::LayoutJointInfo& joint);
  static earlier::LayoutJointInfo FromEngine(const LayoutJointInfo& joint);

  // Window and n of a split query written into out, its ids appended.
  static void AppendSplit(const LayoutSplitInfo& split, earlier::LayoutSplitInfo& out);
};
