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

#include "CAboutDlg.h"
#include "CBrisquelDlg.h"
#include "DebugMsgInfo.h"
#include "Gbk.h"
#include "solvind32/CSkinTestDriver.h"
#include "winapi/Input.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as "", so a missing copy shows up as a failed text comparison
// rather than an error here.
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
    // Only the process that made the folder removes it; a forked copy of this process that runs
    // the destructor leaves it in place. An empty root means mkdtemp failed and there is nothing
    // to remove.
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
    // The child's stdout becomes the write end of the pipe, and its copy of the read end is
    // closed.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string program = (fs::read_symlink("/proc/self/exe").parent_path() / "brisquel_client_standin").string();
    std::string folder = g_folders.client.string() + "/";
    std::vector<char*> argv{program.data(), folder.data(), nullptr};
    EXPECT_EQ(posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its own write end, or Line() would never see the end of the stream
    // after the child has gone.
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

// Pumps messages until the condition holds, for at most 20 seconds. The condition is tested before
// the first pump, so one that already holds returns true at once.
template <typename Condition>
bool PumpUntil(Condition done) {
  auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    CSkinTestDriver::Pump();
  }
  return true;
}

// A shown dialog whose openPath is replaced: paths it would open are collected in opened instead.
// The replacement captures this, so the object must stay where it was made.
struct Dialog {
  Dialog() {
    // The skin is shared by the whole process, so only the first dialog opens it.
    if (Skin_GetCurrent() == nullptr) OpenSkinA("skin\\Brisquel\\Brisquel.dui", "skin\\Brisquel\\Brisquel.skn", 0, 0, 0);
    dlg.openPath = [this](const std::string& path) { opened.push_back(path); };
    dlg.Create(102);
    dlg.ShowWindow(SW_SHOW);
  }
  std::string Cell(int row, int column) { return dlg.list().GetItemText(row, column); }
  // Two presses of the mouse on a row of the list, as a person double-clicks.
  bool DoubleClickRow(int row) {
    RECT r{};
    if (!dlg.list().GetItemRect(row, &r)) return false;
    // The point is 60 pixels in from the row's left edge and halfway down it, in the list's own
    // coordinates; injected input needs screen coordinates.
    POINT at{r.left + 60, (r.top + r.bottom) / 2};
    ClientToScreen(dlg.list().m_hWnd, &at);
    for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP})
      if (InjectMouseInput(message, at.x, at.y) != dlg.list().m_hWnd) return false;
    return CSkinTestDriver::Pump();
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
  // The number shown counts the connecting row too: that row was 0, so the greeting is 1 although
  // its record key is 0.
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
  ASSERT_TRUE(dialog->DoubleClickRow(0));
  EXPECT_EQ(dlg.list().GetNextItem(-1, LVNI_SELECTED), 0);
  const std::string detail = driver.Text("Edit1010");
  EXPECT_NE(detail.find("casc_error_code.txt"), std::string::npos) << detail;
  // The blank line parts the advice for code 7 from the record's own detail.
  EXPECT_NE(detail.find("\r\n\r\ngateway error 0x1234"), std::string::npos) << detail;

  fs::create_directories(BRISQUEL_TEST_OUTPUT);
  EXPECT_TRUE(driver.SavePng(std::string(BRISQUEL_TEST_OUTPUT) + "/brisquel_dialog.png"));

  // One click on save has three results checked below: the client's MainUI.log is copied to the
  // tool's log folder, the save text is written there, and that folder is passed to openPath.
  ASSERT_TRUE(driver.Click("Btn1006"));
  const fs::path logs = g_folders.client / "DebugTool" / "log";
  EXPECT_EQ(ReadFile(logs / "MainUI.log"), "main log");
  ASSERT_FALSE(dialog->opened.empty());
  EXPECT_EQ(dialog->opened.back(), g_folders.client.string() + "/DebugTool/log/");
  // Only the beginning of the save file's name is fixed here, so the folder is searched for it.
  std::string saved;
  for (const auto& entry : fs::directory_iterator(logs))
    if (entry.path().filename().string().rfind("DebugTool_Save_", 0) == 0) saved = ReadFile(entry.path());
  // The save text is numbered by record key, so the greeting is 0 and the failure 1, while the
  // list shows the greeting as 1.
  const size_t greeting = saved.find("0 " + Gbk(u8"信息 ") + Gbk(u8"开始调试成功"));
  const size_t failure = saved.find("1 " + Gbk(u8"错误 ") + "query failed\r\n");
  EXPECT_NE(greeting, std::string::npos) << saved;
  EXPECT_NE(failure, std::string::npos) << saved;
  EXPECT_LT(greeting, failure);  // oldest first
  // The connecting row is a note without a record, so it is not saved.
  EXPECT_EQ(saved.find(Gbk(u8"正在连接")), std::string::npos);

  // The same button ends the capture, which the client sees as lParam 0.
  ASSERT_TRUE(driver.Click("Btn1007"));
  EXPECT_EQ(client.Line(), "capture 0");
  // Closing the window ends the link: the client gets the debug message again, now with window 0.
  dlg.DestroyWindow();
  EXPECT_EQ(client.Line(), "debug 0");
}

