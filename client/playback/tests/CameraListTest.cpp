// The camera list: its rules as a table, and the pane itself with rows,
// re-adding, the column growth, dragging, the double-click's range checks
// and the preview-cycle interval rule, with the list's own notifications.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "CameraListFixture.h"
#include "DialogTestSupport.h"
#include "LiveTestSupport.h"
#include "codepage/codepage.h"
#include "core/PlayTaskInfo.h"
#include "core/PreviewCycleMgr.h"
#include "core/TaskInfoMgr.h"
#include "mfc/CWinAppEx.h"
#include "playback/CCameraListWnd.h"
#include "playback/CameraListRules.h"
#include "solvind32/Solvind32.h"

namespace {

constexpr UINT kPlayCamera = 11030;

TEST(CameraListRules, WidthRangeIntervalAndTheManualRound) {
  EXPECT_EQ(camera_list::GrownWidth(200, 10), 200);
  EXPECT_EQ(camera_list::GrownWidth(200, 30), 260);
  EXPECT_EQ(camera_list::GrownWidth(260, 20), 260);  // never shrinks
  const struct {
    int64_t span;
    const char* refusal;
  } ranges[] = {{0, "回放结束时间必须大于回放开始时间!"}, {-5, "回放结束时间必须大于回放开始时间!"},
                {259200, nullptr}, {259201, "最多支持回放三天的录像!"}, {1, nullptr}};
  for (const auto& r : ranges) {
    const char* got = camera_list::CheckPlayRange(1000, 1000 + r.span);
    EXPECT_EQ(got == nullptr ? std::string() : got, r.refusal == nullptr ? std::string() : r.refusal) << r.span;
  }
  EXPECT_FALSE(camera_list::IntervalAccepted(9));
  EXPECT_TRUE(camera_list::IntervalAccepted(10));
  EXPECT_EQ(camera_list::ManualRoundStart(6, 4, 8), 2);
  EXPECT_EQ(camera_list::ManualRoundStart(1, 4, 8), 5);
}

TEST_F(CameraListTest, RowsReAddingGrowthAndDragging) {
  for (int i = 0; i < 5; ++i) Add(("cl-" + std::to_string(i)).c_str(), ("门" + std::to_string(i)).c_str());
  ASSERT_EQ(list.RowCount(), 5);
  EXPECT_EQ(CPreviewCycleMgr::GetInstance()->GetCameraCount(), 5);
  EXPECT_EQ(Row(0), "门0");
  // A listed camera updated without a name shows its code and the failure.
  TASK_BEGIN_INFO nameless;
  std::snprintf(nameless.indexCode, sizeof nameless.indexCode, "cl-1");
  list.AddCamera(nameless, 0);
  EXPECT_EQ(Row(1), "cl-1(获取监控点信息失败)");
  EXPECT_EQ(list.ColumnWidth(), 24 * 8 + 20);
  // Re-added, a camera moves to the end; a long name widens the column.
  Add("cl-0", "一个名字很长很长很长很长的监控点", 1);
  EXPECT_EQ(Row(4), "一个名字很长很长很长很长的监控点");
  EXPECT_EQ(list.ColumnWidth(), static_cast<int>(codepage::Utf8ToGbk("一个名字很长很长很长很长的监控点").size()) * 8 + 20);
  EXPECT_EQ(Row(0), "cl-1(获取监控点信息失败)");
  // Dragging row 0 onto row 3 puts the camera at 3 (its row shows the
  // stored record's name again); onto itself, nothing.
  Notify(SKIN_LIST_BUTTON_DOWN, 0);
  Notify(SKIN_LIST_BUTTON_UP, 3);
  const char* order[] = {"门2", "门3", "门4", "门1", "一个名字很长很长很长很长的监控点"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Row(i), order[i]) << i;
  Notify(SKIN_LIST_BUTTON_DOWN, 2);
  Notify(SKIN_LIST_BUTTON_UP, 2);
  EXPECT_EQ(Row(2), "门4");
  EXPECT_EQ(CPreviewCycleMgr::GetInstance()->GetCameraCount(), 5);
  list.SetPlayTimeRange(1766714400, 1766714400 + 3600);
  SaveArtifact(list.GetSafeHwnd(), "camera_list");
}

TEST_F(CameraListTest, ADoubleClickPlaysWithinThreeDays) {
  Add("cl-play", "北门");
  const int id = CTaskInfoMgr::GetInstance()->FindTaskId("cl-play");
  const struct {
    int64_t span;
    const char* box;
  } rows[] = {{0, "回放结束时间必须大于回放开始时间!"}, {259201, "最多支持回放三天的录像!"}, {259200, nullptr}};
  for (const auto& r : rows) {
    host.received.clear();
    list.SetPlayTimeRange(1766714400, 1766714400 + r.span);
    BoxAnswer box;
    if (r.box) AnswerNextBox(&box);
    Notify(SKIN_LIST_DOUBLE_CLICK, 0);
    PumpLive();
    if (r.box) {
      EXPECT_EQ(codepage::GbkToUtf8(box.text), r.box);
      EXPECT_TRUE(host.Of(kPlayCamera).empty());
      continue;
    }
    ASSERT_EQ(host.Of(kPlayCamera).size(), 1u);
    auto* task = reinterpret_cast<PLAY_TASK_INFO*>(host.Of(kPlayCamera)[0].lParam);
    EXPECT_EQ(task->requestType, 5);
    EXPECT_EQ(task->recordId, id);
    EXPECT_EQ(task->cell, -1);
    delete task;
  }
}

// Each page gets its own bar, counted as the main dialog counts its pages:
// the live page (0) the preview cycle's and PTZ tools above the rows, the
// playback page (1) the play time range below them; the rows take the rest.
TEST_F(CameraListTest, EachPageShowsItsOwnBar) {
  Add("c1", "东门");
  CSkinTestDriver d(list.GetSafeHwnd());
  const struct {
    int page;
    bool tools;
    int rowsTop, rowsBottom;
    const char* png;
  } cases[] = {
      {1, false, 0, 520, "camera_list_playback_page.png"},
      {0, true, 37, 588, "camera_list_live_page.png"},
      {1, false, 0, 520, nullptr},
  };
  for (const auto& c : cases) {
    list.OnPageChange(c.page);
    EXPECT_EQ(list.GetCurPage(), c.page);
    EXPECT_EQ(d.Visible("UIForm40"), c.tools) << c.page;
    EXPECT_EQ(d.Visible("CamBtnPtz"), c.tools) << c.page;
    EXPECT_EQ(d.Visible("CanListBottomBar"), !c.tools) << c.page;
    EXPECT_EQ(d.Visible("StaticStartTime"), !c.tools) << c.page;
    RECT rows{};
    SkinCtrl_GetRect(list.Find("ListViewCameraList"), &rows);
    EXPECT_EQ(rows.top, c.rowsTop) << c.page;
    EXPECT_EQ(rows.bottom, c.rowsBottom) << c.page;
    if (c.png != nullptr) {
      EXPECT_TRUE(d.SavePng(ArtifactPath(c.png)));
    }
  }
}

TEST_F(CameraListTest, ThePreviewCycleIntervalNeedsTenSeconds) {
  list.OnPageChange(0);
  CSkinTestDriver d(list.GetSafeHwnd());
  ASSERT_TRUE(d.Click("CamListPlayCycleConfig"));
  EXPECT_TRUE(d.Visible("PreveiwCycleConfigBK"));
  ASSERT_TRUE(d.Click("RadioPreviewCycleAuto"));
  SkinEdit_SetText(list.Find("EditPreviewCycleInterval"), "9");
  BoxAnswer box;
  AnswerNextBox(&box);
  ASSERT_TRUE(d.Click("BtnPreCycelCfgOK"));
  PumpAfxUntil([&] { return box.shown && ScriptDone(); });
  EXPECT_EQ(codepage::GbkToUtf8(box.text), "轮训时间间隔不能小于10秒");
  EXPECT_EQ(list.Interval(), 30);
  ASSERT_TRUE(d.Click("CamListPlayCycleConfig"));
  SkinEdit_SetText(list.Find("EditPreviewCycleInterval"), "10");
  ASSERT_TRUE(d.Click("BtnPreCycelCfgOK"));
  EXPECT_EQ(list.Interval(), 10);
  EXPECT_FALSE(d.Visible("PreveiwCycleConfigBK"));
}

}  // namespace
