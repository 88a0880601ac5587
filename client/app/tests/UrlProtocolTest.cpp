// The URL protocol on the desktop: the install script registers the client
// for "qorkavrel://" with xdg-utils and in the registry file, and links a
// web page hands over open through xdg-open as a browser would.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "KavrelSandbox.h"
#include "common/ProtocolHelpers.h"

// The window tests' X server (Xlib comes last).
#include "XServer.h"

namespace {

constexpr size_t npos = std::string::npos;

std::string Line(const std::string& items) {
  return "qorkavrel://VersionTag:KETMO2.0;reqtype:PlayReal;jexloip:127.0.0.1;jexloport:9;" + items;
}

class UrlProtocolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x_.Start());
    display_ = x_.Name();
    // xdg-open looks up x-scheme-handler only with a display.
    setenv("DISPLAY", display_.c_str(), 1);
    ASSERT_EQ(box_.InstallUrlHandler(), 0);
  }
  void TearDown() override { unsetenv("DISPLAY"); }

  pid_t Open(const std::string& url, const std::string& name) { return box_.Spawn("/usr/bin/xdg-open", name, {url}); }

  XServer x_;
  std::string display_;
  KavrelSandbox box_;
};

}  // namespace

TEST_F(UrlProtocolTest, TheInstallRegistersTheLowerCaseSchemeAndTheHandlersCommand) {
  std::ifstream entry(box_.Root() / "data" / "applications" / "kavrel-qorkavrel.desktop");
  const std::string text((std::istreambuf_iterator<char>(entry)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("MimeType=x-scheme-handler/qorkavrel;"), npos);
  EXPECT_NE(text.find("Exec=" + (box_.ProgramFolder() / "Kavrel").string() + " %u\n"), npos);
  std::ifstream mime(box_.Root() / "config" / "mimeapps.list");
  const std::string list((std::istreambuf_iterator<char>(mime)), std::istreambuf_iterator<char>());
  EXPECT_NE(list.find("x-scheme-handler/qorkavrel=kavrel-qorkavrel.desktop"), npos);
  // What the client and the player-container control read back.
  EXPECT_EQ(GetProtocolExePath("qorkavrel\\shell\\open\\command"), (box_.ProgramFolder() / "Kavrel.exe").string());
  // A second run changes nothing.
  ASSERT_EQ(box_.InstallUrlHandler(), 0);
  EXPECT_EQ(GetProtocolExePath("qorkavrel\\shell\\open\\command"), (box_.ProgramFolder() / "Kavrel.exe").string());
}

namespace {

// Ends a process this test started and every process below it.
void EndTree(pid_t root) {
  std::vector<pid_t> tree{root};
  for (size_t i = 0; i < tree.size(); ++i) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      const std::string name = entry.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      std::ifstream stat(entry.path() / "stat");
      std::string line;
      std::getline(stat, line);
      const size_t close = line.rfind(')');
      if (close == std::string::npos) continue;
      std::istringstream rest(line.substr(close + 2));
      char state = 0;
      pid_t parent = 0;
      rest >> state >> parent;
      if (parent == tree[i]) tree.push_back(static_cast<pid_t>(std::stoi(name)));
    }
  }
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) kill(*it, SIGKILL);
}

}  // namespace

TEST_F(UrlProtocolTest, LinksOpenTheClientAndLaterLinksAreHandedToIt) {
  const pid_t first = Open(Line("loginpwd:pw-first;camlist:c1;"), "first");
  ASSERT_TRUE(box_.WaitForLog("first", "Show MainUiDlg Top"));
  const std::string log = box_.LogOf("first");
  EXPECT_NE(log.find("===>[" + (box_.ProgramFolder() / "Kavrel").string() + " " + Line("loginpwd:******;camlist:c1;")),
            npos);
  EXPECT_EQ(log.find("pw-first"), npos);

  // A second link while it runs: handed over, and that process ends without a window.
  const pid_t second = Open(Line("loginpwd:pw-second;camlist:c2;"), "second");
  EXPECT_EQ(box_.WaitExit(second, 30000), 0);
  EXPECT_TRUE(box_.WaitForLog("first", Line("loginpwd:******;camlist:c2;") + "]"));
  EXPECT_NE(box_.LogOf("second").find("SendReq cmdline"), npos);
  EXPECT_EQ(box_.LogOf("second").find("OnCreate Begin"), npos);

  // A compact request takes its own mode beside it and opens the compact player.
  const pid_t compact = Open(Line("MiniUI:1;CamList:c1;"), "compact");
  EXPECT_TRUE(box_.WaitForLog("compact", "CMiniUIDlg OnCreate End"));
  EXPECT_NE(box_.LogOf("compact").find("Mode compact:1 multimini:0 embedded:0 instance:\n"), npos);
  EXPECT_EQ(box_.LogOf("compact").find("SendReq cmdline"), npos);
  EndTree(compact);
  box_.WaitExit(compact, 30000);

  // An embedded request gets the instance of its host window, and ends when that window is gone.
  const pid_t embedded = Open(
      "qorkavrel://VersionTag:DOLVEX1.0;reqtype:playreal;jexloip:127.0.0.1;jexloport:9;camlist:c1;ParentWnd:66048;",
      "embedded");
  EXPECT_EQ(box_.WaitExit(embedded, 30000), 0);
  EXPECT_NE(box_.LogOf("embedded").find("instance:g_MainUI_OCX_66048Client"), npos);
  EXPECT_EQ(box_.LogOf("embedded").find("SendReq cmdline"), npos);

  EXPECT_TRUE(KavrelSandbox::IsAlive(first));
  PostMessageA(box_.MainWindow(), WM_CLOSE, 0, 0);
  EXPECT_EQ(box_.WaitExit(first, 30000), 0);
}
