// The video-parameter dialog clicked and slid through its skin form; what
// it sends is read back from the real worker's command log.
#include <gtest/gtest.h>

#include <cstdio>

#include "DialogTestSupport.h"
#include "LiveTestSupport.h"
#include "core/TaskInfoMgr.h"
#include "live/CVideoParamDlg.h"
#include "live/LiveMessages.h"

namespace {

// Builds the exact text the worker is expected to log for one send. Only the key, the mask and the
// three colour values are in it, so two sends that differ in, say, the dehaze level give the same
// line and can only be told apart by counting.
std::string Sent(int key, int mask, int brightness, int contrast, int saturation) {
  char line[160];
  std::snprintf(line, sizeof line, "Cmd 27 PLAY_CMD_VIDEO_PARAM (76 bytes) key=%d mask=%d brightness=%d contrast=%d saturation=%d",
                key, mask, brightness, contrast, saturation);
  return line;
}

class VideoParamDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenLiveSkin();
    SharedWorker();
    // Gives each test its own window key, 601 for the first that runs, 602 for the next, so that a
    // line logged for one test cannot satisfy a wait in another. The counter is static because
    // gtest builds a new fixture for each test.
    key = 600 + ++count;
    ASSERT_TRUE(dlg.Create(CVideoParamDlg::IDD, nullptr));
    dlg.SetWndKey(key);
    VIDEO_PARAM_INFO values;
    values.brightness = 10;
    values.contrast = 20;
    values.saturation = 30;
    dlg.SetVideoParam(values);
    dlg.ShowWindow(SW_SHOW);
    PumpAfx();
  }
  void TearDown() override { dlg.DestroyWindow(); }
  CSkinTestDriver Driver() { return CSkinTestDriver(dlg.GetSafeHwnd()); }
  // Returns the position the slider really took, which need not be the one asked for; the tests
  // compare labels and log lines with that result.
  int Slide(const char* slider, int position) {
    Driver().MoveSlider(slider, position);
    PumpAfx();
    return SkinSlider_GetPos(Driver().Control(slider));
  }

  static int count;
  int key = 0;
  CVideoParamDlg dlg;
};
int VideoParamDlgTest::count = 0;

TEST_F(VideoParamDlgTest, AColourSliderSendsAtOnce) {
  EXPECT_EQ(Driver().Text("StaticVPColorValuebright"), "10");
  int pos = Slide("SliderVPColorBright", 40);
  EXPECT_EQ(Driver().Text("StaticVPColorValuebright"), std::to_string(pos));
  EXPECT_TRUE(WaitWorkerLog(Sent(key, 1, pos, 20, 30)));
  SaveArtifact(dlg.GetSafeHwnd(), "video_param_colour");
}

TEST_F(VideoParamDlgTest, ADehazeSliderSendsOnlyWhileItsBoxIsChecked) {
  Driver().Click("VideoParamRBtnDehaze");  // leaving the colour page sends the values once more
  EXPECT_TRUE(WaitWorkerLog(Sent(key, 1, 10, 20, 30)));
  // Taken as the base before the slide: an unwanted send with the box off would repeat this same
  // line and raise the count.
  const int leaving = CountInWorkerLog(Sent(key, 1, 10, 20, 30));
  EXPECT_EQ(dlg.GetCurrentPage(), 4);
  EXPECT_TRUE(Driver().Visible("UIFormVPDehaze"));
  EXPECT_FALSE(Driver().Visible("UIFormVPColor"));
  // Mask 5 is the 1 of a send with no optional effect plus 4 for dehaze; the denoise test sees 1 +
  // 8 = 9 in the same way.
  const std::string before = Sent(key, 5, 10, 20, 30);
  int pos = Slide("SliderVPDehazeLevel", 200);
  EXPECT_EQ(Driver().Text("StaticVPDehazeValuebLevel"), std::to_string(pos));
  Driver().Click("CheckBoxVPDehaze");
  EXPECT_TRUE(WaitWorkerLog(before));
  // The commands arrive in order: the slide before the check sent nothing.
  // (a send while the box was off would have carried mask 1).
  EXPECT_EQ(CountInWorkerLog(Sent(key, 1, 10, 20, 30)), leaving);
  // The level is not in the line, so the second send reads like the first; only a rising count
  // proves that it came.
  int sent = CountInWorkerLog(before);
  Slide("SliderVPDehazeLevel", 100);
  EXPECT_TRUE(SharedWorker().PumpUntil([&] { return CountInWorkerLog(before) > sent; }));
  VIDEO_PARAM_INFO read;
  dlg.GetVideoParam(read);
  EXPECT_EQ(read.dehazeLevel, std::atoi(Driver().Text("StaticVPDehazeValuebLevel").c_str()));
  SaveArtifact(dlg.GetSafeHwnd(), "video_param_dehaze");
}

