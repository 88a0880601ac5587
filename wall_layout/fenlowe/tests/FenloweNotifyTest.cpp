// Owner notifications of the earlier library: the payload packed into
// lParam, and drawn floating windows measured against the whole layout.
#include <algorithm>
#include <vector>

#include "FenloweApi.h"

namespace {

using FenloweNotifyTest = FenloweTest;

TEST_F(FenloweNotifyTest, AGridWindowArrivesPackedInTheHighWord) {
  PostMouse(wnd, WM_LBUTTONDBLCLK, 250, 250);  // window 5
  ASSERT_EQ(Messages(), (std::vector<UINT>{WM_LAYOUT_DBLCLK}));
  EXPECT_EQ(seen[0].lParam, 0x00050000);
  seen.clear();
  PostMouse(wnd, WM_RBUTTONUP, 50, 50);  // window 0: no subject bits at all
  ASSERT_EQ(Messages(), (std::vector<UINT>{WM_LAYOUT_RBUTTONUP}));
  EXPECT_EQ(seen[0].lParam, 0);
}

TEST_F(FenloweNotifyTest, ADrawnWindowMustBeAnEighthOfTheLayoutASmallerOneSendsNothingAndTheReleaseSelects) {
  a.SetOperMode(h, 1);
  struct Case {
    int x1, y1;  // from (10, 10), inside window 0 (200 x 200)
    bool drawn;
  };
  for (const Case& c : {Case{109, 150, false}, Case{150, 109, false}, Case{110, 110, true}}) {
    seen.clear();
    ASSERT_TRUE(a.OpenWnd(h));
    Drag(wnd, 10, 10, c.x1, c.y1);
    // Edit mode reports the merge state after every release; only the
    // drawing itself is looked at.
    const std::vector<UINT> msgs = Messages();
    EXPECT_EQ(std::count(msgs.begin(), msgs.end(), WM_LAYOUT_CRUISE_OPEN), c.drawn ? 1 : 0) << c.x1 << "," << c.y1;
    EXPECT_EQ(std::count(msgs.begin(), msgs.end(), WM_LAYOUT_DRAW_TOO_SMALL), 0);
    // An accepted drawn window does not swallow the release's selection.
    EXPECT_EQ(std::count(msgs.begin(), msgs.end(), WM_LAYOUT_SELECTED), 1) << c.x1 << "," << c.y1;
  }
}

}  // namespace
