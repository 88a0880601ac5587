// The debug tool's dialog against a stand-in client in a second process.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CBrisquelDlg.h"
#include "DebugMsgInfo.h"
#include "Gbk.h"
#include "solvind32/CSkinTestDriver.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A folder of this test only, also the window directory shared with the
// stand-in, and the client's folder the stand-in reports.
struct TestFolders {
  TestFolders() {
    char pattern[] = "/tmp/kavrel-brisquel-test-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    root = pattern;
    fs::create_directories(root / "windows");
    setenv("KAVREL_WINAPI_DIR", (root / "windows").c_str(), 1);
    client = root / "client";
    fs::create_directories(client / "log");
    fs::create_directories(client / "DebugTool" / "log");
    std::ofstream(client / "log" / "MainUI.log") << "main log";
  }
  ~TestFolders() {
    std::error_code ec;
    if (!root.empty() && getpid() == maker) fs::remove_all(root, ec);
  }
  fs::path root, client;
  pid_t maker = getpid();
};
TestFolders g_folders;

class StandIn {
 public:
  StandIn() {
    int out[2];
    EXPECT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string program = (fs::read_symlink("/proc/self/exe").parent_path() / "brisquel_client_standin").string();
    std::string folder = g_folders.client.string() + "/";
    std::vector<char*> argv{program.data(), folder.data(), nullptr};
    EXPECT_EQ(posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    from_ = fdopen(out[0], "r");
    unsigned long value = 0;
    EXPECT_EQ(std::sscanf(Line().c_str(), "ready %lu", &value), 1);
    hwnd = static_cast<HWND>(value);
  }
  ~StandIn() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    std::fclose(from_);
  }
  std::string Line() {
    char buffer[128] = {};
    if (std::fgets(buffer, sizeof buffer, from_) == nullptr) return "";
    std::string line(buffer);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
  }
  HWND hwnd = 0;

 private:
  pid_t pid_ = -1;
  FILE* from_ = nullptr;
};

template <typename Condition>
bool PumpUntil(Condition done) {
  auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    CSkinTestDriver::Pump();
  }
  return true;
}

struct Dialog {
  Dialog() {
    if (Skin_GetCurrent() == nullptr) OpenSkinA("skin\\Brisquel\\Brisquel.dui", "skin\\Brisquel\\Brisquel.skn", 0, 0, 0);
    dlg.openPath = [this](const std::string& path) { opened.push_back(path); };
    dlg.Create(102);
    dlg.ShowWindow(SW_SHOW);
  }
  std::string Cell(int row, int column) {
    CSkinCtrl* list = SkinForm_FindControl(SkinForm_FromWindow(dlg.m_hWnd), SKIN_FIND_CONTROL, "List1009", true);
    const std::string name = "CellText" + std::to_string(column);
    return SkinCtrl_GetText(SkinCell_GetControl(SkinList_GetCell(list, row, column), name.c_str()));
  }
  CBrisquelDlg dlg;
  std::vector<std::string> opened;
};