TEST_F(VideoParamDlgTest, DenoiseAloneGivesMaskNineAndCancelTurnsEveryEffectOff) {
  Driver().Click("VideoParamRBtnDenoise");
  Driver().Click("CheckBoxVPDenoise");
  EXPECT_TRUE(WaitWorkerLog(Sent(key, 9, 10, 20, 30)));
  const std::string cancelled = Sent(key, 1, 10, 20, 30);
  // Leaving the colour page sends this same line, so the wait is for one more of it rather than
  // for its presence.
  int before = CountInWorkerLog(cancelled);
  Driver().Click("VideoParamButtonCancel");
  EXPECT_TRUE(SharedWorker().PumpUntil([&] { return CountInWorkerLog(cancelled) > before; }));
  EXPECT_FALSE(dlg.IsWindowVisible());
  EXPECT_FALSE(Driver().Checked("CheckBoxVPDenoise"));
}

TEST_F(VideoParamDlgTest, GroupDefaultsLeaveTheOtherGroups) {
  Driver().Click("VideoParamRBtnShaprening");
  // Amount and radius are moved first, so that their 128 and 8 below can come only from the
  // default button.
  Slide("SliderVPusmAmount", 30);
  Slide("SliderVPusmRadius", 2);
  Driver().Click("ButtonDefaultVPSharpen");
  VIDEO_PARAM_INFO read;
  dlg.GetVideoParam(read);
  EXPECT_EQ(read.sharpenAmount, 128);
  EXPECT_EQ(read.sharpenRadius, 8);
  EXPECT_EQ(read.sharpenThreshold, 128);
  EXPECT_EQ(read.brightness, 10);
  Driver().Click("ButtonDefaultVPAll");
  dlg.GetVideoParam(read);
  EXPECT_EQ(read.brightness, 0);
  EXPECT_EQ(read.effectMask, 1);
  EXPECT_TRUE(WaitWorkerLog(Sent(key, 1, 0, 0, 0)));
}

TEST_F(VideoParamDlgTest, ACellKeepsTheValuesWhenItStopsAndShowsThemWithEffectsOff) {
  CTestPage page;
  ASSERT_TRUE(page.CreatePage(20, 20, 404, 332));
  CPlayMultiWnd grid;
  RECT r{0, 0, 404, 332};
  ASSERT_TRUE(grid.Create(nullptr, "PlayMultiWnd", WS_CHILD | WS_VISIBLE, r, &page, 1));
  TASK_BEGIN_INFO rec;
  std::snprintf(rec.indexCode, sizeof rec.indexCode, "cam-vp");
  rec.valid = 1;
  grid.SetCellInfo(1, rec);
  grid.SetCellPlaying(1, 1, 0);
  CPlayChildWnd* cell = grid.GetCell(1);
  cell->PostMessage(WM_LIVE_BAR_COMMAND, 10, 0);
  PumpAfx();
  CVideoParamDlg* cellDlg = cell->VideoParamDlg();
  ASSERT_NE(cellDlg, nullptr);
  EXPECT_EQ(cellDlg->GetWndKey(), 201);
  CSkinTestDriver d(cellDlg->GetSafeHwnd());
  d.MoveSlider("SliderVPColorContract", 70);
  d.Click("VideoParamRBtnDenoise");
  d.Click("CheckBoxVPDenoise");
  PumpAfx();
  const int contrast = std::atoi(d.Text("StaticVPColorValuecontrast").c_str());
  // After the stop the dialog's values must be found in CTaskInfoMgr under the camera's index
  // code. The stored record keeps mask 9; it is the dialog that drops the optional effect when the
  // record is set again.
  grid.SetCellPlaying(1, 0, 0);
  TASK_BEGIN_INFO stored;
  ASSERT_EQ(CTaskInfoMgr::GetInstance()->GetTaskInfoByCode("cam-vp", stored), 1);
  EXPECT_EQ(stored.videoParam.contrast, contrast);
  EXPECT_EQ(stored.videoParam.effectMask, 9);
  // Reopened for the camera: the values, with every optional effect unchecked.
  grid.SetCellInfo(1, stored);
  EXPECT_EQ(d.Text("StaticVPColorValuecontrast"), std::to_string(contrast));
  EXPECT_FALSE(d.Checked("CheckBoxVPDenoise"));
  grid.SwapCells(1, 3);
  // The key is 200 plus the cell's position, so the open dialog must follow its cell from 201 to
  // 203, or its sends would name another window.
  EXPECT_EQ(cellDlg->GetWndKey(), 203);
  grid.DestroyWindow();
  page.DestroyWindow();
}

}  // namespace
