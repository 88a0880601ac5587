// Floating windows of the earlier library: one index each from the pool,
// reported packed as key << 16 | index, kept in place when a drag leaves the
// area, and closed without a selection.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "FenloweApi.h"

namespace {

// Starts each test in operating mode 1, where floating windows are drawn, dragged and closed;
// tests about selection or swapping change to mode 0. The layout is 800 pixels wide with four
// columns, so a grid window measures 200 pixels and window number = row * 4 + column.
class FenloweCruiseTest : public FenloweTest {
 protected:
  void SetUp() override {
    FenloweTest::SetUp();
    a.SetOperMode(h, 1);
  }
  // Draws a floating window over grid window `col` of the first row.
  void DrawIn(int col) {
    // A failed assertion leaves only this helper, not the test that called it. OpenWnd is called
    // anew before each drawing.
    ASSERT_TRUE(a.OpenWnd(h));
    // 150 x 150 pixels, 10 inside the grid window: col 1 gives (210, 10) .. (360, 160). Both sides
    // are above the smallest size that can be drawn, an eighth of the layout or 100 pixels.
    Drag(wnd, col * 200 + 10, 10, col * 200 + 160, 160);
    // Drops the notices of the drawing itself, so a test sees only what its own actions cause.
    seen.clear();
  }
  // The rectangle in client coordinates of the layout window. left and top lie next to each other
  // in RECT just like x and y in POINT, as do right and bottom, so each corner is converted in
  // place.
  RECT RectOf(HWND cruise) const {
    RECT r;
    GetWindowRect(cruise, &r);
    ScreenToClient(wnd, reinterpret_cast<POINT*>(&r.left));
    ScreenToClient(wnd, reinterpret_cast<POINT*>(&r.right));
    return r;
  }
  int Count(UINT msg) const {
    const std::vector<UINT> m = Messages();
    return static_cast<int>(std::count(m.begin(), m.end(), msg));
  }
};

TEST_F(FenloweCruiseTest, EachDrawnWindowTakesTheSmallestFreeIndexAndReportsItPacked) {
  for (int col = 0; col < 3; ++col) DrawIn(col);
  struct Case {
    int index;
    LPARAM lParam;
  };
  // The high word 0xFFFF is key -1, a window over the whole layout; the low word is the index. The
  // first and the third window are probed.
  for (const Case& c : {Case{1, 0xFFFF0001}, Case{3, 0xFFFF0003}}) {
    const HWND cruise = a.GetCruiseWnd(h, -1, c.index);
    ASSERT_NE(cruise, 0u) << c.index;
    seen.clear();
    PostMouse(cruise, WM_LBUTTONDBLCLK, 60, 60);
    ASSERT_EQ(Messages(), (std::vector<UINT>{WM_LAYOUT_DBLCLK})) << c.index;
    // Both sides are cut to 32 bits: in a wider LPARAM a sign-extended payload would not equal the
    // positive literal.
    EXPECT_EQ(static_cast<uint32_t>(seen[0].lParam), static_cast<uint32_t>(c.lParam)) << c.index;
  }
  SaveArtifact(owner, "fenlowe_cruise.png");
}

TEST_F(FenloweCruiseTest, AVetoedWindowGivesItsIndexBack) {
  // A negative answer to WM_LAYOUT_CRUISE_OPEN refuses the window just drawn.
  openReply = -1;
  DrawIn(0);
  EXPECT_EQ(a.GetCruiseWnd(h, -1, 1), 0u);
  openReply = 0;
  DrawIn(1);
  const HWND cruise = a.GetCruiseWnd(h, -1, 1);
  ASSERT_NE(cruise, 0u);
  // 200 + 10: index 1 now belongs to the window drawn in column 1.
  EXPECT_EQ(RectOf(cruise).left, 210);
}

TEST_F(FenloweCruiseTest, AStraightDragMovesAndOneLeavingTheAreaKeepsItsPlaceSilently) {
  DrawIn(0);
  const HWND cruise = a.GetCruiseWnd(h, -1, 1);
  ASSERT_NE(cruise, 0u);
  ASSERT_EQ(RectOf(cruise).left, 10);
  Drag(cruise, 50, 10, 150, 10);  // the caption, straight to the right
  EXPECT_EQ(Count(WM_LAYOUT_CRUISE_MOVED), 1);
  // 10 + 100. The right edge lands at 160 + 100 = 260, well within the 800 pixels, so the move is
  // accepted.
  EXPECT_EQ(RectOf(cruise).left, 110);
  EXPECT_EQ(RectOf(cruise).top, 10);
  seen.clear();
  Drag(cruise, 50, 10, 750, 10);  // would end past the right edge
  // Another 700 pixels would put the right edge at 960, so FinishDragEarlier skips the branch that
  // asks the layout window and moves the cruise window.
  EXPECT_EQ(Count(WM_LAYOUT_CRUISE_MOVED), 0);
  EXPECT_EQ(RectOf(cruise).left, 110);
}

TEST_F(FenloweCruiseTest, ClosingPostsNoSelection) {
  DrawIn(0);
  const HWND cruise = a.GetCruiseWnd(h, -1, 1);
  ASSERT_NE(cruise, 0u);
  const RECT r = RectOf(cruise);
  // Relative to the cruise window, which is 150 wide, so x is 140.
  PostMouse(cruise, WM_LBUTTONDOWN, r.right - r.left - 10, 10);  // the close box
  PostMouse(cruise, WM_LBUTTONUP, r.right - r.left - 10, 10);
  EXPECT_EQ(a.GetCruiseWnd(h, -1, 1), 0u);
  EXPECT_EQ(Count(WM_LAYOUT_CRUISE_CLOSE), 1);
  // An ordinary release ends with WM_LAYOUT_SELECTED from FinishDragEarlier; the one after a close
  // must not.
  EXPECT_EQ(Count(WM_LAYOUT_SELECTED), 0);
}

TEST_F(FenloweCruiseTest, AClosePressTakesThePointerSoARefusedCloseEndsInAReleaseOfItsOwn) {
  DrawIn(0);
  const HWND cruise = a.GetCruiseWnd(h, -1, 1);
  ASSERT_NE(cruise, 0u);
  // Makes the owner refuse the close, so the window survives the press and still gets the release.
  closeReply = -1;
  const RECT r = RectOf(cruise);
  PostMouse(cruise, WM_LBUTTONDOWN, r.right - r.left - 10, 10);  // the close box
  EXPECT_EQ(a.GetCruiseWnd(h, -1, 1), cruise);
  EXPECT_EQ(GetCapture(), cruise);
  PostMouse(cruise, WM_LBUTTONUP, r.right - r.left - 10, 10);
  EXPECT_NE(GetCapture(), cruise);
  // The press gives the close notice; the release gives the other two, from OnLButtonUpEarlier and
  // then FinishDragEarlier. The WM_LAYOUT_CRUISE_CLICK posted in between goes to the layout window
  // and does not reach the owner.
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_LAYOUT_CRUISE_CLOSE, WM_LAYOUT_LBUTTONUP, WM_LAYOUT_SELECTED}));
  for (const Seen& s : seen) EXPECT_EQ(static_cast<uint32_t>(s.lParam), 0xFFFF0001u) << s.msg;
}

