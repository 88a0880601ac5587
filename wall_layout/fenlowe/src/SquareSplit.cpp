/*
 * Checks window and n first, so a disallowed split never reaches the model.
 */
#include "SquareSplit.h"

bool SquareSplit::IsAllowed(int wnd, int n) { return n >= 1 && n <= kMaxN && wnd <= kLastSplittableWnd; }

bool SquareSplit::Apply(CLayoutData& model, int wnd, int n) {
  return IsAllowed(wnd, n) && model.SplitWnd(wnd, n, n);
}
