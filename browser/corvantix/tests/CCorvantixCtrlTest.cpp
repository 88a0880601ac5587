// The player-container control on a host window of this process, with a
// stand-in client started through the file registry as a second process.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "corvantix/CCorvantixCtrl.h"
#include "solvind32/CSkinTestDriver.h"
#include "winapi/registry.h"
#include "winapi/winuser.h"

namespace {

namespace fs = std::filesystem;

struct TestFolder {
  TestFolder() {
    char pattern[] = "/tmp/kavrel-corvantix-test-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    path = pattern;
    fs::create_directories(path / "windows");
    setenv("KAVREL_WINAPI_DIR", (path / "windows").c_str(), 1);
    setenv("KAVREL_REGISTRY", (path / "registry").c_str(), 1);
    setenv("CORVANTIX_TEST_RECORD", (path / "record.txt").c_str(), 1);
  }
  ~TestFolder() {
    std::error_code ec;
    // A forked copy of this process also holds this object; the pid check keeps its exit from
    // deleting the folder under the running tests.
    if (!path.empty() && getpid() == maker) fs::remove_all(path, ec);
  }
  fs::path path;
  pid_t maker = getpid();
};
// Being a global, it sets the environment before main runs the first test.
TestFolder g_folder;

// Writes the key's unnamed default value, the one FindClientProgram reads, and replaces what an
// earlier test registered. The stored size counts the closing NUL.
void RegisterClient(const std::string& command) {
  HKEY key = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "qorkavrel\\shell\\open\\command", 0, nullptr, 0, KEY_WRITE, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                 static_cast<DWORD>(command.size() + 1));
  RegCloseKey(key);
}

void RegisterStandIn() {
  const fs::path standIn = fs::read_symlink("/proc/self/exe").parent_path() / "corvantix_client_standin";
  RegisterClient("\"" + standIn.string() + "\" \"%1\"");
}

// The stand-in's launch texts and "closed"; its paints only when asked.
std::vector<std::string> Recorded(bool paints = false) {
  std::ifstream in(g_folder.path / "record.txt");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (paints || line.rfind("painted ", 0) != 0) lines.push_back(line);
  return lines;
}

template <typename Condition>
bool PumpUntil(Condition done) {
  auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    CSkinTestDriver::Pump();
  }
  return true;
}

struct Sink : ICorvantixEvents {
  void OperEndNotify(const std::string& text, long key) override {
    texts.push_back(text);
    keys.push_back(key);
  }
  std::vector<std::string> texts;
  std::vector<long> keys;
};

TEST(CCorvantixCtrl, GetKeyValueCases) {
  // Covers a plain value, an absent key, a missing end mark, semicolons inside quotes, a quote
  // never closed and a repeated key, where the first value counts.
  struct Case { const char* text; const char* key; const char* value; } cases[] = {
      {"reqtype:playback;versiontag:ketmo2.0;", "versiontag:", "ketmo2.0"},
      {"reqtype:playback;", "versiontag:", ""},
      {"wndcount:4", "wndcount:", "4"},
      {"reqtype:\"a;b;c\";wndcount:4;", "reqtype:", "a;b;c"},
      {"reqtype:\"open", "reqtype:", "open"},
      {"exit:1;exit:2;", "exit:", "1"},
  };
  for (const Case& c : cases) EXPECT_EQ(CCorvantixCtrl::GetKeyValue(c.text, c.key), c.value) << c.text;
}

TEST(CCorvantixCtrl, WithoutTheClientProgramNothingStarts) {
  CCorvantixCtrl control;
  // The key exists but names a file that does not, so the lookup ends at the file check. Even
  // "exit:1" gives -1, since the program is looked up before the exit value.
  RegisterClient("\"" + (g_folder.path / "absent.exe").string() + "\" \"%1\"");
  EXPECT_EQ(control.ContainOCX_Init("reqtype:playreal;"), -1);
  EXPECT_EQ(control.ContainOCX_Do("exit:1"), -1);
  EXPECT_EQ(control.ContainOCX_GetInitState(), 1);
}