TEST_F(FenloweCruiseTest, TheWholeWindowIsFramedAndItsCaptionBandAlwaysShows) {
  constexpr uint32_t kBand = 0x515459, kBody = 0x262626, kSelected = 0xFFFF00;
  DrawIn(0);  // layout (10, 10) .. (160, 160)
  const HWND cruise = a.GetCruiseWnd(h, -1, 1);
  ASSERT_NE(cruise, 0u);
  SaveArtifact(owner, "fenlowe_cruise_plain.png");
  struct Probe {
    int x, y;
    uint32_t colour;
  };
  // (10, 80) is on the left frame and (80, 20) in the caption band, 10 pixels below the top edge;
  // the other two points are in the body.
  for (const Probe& p : {Probe{10, 80, kBand}, Probe{80, 20, kBand}, Probe{40, 45, kBody}, Probe{80, 100, kBody}}) {
    EXPECT_EQ(PixelAt(owner, p.x, p.y), p.colour) << p.x << "," << p.y;
  }
  // In mode 0 a release selects the window through SelectOnRelease; in mode 1 it would leave the
  // frame as it is.
  a.SetOperMode(h, 0);
  PostMouse(cruise, WM_LBUTTONDOWN, 70, 90);
  PostMouse(cruise, WM_LBUTTONUP, 70, 90);
  SaveArtifact(owner, "fenlowe_cruise_selected.png");
  EXPECT_EQ(PixelAt(owner, 10, 80), kSelected);
  // 159 is the last column of the window, as its right edge of 160 is exclusive.
  EXPECT_EQ(PixelAt(owner, 159, 80), kSelected);
  // Selection recolours the frame only; the caption band keeps its colour.
  EXPECT_EQ(PixelAt(owner, 80, 20), kBand);
}

