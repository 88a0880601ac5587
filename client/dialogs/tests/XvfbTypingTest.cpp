// The settings dialog and the calendar on a real X server: the pointer and
// the keyboard of xdotool reach the controls as a person's would.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "DialogTestSupport.h"
#include "dialogs/ConfigDlg.h"
#include "dialogs/DialogMessages.h"
#include "core/ClientConfigMgr.h"
#include "solvind32/Solvind32.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

pid_t Spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

// A private X server for this test process, on the first free display.
class XvfbServer {
 public:
  bool Start() {
    for (int n = 90 + getpid() % 400; n < 1000; ++n) {
      const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
      if (fs::exists(socket) || fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
      pid_ = Spawn({"Xvfb", ":" + std::to_string(n), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
      if (pid_ < 0) return false;
      for (int i = 0; i < 1000 && !fs::exists(socket); ++i) usleep(10000);
      if (!fs::exists(socket)) return false;
      display_ = ":" + std::to_string(n);
      setenv("DISPLAY", display_.c_str(), 1);
      return true;
    }
    return false;
  }
  ~XvfbServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    unsetenv("DISPLAY");
  }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// Runs xdotool and handles this thread's messages until it ends, since the
// window answers the input while the tool waits.
bool XdoTool(const std::vector<std::string>& args) {
  std::vector<std::string> all{"xdotool"};
  all.insert(all.end(), args.begin(), args.end());
  const pid_t pid = Spawn(all);
  if (pid < 0) return false;
  int status = 0;
  bool ended = PumpAfxUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 20000);
  return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

POINT ScreenCentre(HWND hwnd, const char* control) {
  RECT rc{};
  SkinCtrl_GetRect(SkinForm_FindControl(SkinForm_FromWindow(hwnd), SKIN_FIND_CONTROL, control, true), &rc);
  POINT pt{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  ClientToScreen(hwnd, &pt);
  return pt;
}

bool ClickAt(HWND hwnd, const char* control) {
  const POINT pt = ScreenCentre(hwnd, control);
  return XdoTool({"mousemove", "--sync", std::to_string(pt.x), std::to_string(pt.y), "click", "1"});
}

TEST(XvfbTypingTest, AHotKeyTypedOnTheKeyboardBecomesItsCapital) {
  XvfbServer x;
  ASSERT_TRUE(x.Start());
  OpenClientSkin();
  CClientConfigMgr::ReleaseInstance();
  CConfigDlg dlg;
  ASSERT_TRUE(dlg.Create(IDD_CONFIG_DLG, nullptr));
  dlg.ShowConfig();
  PumpAfx();
  CSkinTestDriver d(dlg.GetSafeHwnd());
  // The window has reached the screen when a click on a page button turns it.
  ASSERT_TRUE(PumpAfxUntil(
      [&] {
        ClickAt(dlg.GetSafeHwnd(), "RadioBoxHotCfg");
        return d.Visible("UIFormRightHotKey");
      },
      20000));
  ASSERT_TRUE(ClickAt(dlg.GetSafeHwnd(), "EditHotKeySnap"));
  ASSERT_TRUE(XdoTool({"type", "--delay", "20", "q"}));
  EXPECT_TRUE(PumpAfxUntil([&] { return d.Text("EditHotKeySnap") == "Q"; }, 5000)) << d.Text("EditHotKeySnap");
  ASSERT_TRUE(XdoTool({"key", "BackSpace"}));
  EXPECT_TRUE(PumpAfxUntil([&] { return d.Text("EditHotKeySnap").empty(); }, 5000)) << d.Text("EditHotKeySnap");
  ASSERT_TRUE(ClickAt(dlg.GetSafeHwnd(), "RadioBoxMiniUI"));
  ASSERT_TRUE(ClickAt(dlg.GetSafeHwnd(), "EditMiniUIWid"));
  ASSERT_TRUE(XdoTool({"key", "BackSpace", "BackSpace", "BackSpace", "type", "640"}));
  EXPECT_TRUE(PumpAfxUntil([&] { return d.Text("EditMiniUIWid") == "640"; }, 5000)) << d.Text("EditMiniUIWid");
  SaveArtifact(dlg.GetSafeHwnd(), "config_miniui_x11");
  dlg.DestroyWindow();
  PumpAfx();
}

}  // namespace