TEST(BrisquelDlg, WithoutTheClientStartFailsWithTheBuiltInAdvice) {
  Dialog dialog;
  CSkinTestDriver driver(dialog.dlg.m_hWnd);
  ASSERT_TRUE(driver.Click("Btn1003"));
  ASSERT_EQ(dialog.dlg.records().rows().size(), 1u);
  EXPECT_EQ(dialog.Cell(0, 1), Gbk(u8"错误"));
  // The record has no detail of its own, so the text stops after the blank line that follows the
  // advice.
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
  // Eight bytes are less than a DEBUG_MSG_INFO, so this message must add no row: three messages
  // are sent and two rows are expected.
  COPYDATASTRUCT tooShort{0, 8, const_cast<char*>("12345678")};
  SendMessageA(dialog.dlg.m_hWnd, WM_COPYDATA, 1, reinterpret_cast<LPARAM>(&tooShort));
  EXPECT_EQ(dialog.dlg.records().rows().size(), 2u);
  EXPECT_EQ(dialog.dlg.baseFolder(), before);
  EXPECT_FALSE(dialog.dlg.connected());
  dialog.dlg.DestroyWindow();
}

// The expected places are worked out from the client rectangle after the resize, not from 1000 by
// 730, which is the size of the whole window.
TEST(BrisquelDlg, ResizingKeepsTheListAtSevenTenthsAndTheButtonsAtItsFoot) {
  Dialog dialog;
  SetWindowPos(dialog.dlg.m_hWnd, 0, 0, 0, 1000, 730, SWP_NOMOVE | SWP_NOZORDER);
  CSkinTestDriver::Pump();
  RECT client{};
  GetClientRect(dialog.dlg.m_hWnd, &client);
  CSkinForm* form = SkinForm_FromWindow(dialog.dlg.m_hWnd);
  const int bottom = CBrisquelDlg::ListBottom(client.bottom);
  RECT list{};
  GetWindowRect(dialog.dlg.list().m_hWnd, &list);
  POINT corners[2] = {{list.left, list.top}, {list.right, list.bottom}};
  // The list's rectangle comes in screen coordinates and must be turned into the dialog's before
  // it is compared.
  ScreenToClient(dialog.dlg.m_hWnd, &corners[0]);
  ScreenToClient(dialog.dlg.m_hWnd, &corners[1]);
  SKIN_RECT log = SkinCtrl_GetRectangle(SkinForm_FindControl(form, SKIN_FIND_CONTROL, "Btn1017", true));
  EXPECT_EQ(corners[0].y, 30);
  EXPECT_EQ(corners[1].y, bottom);
  EXPECT_EQ(corners[1].x, client.right);
  // The text column takes what the width leaves after 100 pixels; at a client width of 1000 it
  // would be 900.
  EXPECT_EQ(dialog.dlg.list().GetColumnWidth(2), client.right - 100);
  EXPECT_EQ(log.rc.right, client.right - 5);
  // The button hangs from the list's foot: its lower edge is 25 pixels below it and its right edge
  // 5 pixels inside the client area.
  EXPECT_EQ(log.rc.bottom, bottom + 25);
  dialog.dlg.DestroyWindow();
}

// Checks the entry from the end of the menu first, then the whole menu in order, so an added or
// lost standard entry fails too.
TEST(BrisquelDlg, TheSystemMenuEndsWithTheAboutEntryBelowASeparator) {
  Dialog dialog;
  HMENU menu = GetSystemMenu(dialog.dlg.m_hWnd, FALSE);
  const int count = GetMenuItemCount(menu);
  ASSERT_GE(count, 2);
  EXPECT_EQ(GetMenuItemID(menu, count - 1), CBrisquelDlg::kAboutCommand);
  char text[64] = {};
  GetMenuStringA(menu, CBrisquelDlg::kAboutCommand, text, sizeof text, MF_BYCOMMAND);
  EXPECT_EQ(std::string(text), Gbk(u8"关于 Brisquel(&A)..."));
  EXPECT_TRUE(GetMenuState(menu, UINT(count - 2), MF_BYPOSITION) & MF_SEPARATOR);
  std::vector<UINT> ids;
  // Separators have no command of their own and are listed as 0xFFFFFFFF.
  for (int i = 0; i < count; ++i) ids.push_back(GetMenuItemID(menu, i));
  EXPECT_EQ(ids, (std::vector<UINT>{SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, 0xFFFFFFFF, SC_CLOSE,
                                    0xFFFFFFFF, CBrisquelDlg::kAboutCommand}))
      << "the standard entries, Move and Size among them, stay above";
  const LONG style = GetWindowLongA(dialog.dlg.m_hWnd, GWL_STYLE);
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX),
            LONG(WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX))
      << "a caption for the desktop's frame, with the system menu's boxes";
  dialog.dlg.DestroyWindow();
}