// A record of a quarter of the layout each way: 0.25 * 800 puts it at (200, 200) .. (400, 400)
// unless a test changes pos.
earlier::CruiseWndInfo Record(int index, int bindId) {
  earlier::CruiseWndInfo r;
  r.key = 99;  // not read
  r.index = index;
  r.bindId = bindId;
  r.pos = CruiseWndPos{0.25, 0.25, 0.25, 0.25};
  return r;
}

TEST_F(FenloweCruiseTest, RecordsKeepAFreeIndexTakeTheSmallestForOthersAndRefuseATakenOne) {
  // Taken in order: 7 is free and kept, 0 and -1 ask for any index and get 1 and 2, the second 7
  // is refused as taken, and 2001 is refused too. The call still succeeds with the three windows
  // that remain.
  const earlier::CruiseWndList list{Record(7, 70), Record(0, 10), Record(-1, 11), Record(7, 77), Record(2001, 12)};
  ASSERT_TRUE(a.SetCruiseWndList(h, -1, &list));
  // Starts with an entry of its own, to show that the call replaces the list instead of adding to
  // it.
  earlier::CruiseWndList out{Record(5, 5)};
  ASSERT_TRUE(a.GetCruiseWndList(h, -1, &out));
  std::vector<std::vector<int>> got;
  for (const earlier::CruiseWndInfo& r : out) got.push_back({r.key, r.index, r.bindId, r.cycleNumber, r.reserved});
  // The key reads -1, the parent given in the call, and not the 99 of the records.
  EXPECT_EQ(got, (std::vector<std::vector<int>>{{-1, 7, 70, -1, -1}, {-1, 1, 10, -1, -1}, {-1, 2, 11, -1, -1}}));
  EXPECT_DOUBLE_EQ(out.front().pos.width, 0.25);

  const earlier::CruiseWndInfo taken = Record(1, 0), any = Record(0, 0);
  EXPECT_FALSE(a.AddCruiseWnd(h, -1, &taken));  // held by the second window
  EXPECT_FALSE(a.AddCruiseWnd(h, 999, &any));   // no such parent
  ASSERT_TRUE(a.AddCruiseWnd(h, -1, &any));
  // 1, 2 and 7 are held, so the smallest free index is 3.
  EXPECT_NE(a.GetCruiseWnd(h, -1, 3), 0u);
  earlier::CruiseWndList none;
  // Grid window 12 carries no floating windows, which counts as failure and not as an empty list.
  EXPECT_FALSE(a.GetCruiseWndList(h, 12, &none));

  a.SetGrid(h, 2, 2);  // every floating window goes, and its index with it
  ASSERT_TRUE(a.AddCruiseWnd(h, -1, &any));
  // Index 1 is free again although the second window held it before SetGrid.
  EXPECT_NE(a.GetCruiseWnd(h, -1, 1), 0u);
}