TEST(BrisquelDlg, TheDebugLinkWithTheClientFromStartToClose) {
  StandIn client;
  auto dialog = std::make_unique<Dialog>();
  CBrisquelDlg& dlg = dialog->dlg;
  CSkinTestDriver driver(dlg.m_hWnd);
  ASSERT_TRUE(driver.Click("Btn1003"));
  EXPECT_EQ(client.Line(), "debug " + std::to_string(dlg.m_hWnd));
  // The greeting arrived inside the start, above the connecting row.
  ASSERT_EQ(dlg.records().rows().size(), 2u);
  EXPECT_EQ(dialog->Cell(0, 2), Gbk(u8"开始调试成功,已连接到播放器"));
  EXPECT_EQ(dialog->Cell(0, 0), "1");
  EXPECT_EQ(dialog->Cell(1, 2), Gbk(u8"开始调试,正在连接播放器程序..."));
  EXPECT_TRUE(dlg.connected());
  EXPECT_EQ(dlg.baseFolder(), g_folders.client.string() + "/");

  ASSERT_TRUE(driver.Click("Btn1007"));
  EXPECT_EQ(client.Line(), "capture 1");
  EXPECT_EQ(driver.Text("Btn1007"), Gbk(u8"停止抓录"));

  // A worker's failure record selects the advice of its code.
  PostMessageA(client.hwnd, WM_USER + 1, 7, 0);
  ASSERT_TRUE(PumpUntil([&] { return dlg.records().rows().size() == 3; }));
  EXPECT_EQ(client.Line(), "sent 7");
  EXPECT_EQ(dialog->Cell(0, 1), Gbk(u8"错误"));
  SKIN_LIST_NOTIFY notify{SKIN_LIST_DOUBLE_CLICK, 0, 2, nullptr, nullptr, "List1009"};
  SendMessageA(dlg.m_hWnd, WM_SKIN_LIST_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
  const std::string detail = driver.Text("Edit1010");
  EXPECT_NE(detail.find("casc_error_code.txt"), std::string::npos) << detail;
  EXPECT_NE(detail.find("\r\n\r\ngateway error 0x1234"), std::string::npos) << detail;

  fs::create_directories(BRISQUEL_TEST_OUTPUT);
  EXPECT_TRUE(driver.SavePng(std::string(BRISQUEL_TEST_OUTPUT) + "/brisquel_dialog.png"));

  ASSERT_TRUE(driver.Click("Btn1006"));
  const fs::path logs = g_folders.client / "DebugTool" / "log";
  EXPECT_EQ(ReadFile(logs / "MainUI.log"), "main log");
  ASSERT_FALSE(dialog->opened.empty());
  EXPECT_EQ(dialog->opened.back(), g_folders.client.string() + "/DebugTool/log/");
  std::string saved;
  for (const auto& entry : fs::directory_iterator(logs))
    if (entry.path().filename().string().rfind("DebugTool_Save_", 0) == 0) saved = ReadFile(entry.path());
  const size_t greeting = saved.find("0 " + Gbk(u8"信息 ") + Gbk(u8"开始调试成功"));
  const size_t failure = saved.find("1 " + Gbk(u8"错误 ") + "query failed\r\n");
  EXPECT_NE(greeting, std::string::npos) << saved;
  EXPECT_NE(failure, std::string::npos) << saved;
  EXPECT_LT(greeting, failure);  // oldest first
  EXPECT_EQ(saved.find(Gbk(u8"正在连接")), std::string::npos);

  ASSERT_TRUE(driver.Click("Btn1007"));
  EXPECT_EQ(client.Line(), "capture 0");
  dlg.DestroyWindow();
  EXPECT_EQ(client.Line(), "debug 0");
}

TEST(BrisquelDlg, WithoutTheClientStartFailsWithTheBuiltInAdvice) {
  Dialog dialog;
  CSkinTestDriver driver(dialog.dlg.m_hWnd);
  ASSERT_TRUE(driver.Click("Btn1003"));
  ASSERT_EQ(dialog.dlg.records().rows().size(), 1u);
  EXPECT_EQ(dialog.Cell(0, 1), Gbk(u8"错误"));
  EXPECT_EQ(dialog.dlg.records().DetailText(0), Gbk(u8"先启动平台播放器Kavrel.exe，在开始调试") + "\r\n\r\n");
  ASSERT_TRUE(driver.Click("Btn1007"));  // not connected: capture stays off
  EXPECT_FALSE(dialog.dlg.capturing());
  dialog.dlg.DestroyWindow();
}

TEST(BrisquelDlg, AConnectRecordFromAnyOtherSenderDoesNotMoveTheBaseFolder) {
  StandIn client;  // the client runs, but this process is not it
  Dialog dialog;
  const std::string before = dialog.dlg.baseFolder();
  for (const std::string& folder : {g_folders.client.string() + "/", std::string("/")}) {
    DEBUG_MSG_INFO record{};
    record.code = 1;
    std::snprintf(record.detail, sizeof record.detail, "%s", folder.c_str());
    COPYDATASTRUCT copy{0, sizeof record, &record};
    SendMessageA(dialog.dlg.m_hWnd, WM_COPYDATA, 1, reinterpret_cast<LPARAM>(&copy));
  }
  COPYDATASTRUCT tooShort{0, 8, const_cast<char*>("12345678")};
  SendMessageA(dialog.dlg.m_hWnd, WM_COPYDATA, 1, reinterpret_cast<LPARAM>(&tooShort));
  EXPECT_EQ(dialog.dlg.records().rows().size(), 2u);
  EXPECT_EQ(dialog.dlg.baseFolder(), before);
  EXPECT_FALSE(dialog.dlg.connected());
  dialog.dlg.DestroyWindow();
}

TEST(BrisquelDlg, ResizingKeepsTheListAtSevenTenthsAndTheButtonsAtItsFoot) {
  Dialog dialog;
  SetWindowPos(dialog.dlg.m_hWnd, 0, 0, 0, 1000, 730, SWP_NOMOVE | SWP_NOZORDER);
  CSkinTestDriver::Pump();
  RECT client{};
  GetClientRect(dialog.dlg.m_hWnd, &client);
  CSkinForm* form = SkinForm_FromWindow(dialog.dlg.m_hWnd);
  const int bottom = CBrisquelDlg::ListBottom(client.bottom);
  SKIN_RECT list = SkinCtrl_GetRectangle(SkinForm_FindControl(form, SKIN_FIND_CONTROL, "List1009", true));
  SKIN_RECT log = SkinCtrl_GetRectangle(SkinForm_FindControl(form, SKIN_FIND_CONTROL, "Btn1017", true));
  EXPECT_EQ(list.rc.bottom, bottom);
  EXPECT_EQ(list.rc.right, client.right);
  EXPECT_EQ(log.rc.right, client.right - 5);
  EXPECT_EQ(log.rc.bottom, bottom + 25);
  dialog.dlg.DestroyWindow();
}

}  // namespace
