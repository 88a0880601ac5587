// Handles, the null-handle rule over every export that takes one, and the
// process-wide cycle plan across layouts.
#include <functional>

#include "AmbrevoTestSupport.h"

namespace {

// Calls the exports with a null handle and otherwise ordinary arguments, so that the handle is
// what they refuse. The failure value depends on the return type: the window getters give 0, the
// two index conversions -1, the rest false. Refresh, SetVisibleAreaWnd and Undo are judged by no
// value, so for them a case passes when the call comes back at all.
TEST(HandlesTest, EveryExportThatTakesAHandleRefusesANullOne) {
  AmbrevoApi& a = Api();
  LayoutHandle n = nullptr;
  // Shared by the cases as in and out arguments. Only the return values are compared, so the order
  // of the cases does not matter.
  int i = 0, j = 0, k = 0, l = 0;
  std::vector<int> v;
  std::string s = "x";
  LayoutWndInfo wi;
  LayoutInfo li;
  LayoutSplitInfo si;
  CruiseWndPos pos;
  CruiseWndList list;
  CruiseWndMap map;
  CruiseWndInfo ci;
  CyclePlanInfo pi;
  std::list<CyclePlanEntry> pl;
  // Each case answers true when the export gave its failure value.
  const std::vector<std::pair<const char*, std::function<bool()>>> cases = {
      {"GetHwnd", [&] { return a.Layout_GetHwnd(n) == 0; }},
      {"GetLayoutWnd", [&] { return a.Layout_GetLayoutWnd(n) == 0; }},
      {"PreSplitWnd", [&] { return !a.Layout_PreSplitWnd(n); }},
      {"SplitWnd", [&] { return !a.Layout_SplitWnd(n, 0, 2, 2); }},
      {"IsSpliceWnd", [&] { return !a.Layout_IsSpliceWnd(n, 0); }},
      {"GetSpliceWnd", [&] { return !a.Layout_GetSpliceWnd(n, 0, &v); }},
      {"GetSpliceWndPos", [&] { return !a.Layout_GetSpliceWndPos(n, &wi); }},
      {"GetMergeWnd", [&] { return !a.Layout_GetMergeWnd(n, 0, &v); }},
      {"GetParentID", [&] { return !a.Layout_GetParentID(n, 4003, &i); }},
      {"GetCruiseWndParentID", [&] { return !a.Layout_GetCruiseWndParentID(n, 1, &i); }},
      {"GetCruiseWndContainerID", [&] { return !a.Layout_GetCruiseWndContainerID(n, 1, &i); }},
      {"SetCruiseWndContainerID", [&] { return !a.Layout_SetCruiseWndContainerID(n, 1, 1); }},
      {"SetLayout", [&] { return !a.Layout_SetLayout(n, &li); }},
      {"GetLayout", [&] { return !a.Layout_GetLayout(n, &li); }},
      {"SetCurSelWnd", [&] { return !a.Layout_SetCurSelWnd(n, 0, -1); }},
      {"GetSelWndList", [&] { return !a.Layout_GetSelWndList(n, &v); }},
      {"ClearSelWndList", [&] { return !a.Layout_ClearSelWndList(n); }},
      {"GetSplitInfo", [&] { return !a.Layout_GetSplitInfo(n, 0, &si); }},
      {"GetCruiseWnd", [&] { return a.Layout_GetCruiseWnd(n, -1, 1) == 0; }},
      {"GetCruiseWndPos", [&] { return !a.Layout_GetCruiseWndPos(n, -1, 1, &pos); }},
      {"SetCruiseWndPos", [&] { return !a.Layout_SetCruiseWndPos(n, -1, 1, &pos); }},
      {"GetCruiseWndSizeMovePos", [&] { return !a.Layout_GetCruiseWndSizeMovePos(n, -1, 1, &pos); }},
      {"SetCruiseWndList", [&] { return !a.Layout_SetCruiseWndList(n, -1, &list); }},
      {"GetCruiseWndList", [&] { return !a.Layout_GetCruiseWndList(n, -1, &list); }},
      {"SetAllCruiseWnd", [&] { return !a.Layout_SetAllCruiseWnd(n, &map); }},
      {"GetAllCruiseWnd", [&] { return !a.Layout_GetAllCruiseWnd(n, &map); }},
      {"SetCyclePlan", [&] { return !a.Layout_SetCyclePlan(n, &pi); }},
      {"GetCyclePlan", [&] { return !a.Layout_GetCyclePlan(n, &pi); }},
      {"ConvertToLogicIndex", [&] { return a.Layout_ConvertToLogicIndex(n, 0) == -1; }},
      {"ConvertToRealIndex", [&] { return a.Layout_ConvertToRealIndex(n, 0) == -1; }},
      {"SetPreviewList", [&] { return !a.Layout_SetPreviewList(n, &pl); }},
      {"GetPreviewList", [&] { return !a.Layout_GetPreviewList(n, &pl); }},
      {"SetWndPos", [&] { return !a.Layout_SetWndPos(n, 1, 1, 10, 10); }},
      {"GetWndPos", [&] { return !a.Layout_GetWndPos(n, &i, &j, &k, &l); }},
      {"SetGrid", [&] { return !a.Layout_SetGrid(n, 2, 2); }},
      {"GetGrid", [&] { return !a.Layout_GetGrid(n, &i, &j); }},
      {"SetOperMode", [&] { return !a.Layout_SetOperMode(n, 1); }},
      {"GetOperMode", [&] { return !a.Layout_GetOperMode(n, &i); }},
      {"SetAlarmMode", [&] { return !a.Layout_SetAlarmMode(n, 1); }},
      {"GetAlarmMode", [&] { return !a.Layout_GetAlarmMode(n, &i); }},
      {"SetWndAlarmKeywords", [&] { return !a.Layout_SetWndAlarmKeywords(n, 0, &s); }},
      {"GetWndAlarmKeywords", [&] { return !a.Layout_GetWndAlarmKeywords(n, 0, &s); }},
      {"SetCruiseWndAlarmKeywords", [&] { return !a.Layout_SetCruiseWndAlarmKeywords(n, -1, 1, &s); }},
      {"GetCruiseWndAlarmKeywords", [&] { return !a.Layout_GetCruiseWndAlarmKeywords(n, -1, 1, &s); }},
      {"SetWndState", [&] { return !a.Layout_SetWndState(n, 0, 1, -1); }},
      {"GetWndState", [&] { return !a.Layout_GetWndState(n, 0, &i, &j); }},
      {"SetCruiseWndState", [&] { return !a.Layout_SetCruiseWndState(n, -1, 1, 1, -1); }},
      {"GetCruiseWndState", [&] { return !a.Layout_GetCruiseWndState(n, -1, 1, &i, &j); }},
      {"SetPlayState", [&] { return !a.Layout_SetPlayState(n, 0, true); }},
      {"SetCruiseWndPlayState", [&] { return !a.Layout_SetCruiseWndPlayState(n, -1, 1, true); }},
      {"SetPlaySpeed", [&] { return !a.Layout_SetPlaySpeed(n, 0, 1); }},
      {"GetPlaySpeed", [&] { return !a.Layout_GetPlaySpeed(n, 0, &i); }},
      {"SetCruiseWndPlaySpeed", [&] { return !a.Layout_SetCruiseWndPlaySpeed(n, -1, 1, 1); }},
      {"GetCruiseWndPlaySpeed", [&] { return !a.Layout_GetCruiseWndPlaySpeed(n, -1, 1, &i); }},
      {"ShowWndText", [&] { return !a.Layout_ShowWndText(n, true); }},
      {"SetWndText", [&] { return !a.Layout_SetWndText(n, 0, &s, std::string(100, 'y')); }},
      {"SetCruiseWndText", [&] { return !a.Layout_SetCruiseWndText(n, -1, 1, &s, std::string(100, 'y')); }},
      {"SetWndName", [&] { return !a.Layout_SetWndName(n, 0, &s); }},
      {"SetCruiseWndName", [&] { return !a.Layout_SetCruiseWndName(n, -1, 1, &s); }},
      {"ShowBindID", [&] { return !a.Layout_ShowBindID(n, true); }},
      {"BindWndID", [&] { return !a.Layout_BindWndID(n, 0, 1); }},
      {"GetWndBindID", [&] { return !a.Layout_GetWndBindID(n, 0, &i); }},
      {"ShowAreaID", [&] { return !a.Layout_ShowAreaID(n, true); }},
      {"BindAreaID", [&] { return !a.Layout_BindAreaID(n, 0, 1); }},
      {"GetWndAreaID", [&] { return !a.Layout_GetWndAreaID(n, 0, &i); }},
      {"BindCruiseWndID", [&] { return !a.Layout_BindCruiseWndID(n, -1, 1, 1); }},
      {"GetCruiseWndBindID", [&] { return !a.Layout_GetCruiseWndBindID(n, -1, 1, &i); }},
      {"BindCruiseWndAreaID", [&] { return !a.Layout_BindCruiseWndAreaID(n, -1, 1, 1); }},
      {"GetCruiseWndAreaID", [&] { return !a.Layout_GetCruiseWndAreaID(n, -1, 1, &i); }},
      {"GetWndByBindID", [&] { return !a.Layout_GetWndByBindID(n, &i, &j, 1); }},
      {"GetWndByPos", [&] { return !a.Layout_GetWndByPos(n, 1, 1, &i, &j); }},
      {"GetSwapWnd", [&] { return !a.Layout_GetSwapWnd(n, &i, &j, &k, &l); }},
      {"SwapWnd", [&] { return !a.Layout_SwapWnd(n, 0, -1, 1, -1); }},
      {"Refresh", [&] { a.Layout_Refresh(n); return true; }},
      {"SetVisibleAreaWnd", [&] { a.Layout_SetVisibleAreaWnd(n, 1); return true; }},
      {"IsMergeble", [&] { return !a.Layout_IsMergeble(n, &i, &j); }},
      {"IsUnMergeble", [&] { return !a.Layout_IsUnMergeble(n, 0); }},
      {"MergeArea", [&] { return !a.Layout_MergeArea(n); }},
      {"UnMergeArea", [&] { return !a.Layout_UnMergeArea(n); }},
      {"UnMergeAreaByID", [&] { return !a.Layout_UnMergeAreaByID(n, 0); }},
      {"OpenWnd", [&] { return !a.Layout_OpenWnd(n); }},
      {"CyclePlan", [&] { return !a.Layout_CyclePlan(n, true); }},
      {"Undo", [&] { a.Layout_Undo(n); return true; }},
      {"GetWndPosForFloat", [&] { return !a.Layout_GetWndPosForFloat(n, 0, &wi, -1); }},
      {"AddCruiseWnd", [&] { return !a.Layout_AddCruiseWnd(n, -1, &ci); }},
      {"SetWndTop", [&] { return !a.Layout_SetWndTop(n, -1, 1); }},
      {"SetCruiseWndSplit", [&] { return !a.Layout_SetCruiseWndSplit(n, -1, 1, &ci); }},
      {"GetCruiseWndSplit", [&] { return !a.Layout_GetCruiseWndSplit(n, -1, 1, &ci); }},
  };
  // The count guards the table: a case added or dropped must change this number too, which makes a
  // lost one visible.
  EXPECT_EQ(cases.size(), 88u);
  // The name is printed on failure, and EXPECT lets the remaining cases run, so one run can list
  // several exports that fail.
  for (const auto& [name, call] : cases) EXPECT_TRUE(call()) << name;
}

// Two layouts under one owner are destroyed in turn, to show that the end of one leaves the other
// usable and that destroying a handle twice does nothing more.
TEST(HandlesTest, CreateAndDestroy) {
  RECT r{0, 0, 100, 100};
  // Without an owner window no handle is made, even though the rectangle is valid.
  EXPECT_EQ(Api().Layout_CreateHandle(0, false, &r), nullptr);
  Owner owner;
  LayoutHandle a = MakeLayout(owner, 200, 200);
  LayoutHandle b = MakeLayout(owner, 200, 200);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // Without a frame the handle's window is the layout window itself; with one the two differ.
  EXPECT_EQ(Api().Layout_GetHwnd(a), Api().Layout_GetLayoutWnd(a));
  // Taken now because destroying b sets the handle to null, and its window could then no longer be
  // asked for.
  const HWND bw = Api().Layout_GetHwnd(b);
  // Takes the address of the handle so that it can set it to null; the second call therefore meets
  // a null handle. A null address is accepted as well.
  Api().Layout_DestroyHandle(&a);
  EXPECT_EQ(a, nullptr);
  Api().Layout_DestroyHandle(&a);  // again: nothing
  Api().Layout_DestroyHandle(nullptr);
  EXPECT_FALSE(IsWindow(Api().Layout_GetHwnd(a)));
  // The second layout still draws with the drawing layer up.
  ASSERT_TRUE(Api().Layout_SetWndState(b, 0, 0x81, -1));
  SaveArtifact(owner.hwnd(), "ambrevo_second_handle.png");
  Api().Layout_DestroyHandle(&b);
  EXPECT_FALSE(IsWindow(bw));
}

// One plan spans two layouts of 2 x 2 windows. Its entries name a layout window, a number in the
// common sequence and a grid window. Reading the plan back groups them by layout, and destroying a
// layout removes its entries and closes the gaps in the numbers.
TEST(HandlesTest, TheGlobalPlanNumbersAcrossLayoutsAndForgetsADestroyedOne) {
  Owner owner;
  LayoutHandle a = MakeLayout(owner, 200, 200, 2, 2);
  LayoutHandle b = MakeLayout(owner, 200, 200, 2, 2);
  // A list that holds a null handle is refused, while the list of two live layouts after it is
  // taken.
  std::vector<LayoutHandle> none{nullptr};
  EXPECT_FALSE(Api().Layout_GlobalCyclePlan(&none));
  // The layouts are named before the plan is set. Their order here, a before b, is also the order
  // in which their entries come back.
  std::vector<LayoutHandle> both{a, b};
  ASSERT_TRUE(Api().Layout_GlobalCyclePlan(&both));
  GlobalCyclePlanInfo in;
  in.name = "night";
  // Kept as plain values, so that they can still be compared after their layouts are destroyed.
  const HWND aw = Api().Layout_GetLayoutWnd(a), bw = Api().Layout_GetLayoutWnd(b);
  // The inner braces give the number and then the window: a has window 0 first, b window 3 second,
  // and a window 1 third. The layouts alternate, so that the grouping on reading visibly changes
  // the order.
  in.entries = {{aw, {0, 0, -1}}, {bw, {1, 3, -1}}, {aw, {2, 1, -1}}};
  ASSERT_TRUE(Api().Layout_SetGlobalCyclePlan(&in));
  GlobalCyclePlanInfo out;
  Api().Layout_GetGlobalCyclePlan(&out);
  EXPECT_EQ(out.name, "night");
  ASSERT_EQ(out.entries.size(), 3u);
  std::vector<std::tuple<HWND, int, int>> got;
  for (const auto& e : out.entries) got.emplace_back(e.layoutWnd, e.entry.number, e.entry.window);
  // Both entries of a come first with numbers 0 and 2, then b with 1. The numbers stay those of
  // the whole plan, so the common sequence can still be told from them.
  EXPECT_EQ(got, (std::vector<std::tuple<HWND, int, int>>{{aw, 0, 0}, {aw, 2, 1}, {bw, 1, 3}}));

  Api().Layout_DestroyHandle(&a);
  PumpMessages();
  Api().Layout_GetGlobalCyclePlan(&out);  // walks no freed layout
  // The same out held three entries before, so a size of 1 also shows that the getter replaces the
  // old content.
  ASSERT_EQ(out.entries.size(), 1u);
  EXPECT_EQ(out.entries.front().layoutWnd, bw);
  EXPECT_EQ(out.entries.front().entry.window, 3);
  // The entry of b had number 1 between the two of a; with those gone it moves down to 0.
  EXPECT_EQ(out.entries.front().entry.number, 0);
  Api().Layout_DestroyHandle(&b);
  // With the last layout gone the plan has no entries, and asking for it still works because the
  // getter takes no handle.
  Api().Layout_GetGlobalCyclePlan(&out);
  EXPECT_TRUE(out.entries.empty());
}

}  // namespace