TEST_F(FenloweCruiseTest, AWindowUnderAGridKeyArrivesWithTheKeyInTheHighWord) {
  const earlier::CruiseWndInfo third = Record(3, 0);
  ASSERT_TRUE(a.AddCruiseWnd(h, 12, &third));  // over grid window 12
  const HWND cruise = a.GetCruiseWnd(h, 12, 3);
  ASSERT_NE(cruise, 0u);
  // Lets the notices of adding the window arrive before seen is cleared, so that only the double
  // click is left to compare.
  PumpMessages();
  seen.clear();
  PostMouse(cruise, WM_LBUTTONDBLCLK, 20, 30);
  ASSERT_EQ(Messages(), (std::vector<UINT>{WM_LAYOUT_DBLCLK}));
  // 0x000C is grid window 12 and 0x0003 the index.
  EXPECT_EQ(seen[0].lParam, 0x000C0003);
}

TEST_F(FenloweCruiseTest, APlaybackToolbarOnlyForAWindowOfAtLeast30PixelsHigh) {
  struct Case {
    double height;  // of the 800-pixel layout, in pixels
    int pixels;
    bool toolbar;
  };
  int index = 1;
  // The extra quarter pixel keeps the fraction clear of a whole number when it is multiplied by
  // 800 again; the heights come out as 29 and 30.
  for (const Case& c : {Case{29.25, 29, false}, Case{30.25, 30, true}}) {
    earlier::CruiseWndInfo r = Record(index, 0);
    r.pos = CruiseWndPos{0.25, 0.25, 0.25, c.height / 800};
    ASSERT_TRUE(a.AddCruiseWnd(h, -1, &r));
    const HWND cruise = a.GetCruiseWnd(h, -1, index);
    ASSERT_NE(cruise, 0u);
    ASSERT_EQ(RectOf(cruise).bottom - RectOf(cruise).top, c.pixels);
    // State 0x400 asks for a playback toolbar, and the call succeeds for the low window too; only
    // the child window is missing there.
    ASSERT_TRUE(a.SetCruiseWndState(h, -1, index, 0x400, -1));
    PumpMessages();
    EXPECT_EQ(FindWindowExA(cruise, 0, "CToolbar", nullptr) != 0, c.toolbar) << c.pixels;
    ++index;
  }
}

TEST_F(FenloweCruiseTest, APressOnTheBodyInEditModeOnlyTakesTheCapture) {
  DrawIn(0);
  const HWND cruise = a.GetCruiseWnd(h, -1, 1);
  ASSERT_NE(cruise, 0u);
  // (70, 90) is below the caption and away from the close box, so it counts as the body.
  PostMouse(cruise, WM_LBUTTONDOWN, 70, 90);
  EXPECT_EQ(GetCapture(), cruise);
  EXPECT_EQ(Messages(), std::vector<UINT>{});  // the layout window heard of no press
  // The release gives the capture back, so that it does not outlast the test.
  PostMouse(cruise, WM_LBUTTONUP, 70, 90);
}

TEST_F(FenloweCruiseTest, ADisabledWindowTakesNoMouseInput) {
  DrawIn(0);
  const HWND cruise = a.GetCruiseWnd(h, -1, 1);
  ASSERT_NE(cruise, 0u);
  // State 0x2 is the disabled one. The notices of the change are pumped and cleared before the
  // mouse input starts.
  ASSERT_TRUE(a.SetCruiseWndState(h, -1, 1, 0x2, -1));
  PumpMessages();
  seen.clear();
  const RECT r = RectOf(cruise);
  PostMouse(cruise, WM_LBUTTONDBLCLK, 70, 90);
  PostMouse(cruise, WM_RBUTTONUP, 70, 90);
  PostMouse(cruise, WM_LBUTTONDOWN, r.right - r.left - 10, 10);  // the close box
  PostMouse(cruise, WM_LBUTTONUP, r.right - r.left - 10, 10);
  // Double click, right release and a press on the close box all stay without a notice, and the
  // window is neither captured nor closed.
  EXPECT_EQ(Messages(), std::vector<UINT>{});
  EXPECT_NE(GetCapture(), cruise);
  EXPECT_EQ(a.GetCruiseWnd(h, -1, 1), cruise);
}

