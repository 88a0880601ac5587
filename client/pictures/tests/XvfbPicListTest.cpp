// The picture list on a real X server: xdotool's pointer picks the filter
// and a row, and its keyboard types the case number, as a person would.
#include "PicListSupport.h"
#include "XdoTool.h"
#include "XServer.h"

namespace {

// xdotool run while this thread serves its windows (it waits for the
// pointer to arrive, which the window layer reports as it pumps).
bool XdoTool(const XdoArgs& args) {
  return XdotoolWhilePumping(args,
                             [](const std::function<bool()>& done, uint32_t) { return CUploadWatcher::WaitFor(done); });
}

class XvfbPicListTest : public PicListFixture {
 protected:
  void SetUp() override {
    if (!XServer::Installed()) GTEST_SKIP() << "no Xvfb";
    ASSERT_TRUE(x_.Start());
    setenv("DISPLAY", x_.Name().c_str(), 1);
    PicListFixture::SetUp();
    pane_.MoveWindow(40, 40, 240, 588, TRUE);
    Display* dpy = XOpenDisplay(x_.Name().c_str());
    ASSERT_NE(dpy, nullptr);
    ASSERT_TRUE(CUploadWatcher::WaitFor([&] { return FindMapped(dpy, "InfoWndPicList") != 0; }));
    XCloseDisplay(dpy);
  }
  void TearDown() override {
    if (!XServer::Installed()) return;
    PicListFixture::TearDown();
    unsetenv("DISPLAY");
  }
  // Moves the pointer onto a control of the pane and clicks it.
  bool ClickAt(CSkinCtrl* ctrl) {
    if (ctrl == nullptr) return false;
    RECT r, window;
    SkinCtrl_GetRect(ctrl, &r);
    pane_.GetWindowRect(&window);
    return XdoTool(xdo::ClickAt(window.left + (r.left + r.right) / 2, window.top + (r.top + r.bottom) / 2));
  }
  XServer x_;
};

}  // namespace

TEST_F(XvfbPicListTest, PointerPicksTheFilterAndARowAndTheKeyboardTypesTheCaseNumber) {
  int picture = Snap(0, CopyShot("shot_gate.png", "p.png"), ShotPath("p.png"), 1700000000);
  MakeFile("shots/c.mp4", "MP4");
  int clip = Snap(1, ShotPath("c.mp4"), ShotPath("p.png"), 1700000000, 1700000030, picture);
  CSkinTestDriver driver(pane_.GetSafeHwnd());
  ASSERT_TRUE(ClickAt(driver.Control("PiclistRbtnPic")));
  ASSERT_TRUE(CUploadWatcher::WaitFor([&] { return pane_.Filter() == 2; }));
  EXPECT_FALSE(SkinCtrl_IsVisible(pane_.RowCtrl(picture, nullptr)));
  EXPECT_TRUE(SkinCtrl_IsVisible(pane_.RowCtrl(clip, nullptr)));
  ASSERT_TRUE(ClickAt(driver.Control("PiclistRbtnAll")));
  ASSERT_TRUE(CUploadWatcher::WaitFor([&] { return pane_.Filter() == 0; }));
  ASSERT_TRUE(ClickAt(pane_.RowCtrl(picture, "StaticPicName")));
  ASSERT_TRUE(CUploadWatcher::WaitFor([&] { return SkinList_GetSelectedCount(List()) == 1; }));
  EXPECT_EQ(SkinRow_GetId(SkinList_GetRow(List(), SkinList_GetFirstSelected(List()))), picture);
  // The bottom bar shows alone until "upload" asks for the case number on
  // the platform that uploads directly; "cancel" brings it back.
  EXPECT_TRUE(driver.Visible("PicListBottomBar"));
  EXPECT_FALSE(driver.Visible("PiclistUploadWnd"));
  SetUploadLaunch("KETMO1.4EX", "wembar", 0, 0);
  ASSERT_TRUE(ClickAt(driver.Control("PicListUpload")));
  ASSERT_TRUE(CUploadWatcher::WaitFor([&] { return driver.Visible("PiclistUploadWnd"); }));
  EXPECT_FALSE(driver.Visible("PicListBottomBar"));
  SkinEdit_SetText(driver.Control("EditPiclistUpload"), "");
  ASSERT_TRUE(ClickAt(driver.Control("EditPiclistUpload")));
  ASSERT_TRUE(XdoTool(xdo::Type("2024-77", 30)));
  ASSERT_TRUE(CUploadWatcher::WaitFor([&] { return driver.Text("EditPiclistUpload") == "2024-77"; }));
  ASSERT_TRUE(driver.SavePng(ArtifactPath("piclist_x11.png")));
  ASSERT_TRUE(ClickAt(driver.Control("PiclistUploadCancel")));
  ASSERT_TRUE(CUploadWatcher::WaitFor([&] { return driver.Visible("PicListBottomBar"); }));
  EXPECT_FALSE(driver.Visible("PiclistUploadWnd"));
}
