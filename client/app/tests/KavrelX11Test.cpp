// The client program on a real X server, driven as a user would with
// xdotool: its main dialog shows on the display and its close button ends
// the program.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include "KavrelSandbox.h"
#include "Screenshots.h"
#include "XdoTool.h"

// The window tests' X server (Xlib comes last).
#include "XServer.h"

namespace {

constexpr size_t npos = std::string::npos;

}  // namespace

TEST(KavrelX11Test, TheMainDialogShowsOnTheDisplayAndItsCloseButtonEndsTheProgram) {
  XServer x;
  ASSERT_TRUE(x.Start());
  setenv("DISPLAY", x.Name().c_str(), 1);
  KavrelSandbox box;
  const pid_t client = box.Start(
      "QorKavrel://VersionTag:KETMO2.0;reqtype:PlayReal;jexloip:127.0.0.1;jexloport:9;camlist:c1;", "x11");
  ASSERT_TRUE(box.WaitForLog("x11", "Show MainUiDlg Top"));
  int left = 0, top = 0;
  ASSERT_TRUE(MappedOrigin(x.Name(), "平台播放器", left, top));
  EXPECT_TRUE(ScreenShot(ArtifactPath("kavrel_main_x11.png")));
  // The header's close button, at its place in the skin form.
  ASSERT_TRUE(Xdotool(xdo::ClickAt(left + 997, top + 28)));
  EXPECT_EQ(box.WaitExit(client, 20000), 0);
  EXPECT_NE(box.LogOf("x11").find("CMainUIDlg OnDestroy End"), npos);
  unsetenv("DISPLAY");
}