TEST_F(FenloweCruiseTest, ACycleNumberTurnsTheFrameBlueAndGetsItsRingFrom40By40) {
  constexpr uint32_t kBlue = 0x3983F3, kBand = 0x515459;
  struct Case {
    double size;  // pixels of the 800-pixel layout, square
    bool ring;
  };
  int index = 1;
  // The squares come out 40 and 39 pixels wide. index * 0.25 puts them at x 200 and 400, so they
  // do not overlap and each can be probed on its own.
  for (const Case& c : {Case{40.25, true}, Case{39.25, false}}) {
    earlier::CruiseWndInfo r = Record(index, 0);
    r.cycleNumber = 2;
    r.pos = CruiseWndPos{index * 0.25, 0.5, c.size / 800, c.size / 800};
    ASSERT_TRUE(a.AddCruiseWnd(h, -1, &r));
    const HWND cruise = a.GetCruiseWnd(h, -1, index);
    ASSERT_NE(cruise, 0u);
    PumpMessages();
    const RECT box = RectOf(cruise);
    SaveArtifact(owner, "fenlowe_cruise_cycle_" + std::to_string(box.right - box.left) + "px.png");
    EXPECT_EQ(PixelAt(owner, box.left, box.bottom - 3), kBlue) << c.size;  // the frame
    EXPECT_EQ(PixelAt(owner, box.left + 5, box.top + 5), kBand) << c.size;
    // The ring is drawn in blue round the number: count blue pixels off the frame.
    int blue = 0;
    // Looks at a strip four pixels wide that starts two pixels in from the left, past the frame,
    // and stops two short of the bottom. Each comparison adds 0 or 1, so blue ends as a count of
    // matching pixels.
    for (int y = box.top + 26; y < box.bottom - 2; ++y) {
      for (int x = box.left + 2; x < box.left + 6; ++x) blue += PixelAt(owner, x, y) == kBlue;
    }
    EXPECT_EQ(blue > 0, c.ring) << c.size;
    ++index;
  }
}

TEST_F(FenloweCruiseTest, TwoWindowsExchangeTheirContentsAndTheToolbarsTheirStatesAsk) {
  const earlier::CruiseWndList list{Record(1, 10), Record(2, 20)};
  ASSERT_TRUE(a.SetCruiseWndList(h, -1, &list));
  // Index 1 holds bind ID 10, state 0x400 and alarm 0; index 2 holds 20, 0x200 and 2. After the
  // swap the indexes stay where they are and these values have crossed over.
  ASSERT_TRUE(a.SetCruiseWndState(h, -1, 1, 0x400, 0));
  ASSERT_TRUE(a.SetCruiseWndState(h, -1, 2, 0x200, 2));
  PumpMessages();
  // The arguments are two pairs of key and index.
  ASSERT_TRUE(a.SwapWnd(h, -1, 1, -1, 2));
  PumpMessages();
  struct Expect {
    int index, bindId, state, alarm;
    bool playback;
  };
  for (const Expect& e : {Expect{1, 20, 0x200, 2, false}, Expect{2, 10, 0x400, 0, true}}) {
    int bind = -1, state = -1, alarm = -1;
    ASSERT_TRUE(a.GetCruiseWndBindID(h, -1, e.index, &bind));
    ASSERT_TRUE(a.GetCruiseWndState(h, -1, e.index, &state, &alarm));
    EXPECT_EQ(std::vector<int>({bind, state, alarm}), std::vector<int>({e.bindId, e.state, e.alarm})) << e.index;
    const HWND cruise = a.GetCruiseWnd(h, -1, e.index);
    int toolbars = 0;
    // Passing the last child found makes FindWindowExA go on behind it, so the loop visits each
    // toolbar once.
    for (HWND t = FindWindowExA(cruise, 0, "CToolbar", nullptr); t; t = FindWindowExA(cruise, t, "CToolbar", nullptr)) {
      ++toolbars;
    }
    // Exactly one: the toolbar of the former state must not stay beside the new one.
    EXPECT_EQ(toolbars, 1) << e.index;
    int speed = 0;  // only a playback toolbar has a speed
    EXPECT_EQ(a.GetCruiseWndPlaySpeed(h, -1, e.index, &speed), e.playback) << e.index;
  }
  EXPECT_FALSE(a.SwapWnd(h, -1, 1, -1, 9));  // no such index
}

