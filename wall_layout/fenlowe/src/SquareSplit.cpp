#include "SquareSplit.h"

bool SquareSplit::IsAllowed(int wnd, int n) { return n >= 1 && n <= kMaxN && wnd <= kLastSplittableWnd; }

bool SquareSplit::Apply(CLayoutData& model, int wnd, int n) {
  return IsAllowed(wnd, n) && model.SplitWnd(wnd, n, n);
}

LayoutInfo SquareSplit::ToModel(const LayoutInfo& info) {
  LayoutInfo out = info;
  out.splits.clear();
  for (const LayoutSplitInfo& split : info.splits) {
    if (!IsAllowed(split.wnd, split.rows)) continue;
    LayoutSplitInfo square;
    square.wnd = split.wnd;
    square.rows = split.rows;
    square.cols = split.rows;
    out.splits.push_back(square);
  }
  return out;
}
