// The compact player's live bar on a real X server: xdotool's pointer
// clicks its buttons as a person would, and the worker gets their records.
#include "MiniLiveFixture.h"
#include "solvind32/Solvind32.h"
// Last: the X11 headers define names the window layer uses.
#include "XServer.h"

namespace {

class XvfbMiniLiveBarTest : public MiniLiveTest {
 protected:
  void SetUp() override {
    if (!XServer::Installed()) GTEST_SKIP() << "no Xvfb";
    ASSERT_TRUE(x_.Start());
    setenv("DISPLAY", x_.Name().c_str(), 1);
    MiniLiveTest::SetUp();
  }
  // The middle of a bar button on the screen.
  POINT ButtonCentre(const char* name) {
    RECT r{};
    SkinCtrl_GetRect(Bar().Control(name), &r);
    POINT pt{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(Player().GetLiveBar()->GetSafeHwnd(), &pt);
    return pt;
  }
  bool ClickAt(POINT pt) {
    return XdoTool(xdo::MoveTo(pt)) && XdoTool(xdo::Down()) && XdoTool(xdo::Up());
  }

  XServer x_;
};

}  // namespace

TEST_F(XvfbMiniLiveBarTest, ClickingTheBarsButtonsSnapsRecordsAndShowsThePtzOverlay) {
  // Inside the X server's smaller screen.
  Play(kAllRights, "MiniLiveUnderTest");
  int wx = 0;
  int wy = 0;
  ASSERT_TRUE(Pump([&] { return MappedOrigin(x_.Name(), "MiniLiveUnderTest", wx, wy) && wx == 100 && wy == 100; }))
      << wx << "," << wy;
  ASSERT_TRUE(ClickAt(ButtonCentre("CtrlBarSnap")));
  EXPECT_TRUE(WaitLines({"Cmd 18 PLAY_CMD_SNAPSHOT (576 bytes) key=200", "camera=Gate"}));
  ASSERT_TRUE(ClickAt(ButtonCentre("CtrlBarRecord")));
  EXPECT_TRUE(WaitLines({"Cmd 19 PLAY_CMD_CLIP_RECORD (532 bytes) key=200 action=0"}));
  EXPECT_TRUE(Bar().Checked("CtrlBarRecord"));
  ASSERT_TRUE(ClickAt(ButtonCentre("CtrlBarPtz")));
  ASSERT_TRUE(Pump([&] { return Player().IsPTZShown() == 1; }));
  EXPECT_TRUE(Bar().Checked("CtrlBarPtz"));
  // The overlay's left arrow moves the camera while pressed.
  CPTZButton* left = nullptr;
  for (int i = 0; i < CSinglePlayWnd::kPtzButtons; ++i) {
    CPTZButton* b = Player().GetVideoWnd().GetPTZButton(i);
    if (b != nullptr && b->GetCode() == 23) left = b;
  }
  ASSERT_NE(left, nullptr);
  RECT r{};
  GetWindowRect(left->GetSafeHwnd(), &r);
  ASSERT_TRUE(ClickAt(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
  EXPECT_TRUE(WaitLines({"Cmd 23 PLAY_CMD_PTZ (284 bytes) key=200 command=23 action=0"}));
  EXPECT_TRUE(WaitLines({"Cmd 23 PLAY_CMD_PTZ (284 bytes) key=200 command=23 action=1"}));
  // Stopping ends the clip too, though it ran less than five seconds.
  ASSERT_TRUE(ClickAt(ButtonCentre("CtrlBarStop")));
  EXPECT_TRUE(WaitLines({"Cmd 19 PLAY_CMD_CLIP_RECORD (532 bytes) key=200 action=1"}));
  EXPECT_TRUE(WaitLines({"Cmd 13 PLAY_CMD_REALPLAY_STOP (4 bytes) key=200"}));
}