TEST(CCorvantixCtrl, HostsTheClientsPageRaisesItsSnapshotsAndClosesItOnExit) {
  RegisterStandIn();
  fs::remove(g_folder.path / "record.txt");
  CCorvantixCtrl control;
  Sink sink;
  control.SetEventSink(&sink);
  ASSERT_TRUE(control.Create(0, RECT{0, 0, 640, 400}));
  const std::string host = std::to_string(control.window());
  EXPECT_EQ(control.ContainOCX_Init("ReqType:PlayBack;VersionTag:KETMO2.0;WndCount:4;"), 1);
  // Both conditions are needed: the main window is posted while the snapshot is sent, so the
  // snapshot may be handled first.
  ASSERT_TRUE(PumpUntil([&] { return control.ContainOCX_GetInitState() == 0 && !sink.texts.empty(); }));
  ASSERT_FALSE(Recorded().empty());
  // Init lowers the page's text, so KETMO2.0 arrives as ketmo2.0 and PlayBack as playback, while
  // the item names are the control's own spelling.
  EXPECT_EQ(Recorded()[0], "qorkavrel://VersionTag:ketmo2.0;ParentWnd:" + host + ";Reqtype:playback;wndcount:4;");
  EXPECT_EQ(control.pageMode(), 0);
  HWND page = control.playbackWindow();
  ASSERT_TRUE(IsWindow(page));
  EXPECT_EQ(GetParent(page), control.window());
  EXPECT_EQ(sink.texts[0], R"({"bIsRecord":"0", "AssoCamera":"cam1", "PargossTag":"tag", "FilePath":"D:/pic/1.jpg"})");
  EXPECT_EQ(sink.keys[0], 3);


  // The resize reaches the page through WM_SIZE, OnSize and FillClientArea.
  SetWindowPos(control.window(), 0, 0, 0, 800, 500, SWP_NOMOVE | SWP_NOZORDER);
  CSkinTestDriver::Pump();
  RECT client{}, placed{};
  // The page is compared with the control's client area rather than with 800 by 500, since a
  // window frame may take part of that.
  GetClientRect(control.window(), &client);
  GetClientRect(page, &placed);
  EXPECT_EQ(placed.right, client.right);
  EXPECT_EQ(placed.bottom, client.bottom);
  const std::string painted = "painted " + std::to_string(client.right) + "x" + std::to_string(client.bottom);
  // The paint record comes from the other process, so it proves that the new size arrived there
  // and was drawn.
  ASSERT_TRUE(PumpUntil([&] {
    std::vector<std::string> lines = Recorded(true);
    return std::find(lines.begin(), lines.end(), painted) != lines.end();
  }));
  CSkinTestDriver::Pump();
  fs::create_directories(CORVANTIX_TEST_OUTPUT);
  EXPECT_TRUE(CSkinTestDriver(control.window()).SavePng(std::string(CORVANTIX_TEST_OUTPUT) + "/corvantix_host.png"));

  // The page may not name the host window or the version itself.
  EXPECT_EQ(control.ContainOCX_Do("Reqtype:playreal;PARENTWND:1;"), -2);
  // The value is "10", not "1", so a second instance starts, finds the first one's main window,
  // records its text and ends.
  EXPECT_EQ(control.ContainOCX_Do("exit:10;"), 1);
  ASSERT_TRUE(PumpUntil([&] { return Recorded().size() >= 2; }));
  ASSERT_TRUE(PumpUntil([&] { return Recorded().size() >= 2; }));
  // The version tag is the one kept from Init, and the page's own text follows unchanged.
  EXPECT_EQ(Recorded()[1], "qorkavrel://VersionTag:ketmo2.0;ParentWnd:" + host + ";exit:10;");
  // The key is found in any case. The 0 says only that the close was posted, so the record is
  // awaited next.
  EXPECT_EQ(control.ContainOCX_Do("EXIT:1"), 0);
  ASSERT_TRUE(PumpUntil([&] { return Recorded().size() >= 3; }));
  EXPECT_EQ(Recorded()[2], "closed");
}

TEST(CCorvantixCtrl, LaunchTextsOfTheInitCases) {
  RegisterStandIn();
  // An empty wndcount is left out of the launch text. Quotes are stripped, so "a;b" goes out bare.
  // The last two hide a host item inside a quoted value and are refused with -2.
  struct Case { const char* argument; std::string launch; long result; } cases[] = {
      {"reqtype:playreal;", "qorkavrel://VersionTag:pelmora;ParentWnd:0;Reqtype:playreal;", 1},
      {"reqtype:playreal;wndcount:;", "qorkavrel://VersionTag:pelmora;ParentWnd:0;Reqtype:playreal;", 1},
      {"versiontag:\"a;b\";reqtype:x;", "qorkavrel://VersionTag:a;b;ParentWnd:0;Reqtype:x;", 1},
      {"versiontag:\"v;ParentWnd:9\";reqtype:x;", "", -2},
      {"reqtype:\"x;VersionTag:y\";", "", -2},
  };
  for (const Case& c : cases) {
    fs::remove(g_folder.path / "record.txt");
    CCorvantixCtrl control;  // no window: the handle is 0
    EXPECT_EQ(control.ContainOCX_Init(c.argument), c.result) << c.argument;
    // A refused request starts no process, so there is no record to wait for and no window to
    // close.
    if (c.result != 1) continue;
    ASSERT_TRUE(PumpUntil([&] { return !Recorded().empty(); })) << c.argument;
    EXPECT_EQ(Recorded()[0], c.launch) << c.argument;
    // The stand-in keeps running for host 0 until its main window closes.
    HWND standIn = 0;
    ASSERT_TRUE(PumpUntil([&] { return (standIn = FindWindowA(nullptr, "standin main 0")) != 0; }));
    PostMessageA(standIn, WM_CLOSE, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return FindWindowA(nullptr, "standin main 0") == 0; }));
  }
}

TEST(CCorvantixCtrl, DestroyingTheControlClosesTheHostedClient) {
  RegisterStandIn();
  fs::remove(g_folder.path / "record.txt");
  // Held by pointer so that the test can destroy the control while the client is still running.
  auto control = std::make_unique<CCorvantixCtrl>();
  ASSERT_TRUE(control->Create(0, RECT{0, 0, 320, 200}));
  EXPECT_EQ(control->ContainOCX_Init("reqtype:playreal;"), 1);
  ASSERT_TRUE(PumpUntil([&] { return control->ContainOCX_GetInitState() == 0; }));
  EXPECT_EQ(control->pageMode(), 1);
  EXPECT_TRUE(IsWindow(control->realPlayWindow()));
  control.reset();
  ASSERT_TRUE(PumpUntil([&] { return Recorded().size() >= 2; }));
  EXPECT_EQ(Recorded()[1], "closed");
}

}  // namespace