TEST_F(FenloweCruiseTest, APointFindsAFloatingWindowOnlyStrictlyInsideItsRectangle) {
  earlier::CruiseWndInfo third = Record(3, 0);
  third.pos.left = third.pos.top = 0.3;  // (240, 240) .. (440, 440) on the screen too
  ASSERT_TRUE(a.AddCruiseWnd(h, -1, &third));
  struct Case {
    int x, y, wndOrKey, idx;
  };
  // The edges 240 and 440 already belong to the grid below, where idx is -1. (240, 300) and (300,
  // 240) lie in row 1, column 1, so 1 * 4 + 1 = 5; (440, 300) is one column on, 6; (300, 440) is
  // one row down, 9.
  for (const Case& c : {Case{241, 300, -1, 3}, Case{439, 439, -1, 3}, Case{240, 300, 5, -1}, Case{300, 240, 5, -1},
                        Case{440, 300, 6, -1}, Case{300, 440, 9, -1}}) {
    int wndOrKey = 0, idx = 0;
    ASSERT_TRUE(a.GetWndByPos(h, c.x, c.y, &wndOrKey, &idx)) << c.x << "," << c.y;
    EXPECT_EQ(std::vector<int>({wndOrKey, idx}), std::vector<int>({c.wndOrKey, c.idx})) << c.x << "," << c.y;
  }
}

TEST_F(FenloweCruiseTest, ADragOntoADisabledWindowSwapsNothing) {
  earlier::CruiseWndInfo first = Record(1, 0), second = Record(2, 0);
  second.pos.left = 0.625;  // (500, 200) .. (700, 400), beside the first
  const earlier::CruiseWndList list{first, second};
  ASSERT_TRUE(a.SetCruiseWndList(h, -1, &list));
  const HWND cruise = a.GetCruiseWnd(h, -1, 1);
  ASSERT_NE(cruise, 0u);
  a.SetOperMode(h, 0);
  struct Case {
    int state;
    bool swapped;
    std::vector<int> record;
  };
  // The disabled case comes first, while the swap record is still all -1. The record reads source
  // key, source index, target key, target index, so {-1, 1, -1, 2} is index 1 dropped on index 2.
  for (const Case& c : {Case{0x2, false, {-1, -1, -1, -1}}, Case{1, true, {-1, 1, -1, 2}}}) {
    ASSERT_TRUE(a.SetCruiseWndState(h, -1, 2, c.state, -1));
    PumpMessages();
    seen.clear();
    // The first window stands at (200, 200), so the pointer goes from (300, 300) to (600, 300),
    // which is inside (500, 200) .. (700, 400).
    Drag(cruise, 100, 100, 400, 100);  // out onto the second window
    EXPECT_EQ(Count(WM_LAYOUT_SWAPPED), c.swapped ? 1 : 0) << c.state;
    std::vector<int> got(4, 0);
    ASSERT_TRUE(a.GetSwapWnd(h, &got[0], &got[1], &got[2], &got[3]));
    EXPECT_EQ(got, c.record) << c.state;
  }
}

