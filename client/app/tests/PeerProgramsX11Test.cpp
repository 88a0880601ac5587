// The debug tool program and the client program on a real X server, driven
// as a support engineer would with xdotool: start debugging, the about box
// from the system menu, and closing the tool through its system menu.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "KavrelSandbox.h"
#include "Screenshots.h"
#include "XdoTool.h"

// The window tests' X server (Xlib comes last).
#include "XServer.h"

namespace {

bool Gone(const std::string& display, const std::string& title) {
  Display* dpy = XOpenDisplay(display.c_str());
  if (dpy == nullptr) return false;
  bool gone = false;
  for (int attempt = 0; attempt < 400 && !gone; ++attempt) {
    gone = FindMapped(dpy, title) == 0;
    if (!gone) usleep(50 * 1000);
  }
  XCloseDisplay(dpy);
  return gone;
}

bool ClickAt(int x, int y, const char* button = "1") { return Xdotool(xdo::ClickAt(x, y, button)); }

}  // namespace

TEST(PeerProgramsX11Test, TheDebugToolOnTheDisplayConnectsShowsItsAboutBoxAndClosesFromItsSystemMenu) {
  XServer x;
  ASSERT_TRUE(x.Start());
  setenv("DISPLAY", x.Name().c_str(), 1);
  KavrelSandbox box;
  box.AddWorker();
  const pid_t client = box.Start("QorKavrel://VersionTag:DOLVEX1.0;reqtype:playreal;jexloip:127.0.0.1;jexloport:9;",
                                 "x11client");
  ASSERT_TRUE(box.WaitForLog("Vellicor", "Cmd 29"));
  const std::filesystem::path tool = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "Brisquel";
  const pid_t debugTool = box.Spawn(tool, "Brisquel", {});
  int left = 0, top = 0;
  ASSERT_TRUE(MappedOrigin(x.Name(), "Brisquel", left, top));

  // "开始调试" at the left end of the button row.
  ASSERT_TRUE(ClickAt(left + 37, top + 11));
  EXPECT_TRUE(box.WaitForLog("Vellicor", "Cmd 24"));

  // A right click beside the buttons opens the system menu; its last entry is the about box.
  ASSERT_TRUE(ClickAt(left + 720, top + 12, "3"));
  ASSERT_TRUE(Xdotool(xdo::Key({"End", "Return"}, 100)));
  int aboutLeft = 0, aboutTop = 0;
  ASSERT_TRUE(MappedOrigin(x.Name(), "关于 Brisquel", aboutLeft, aboutTop));
  EXPECT_TRUE(ScreenShot(ArtifactPath("brisquel_x11_about.png")));
  ASSERT_TRUE(ClickAt(aboutLeft + 260, aboutTop + 99));  // "确定"
  EXPECT_TRUE(Gone(x.Name(), "关于 Brisquel"));

  // Closing through the system menu ends the link and the tool.
  ASSERT_TRUE(ClickAt(left + 720, top + 12, "3"));
  ASSERT_TRUE(Xdotool(xdo::Key({"End", "Up", "Return"}, 100)));
  EXPECT_EQ(box.WaitExit(debugTool, 20000), 0);
  EXPECT_TRUE(box.WaitFor([&] { return CountOf(box.WorkerLog(), "Cmd 24") == 2; }));
  PostMessageA(box.MainWindow(), WM_CLOSE, 0, 0);
  EXPECT_EQ(box.WaitExit(client, 20000), 0);
  unsetenv("DISPLAY");
}
