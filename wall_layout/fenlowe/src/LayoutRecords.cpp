/*
 * Copies layouts field by field between the earlier library's records and the engine's. The
 * whole-layout converters carry rows, cols and merges straight across and hand the splits and
 * joints to their own converters. Only the direction into the engine filters, through SquareSplit.
 */
#include "LayoutRecords.h"

#include "SquareSplit.h"

LayoutSplitInfo LayoutRecords::ToEngine(const earlier::LayoutSplitInfo& split) {
  LayoutSplitInfo out;
  out.wnd = split.wnd;
  // One n fills both sides: {3, 2} becomes 2 rows by 2 cols. The sub-cell ids are not carried
  // over.
  out.rows = split.n;
  out.cols = split.n;
  return out;
}

earlier::LayoutSplitInfo LayoutRecords::FromEngine(const LayoutSplitInfo& split) {
  earlier::LayoutSplitInfo out;
  AppendSplit(split, out);
  return out;
}

void LayoutRecords::AppendSplit(const LayoutSplitInfo& split, earlier::LayoutSplitInfo& out) {
  out.wnd = split.wnd;
  // Only rows is read, since a square split has the same number of cols. Ids already in out stay
  // in front.
  out.n = split.rows;
  out.subIds.insert(out.subIds.end(), split.subIds.begin(), split.subIds.end());
}

LayoutJointInfo LayoutRecords::ToEngine(const earlier::LayoutJointInfo& joint) {
  LayoutJointInfo out;
  out.bindId = joint.bindId;
  out.cells = joint.cells;
  return out;
}

earlier::LayoutJointInfo LayoutRecords::FromEngine(const LayoutJointInfo& joint) {
  earlier::LayoutJointInfo out;
  out.head = joint.head;
  out.bindId = joint.bindId;
  out.cells = joint.cells;
  return out;
}

LayoutInfo LayoutRecords::ToEngine(const earlier::LayoutInfo& info) {
  LayoutInfo out;
  out.rows = info.rows;
  out.cols = info.cols;
  out.merges = info.merges;
  for (const earlier::LayoutSplitInfo& split : info.splits) {
    // {65, 2} and {3, 5} are both skipped; the other splits keep their order.
    if (SquareSplit::IsAllowed(split.wnd, split.n)) out.splits.push_back(ToEngine(split));
  }
  for (const earlier::LayoutJointInfo& joint : info.joints) out.joints.push_back(ToEngine(joint));
  return out;
}

earlier::LayoutInfo LayoutRecords::FromEngine(const LayoutInfo& info) {
  earlier::LayoutInfo out;
  out.rows = info.rows;
  out.cols = info.cols;
  out.merges = info.merges;
  for (const LayoutSplitInfo& split : info.splits) out.splits.push_back(FromEngine(split));
  for (const LayoutJointInfo& joint : info.joints) out.joints.push_back(FromEngine(joint));
  return out;
}
