// Square splits through the exports: the split itself, layout records and
// split queries.
#include <string>
#include <vector>

#include "FenloweApi.h"

namespace {

class FenloweSplitTest : public FenloweTest {
 protected:
  // Starts from a new record on each call because the query appends to the ids it is given. A
  // failed query gives an empty list, which the tests read as "not split".
  std::vector<int> SubIds(int window) {
    earlier::LayoutSplitInfo info;
    return a.GetSplitInfo(h, window, &info) ? std::vector<int>(info.subIds.begin(), info.subIds.end())
                                         : std::vector<int>{};
  }
  static std::vector<int> Range(int first, int count) {
    std::vector<int> out;
    for (int k = 0; k < count; ++k) out.push_back(first + k);
    return out;
  }
};

TEST_F(FenloweSplitTest, AWindowBecomesASquareGridOfNByN) {
  // The first sub-cell id is 7 * 1000 + 1000 = 8000, and the nine cells are numbered row by row up
  // to 8008.
  ASSERT_TRUE(a.SplitWnd(h, 7, 3));
  EXPECT_EQ(SubIds(7), Range(8000, 9));
  // Window 7 is column 3 of row 1 (x 600..800, y 200..400); its 3 x 3 cells
  // are 66 pixels: 8000 at the window's top-left, 8005 at column 2 of row 1.
  int id = -1, idx = 0;
  ASSERT_TRUE(a.GetWndByPos(h, 610, 210, &id, &idx));
  EXPECT_EQ(id, 8000);
  // 140 pixels into the window is column 140 / 66 = 2 and 80 pixels down is row 80 / 66 = 1, so
  // the cell is 1 * 3 + 2 = 5.
  ASSERT_TRUE(a.GetWndByPos(h, 740, 280, &id, &idx));
  EXPECT_EQ(id, 8005);
  // A sub-cell is named by its id alone; the index stays -1.
  EXPECT_EQ(idx, -1);

  // Splitting into 1 takes the split away, and doing so again still succeeds.
  ASSERT_TRUE(a.SplitWnd(h, 7, 1));
  EXPECT_TRUE(SubIds(7).empty());
  EXPECT_TRUE(a.SplitWnd(h, 7, 1)) << "removing a split that is not there";
}

TEST_F(FenloweSplitTest, SplitsOutsideOneToFourMissingWindowsAndWindowsFrom65OnAreRefused) {
  struct Case {
    int rows, cols, wnd, n;
    bool ok;
  };
  // A 4 x 4 grid ends at window 15, so 16 is missing. A 9 x 9 grid has windows 0 to 80, which puts
  // both sides of the limit in reach: 64 is split, 65 is not, and 80 is refused even for n = 1,
  // which would otherwise just remove a split.
  const Case cases[] = {
      {4, 4, 7, 5, false}, {4, 4, 7, 0, false}, {4, 4, 7, -1, false}, {4, 4, 16, 2, false},
      {4, 4, 7, 4, true},  {9, 9, 64, 4, true}, {9, 9, 65, 2, false}, {9, 9, 80, 1, false},
  };
  for (const Case& c : cases) {
    a.SetGrid(h, c.rows, c.cols);
    EXPECT_EQ(a.SplitWnd(h, c.wnd, c.n), c.ok) << c.wnd << " into " << c.n;
    // A refused split must also leave nothing behind, so the query has to come back empty.
    EXPECT_EQ(SubIds(c.wnd).size(), c.ok ? static_cast<size_t>(c.n * c.n) : 0u) << c.wnd;
  }
}

TEST_F(FenloweSplitTest, SplitQueriesAppendAndLeaveTheRecordAloneWithoutASplit) {
  earlier::LayoutSplitInfo info;
  EXPECT_FALSE(a.GetSplitInfo(h, 7, &info));
  EXPECT_EQ(info.wnd, -1);
  EXPECT_EQ(info.n, 1);
  ASSERT_TRUE(a.SplitWnd(h, 7, 2));
  // The same record is passed twice on purpose: the ids pile up to 4 + 4 = 8, while the window and
  // n are simply written again.
  ASSERT_TRUE(a.GetSplitInfo(h, 7, &info));
  ASSERT_TRUE(a.GetSplitInfo(h, 7, &info));
  std::vector<int> twice = Range(8000, 4);
  // The copy is needed because a vector must not be given a range of its own elements to insert.
  const std::vector<int> once = twice;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(std::vector<int>(info.subIds.begin(), info.subIds.end()), twice);
  EXPECT_EQ(info.wnd, 7);
  EXPECT_EQ(info.n, 2);
}

TEST_F(FenloweSplitTest, SwappedGridWindowsExchangeBindIdStateAlarmAndKeywords) {
  const std::string kw2 = "door", kw5 = "gate";
  ASSERT_TRUE(a.BindWndID(h, 2, 102));
  ASSERT_TRUE(a.BindWndID(h, 5, 105));
  // All values differ between the two windows, so a field that is left out of the swap shows up.
  ASSERT_TRUE(a.SetWndState(h, 2, 0x11, 0x301));
  ASSERT_TRUE(a.SetWndState(h, 5, 0x21, 0x302));
  ASSERT_TRUE(a.SetWndAlarmKeywords(h, 2, &kw2));
  ASSERT_TRUE(a.SetWndAlarmKeywords(h, 5, &kw5));
  // An index of -1 beside a window number means the grid window itself.
  ASSERT_TRUE(a.SwapWnd(h, 2, -1, 5, -1));
  struct Expect {
    int wnd, bind, state, alarm;
    std::string keywords;
  };
  for (const Expect& e : {Expect{2, 105, 0x21, 0x302, kw5}, Expect{5, 102, 0x11, 0x301, kw2}}) {
    int bind = 0, state = 0, alarm = 0;
    std::string keywords;
    ASSERT_TRUE(a.GetWndBindID(h, e.wnd, &bind));
    ASSERT_TRUE(a.GetWndState(h, e.wnd, &state, &alarm));
    ASSERT_TRUE(a.GetWndAlarmKeywords(h, e.wnd, &keywords));
    EXPECT_EQ(bind, e.bind) << e.wnd;
    EXPECT_EQ(state, e.state) << e.wnd;
    EXPECT_EQ(alarm, e.alarm) << e.wnd;
    EXPECT_EQ(keywords, e.keywords) << e.wnd;
  }
}

}  // namespace