// The range is what remains equal when the low four bits of a system command are cleared: 17 and
// 31 both become 16, while 15 becomes 0 and 32 stays 32. The cases lie on both sides of each end.
TEST(BrisquelDlg, SystemCommandsSixteenToThirtyOneOpenTheAboutBox) {
  struct Case {
    WPARAM command;
    bool about;
  } cases[] = {{16, true}, {17, true}, {31, true}, {15, false}, {32, false}, {SC_RESTORE, false}};
  for (const Case& c : cases) {
    // A new dialog for each case keeps one command's effect, such as a restore, out of the next.
    Dialog dialog;
    int shown = 0;
    // Counts the calls in place of showing the box, which would wait for an answer.
    dialog.dlg.showAbout = [&] { ++shown; };
    SendMessageA(dialog.dlg.m_hWnd, WM_SYSCOMMAND, c.command, 0);
    EXPECT_EQ(shown, c.about ? 1 : 0) << c.command;
    dialog.dlg.DestroyWindow();
  }
  // The standard entries keep their meaning.
  Dialog dialog;
  SendMessageA(dialog.dlg.m_hWnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(IsIconic(dialog.dlg.m_hWnd));
  SendMessageA(dialog.dlg.m_hWnd, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsIconic(dialog.dlg.m_hWnd));
  dialog.dlg.DestroyWindow();
}

// Global because a timer procedure is a plain function and cannot capture a test's variables.
bool g_aboutAnswered = false;
// Timer procedure that answers the About box while the test is still inside the call that opened
// it. It looks for the box by its caption on each tick and does its work once.
void AnswerAbout(HWND hwnd, UINT, UINT_PTR id, DWORD) {
  HWND about = FindWindowA(nullptr, CAboutDlg::Caption().c_str());
  if (about == 0 || !IsWindowVisible(about)) return;  // not up yet: the timer comes again
  // The timer is stopped before the box is used, so a later tick cannot answer it a second time.
  KillTimer(hwnd, id);
  CSkinTestDriver box(about);
  EXPECT_TRUE(box.SavePng(std::string(BRISQUEL_TEST_OUTPUT) + "/brisquel_about.png"));
  EXPECT_EQ(box.Text("AboutText"), Gbk(u8"Brisquel，1.0 版"));
  g_aboutAnswered = box.PostClick("BtnOk");
}

TEST(BrisquelDlg, ARightClickBesideTheButtonsOpensTheSystemMenuAndItsAboutEntryTheAboutBox) {
  Dialog dialog;
  fs::create_directories(BRISQUEL_TEST_OUTPUT);
  RECT window{};
  GetWindowRect(dialog.dlg.m_hWnd, &window);
  // Right of the last button of the top row no control lies.
  InjectMouseInput(WM_RBUTTONDOWN, window.left + 720, window.top + 10);
  InjectMouseInput(WM_RBUTTONUP, window.left + 720, window.top + 10);
  ASSERT_TRUE(CSkinTestDriver::Pump());
  HWND popup = SkinMenu_GetOpenPopup();
  ASSERT_NE(popup, 0u);
  EXPECT_TRUE(CSkinTestDriver(popup).SavePng(std::string(BRISQUEL_TEST_OUTPUT) + "/brisquel_system_menu.png"));
  // Cleared before the timer starts, so an earlier answer cannot satisfy the wait below.
  g_aboutAnswered = false;
  // The timer must run before the menu entry is chosen, since from then on only a message can
  // reach the box and close it.
  SetTimer(CSkinTestDriver::TimerWindow(), 1, 10, AnswerAbout);
  CSkinTestDriver driver(dialog.dlg.m_hWnd);
  ASSERT_TRUE(driver.ChooseMenuItem(CBrisquelDlg::kAboutCommand));
  // Waits for both the answer and the box's disappearance, as the click is posted and takes effect
  // later.
  EXPECT_TRUE(PumpUntil([] { return g_aboutAnswered && FindWindowA(nullptr, CAboutDlg::Caption().c_str()) == 0; }));
  // Alt+Space opens it from the keyboard too; Esc closes it.
  SetForegroundWindow(dialog.dlg.m_hWnd);
  PostKeyInput(dialog.dlg.m_hWnd, WM_SYSKEYDOWN, VK_SPACE, "");
  ASSERT_TRUE(CSkinTestDriver::Pump());
  EXPECT_NE(SkinMenu_GetOpenPopup(), 0u);
  CSkinTestDriver(SkinMenu_GetOpenPopup()).Key(VK_ESCAPE);
  EXPECT_EQ(SkinMenu_GetOpenPopup(), 0u);
  dialog.dlg.DestroyWindow();
}

}  // namespace