TEST_F(FenloweCruiseTest, EveryReleaseReportsTheWholeWindowPackedAndSelectsItInSwapMode) {
  constexpr uint32_t kSelected = 0xFFFF00, kFrame = 0x515459;
  const earlier::CruiseWndInfo third = Record(3, 0);  // (200, 200) .. (400, 400)
  ASSERT_TRUE(a.AddCruiseWnd(h, -1, &third));
  const HWND cruise = a.GetCruiseWnd(h, -1, 3);
  ASSERT_NE(cruise, 0u);
  ASSERT_TRUE(a.SetCruiseWndState(h, -1, 3, 0x400, -1));  // a playback toolbar
  a.SetOperMode(h, 0);
  struct Case {
    const char* what;
    std::function<void()> act;
    std::vector<UINT> owner;  // all carrying 0xFFFF0003 but the swap notice
    bool selected;
  };
  // The cases build on each other: the caption drag leaves the window 30 pixels further right, so
  // the body drag after it runs from (330, 300) to (530, 300), still over grid window 6. A caption
  // drag has no WM_LAYOUT_LBUTTONUP, as that is posted only when the window was neither moved nor
  // resized. A double click does not select, since OnRightOrDoubleEarlier returns before
  // SelectOnRelease.
  const Case cases[] = {
      {"click on the body", [&] { Click(cruise, 100, 100); }, {WM_LAYOUT_LBUTTONUP, WM_LAYOUT_SELECTED}, true},
      {"right release", [&] { PostMouse(cruise, WM_RBUTTONUP, 100, 100); }, {WM_LAYOUT_RBUTTONUP}, true},
      {"double click", [&] { PostMouse(cruise, WM_LBUTTONDBLCLK, 100, 100); }, {WM_LAYOUT_DBLCLK}, false},
      {"caption dragged", [&] { Drag(cruise, 50, 10, 80, 10); }, {WM_LAYOUT_CRUISE_MOVED, WM_LAYOUT_SELECTED}, true},
      {"body dragged out onto a grid window", [&] { Drag(cruise, 100, 100, 300, 100); },
       {WM_LAYOUT_SWAPPED, WM_LAYOUT_LBUTTONUP, WM_LAYOUT_SELECTED}, true},
      {"toolbar pressed",
       [&] {
         PostMessageA(cruise, WM_LAYOUT_TB_CLICK, 0, 0);
         PumpMessages();
       },
       {WM_LAYOUT_SELECTED}, true},
  };
  for (const Case& c : cases) {
    // Without this the frame would still show the selection of the case before.
    ASSERT_TRUE(a.ClearSelWndList(h));
    PumpMessages();
    seen.clear();
    c.act();
    EXPECT_EQ(Messages(), c.owner) << c.what;
    for (const Seen& s : seen) {
      // The swap notice carries 0; who was swapped is asked with GetSwapWnd.
      EXPECT_EQ(static_cast<uint32_t>(s.lParam), s.msg == WM_LAYOUT_SWAPPED ? 0u : 0xFFFF0003u) << c.what;
    }
    // Read after the action, because the caption drag has moved the window.
    const RECT r = RectOf(cruise);
    EXPECT_EQ(PixelAt(owner, r.left, r.top + 100), c.selected ? kSelected : kFrame) << c.what;
  }
  int src = 0, srcIdx = 0, dst = 0, dstIdx = 0;
  ASSERT_TRUE(a.GetSwapWnd(h, &src, &srcIdx, &dst, &dstIdx));
  // Key -1 with index 3 was dropped on grid window 6, whose index is -1 because it is not a
  // floating window.
  EXPECT_EQ(std::vector<int>({src, srcIdx, dst, dstIdx}), std::vector<int>({-1, 3, 6, -1}));
  SaveArtifact(owner, "fenlowe_cruise_released.png");
}

}  // namespace
