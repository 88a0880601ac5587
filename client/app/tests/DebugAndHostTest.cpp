// The main dialog's peers as processes: a debug tool that turns the
// worker's debug output and capture on and is greeted, and the host control
// of embedded mode that gets the page windows, the snapshot notices and
// whose window going away ends the client.
#include <gtest/gtest.h>

#include <cstring>

#include "KavrelSandbox.h"
#include "StandInWindow.h"
#include "common/StringConv.h"
#include "core/DebugMsgInfo.h"
#include "core/MainUIMessages.h"
#include "protocol/WorkResultInfo.h"
#include "protocol/WorkResultMsg.h"

namespace {

constexpr size_t npos = std::string::npos;

std::string Line(const std::string& items) {
  return "QorKavrel://VersionTag:DOLVEX1.0;reqtype:playreal;jexloip:127.0.0.1;jexloport:9;" + items;
}

}  // namespace

TEST(DebugAndHostTest, TheDebugToolIsGreetedAndTheWorkerGetsItsCommands) {
  KavrelSandbox box;
  box.AddWorker();
  const pid_t client = box.Start(Line("camlist:c1;"), "debug");
  ASSERT_TRUE(box.WaitForLog("Vellicor", "Cmd 29"));
  const HWND main = box.MainWindow();

  // A window of another caption is not the tool.
  StandInWindow other("Notepad");
  SendMessageA(main, WM_TOOL_DEBUG, other.Wnd(), 0);
  EXPECT_TRUE(other.copyData.empty());

  StandInWindow tool(DEBUG_TOOL_CAPTION);
  SendMessageA(main, WM_TOOL_DEBUG, tool.Wnd(), 0);
  ASSERT_EQ(tool.copyData.size(), 1u);
  EXPECT_EQ(tool.copyData[0].first, 0u);
  ASSERT_EQ(tool.copyData[0].second.size(), sizeof(DEBUG_MSG_INFO));
  DEBUG_MSG_INFO greeting;
  std::memcpy(&greeting, tool.copyData[0].second.data(), sizeof greeting);
  EXPECT_EQ(greeting.level, 0);
  EXPECT_EQ(greeting.code, 1);
  EXPECT_EQ(AnsiToUtf8(greeting.text), "开始调试成功,已连接到播放器");
  EXPECT_EQ(std::string(greeting.detail), box.ProgramFolder().string() + "/");
  EXPECT_EQ(greeting.extra[0], '\0');
  ASSERT_TRUE(box.WaitForLog("Vellicor", "Cmd 24"));
  EXPECT_NE(box.LogOf("debug").find("DebugMode " + std::to_string(tool.Wnd())), npos);

  SendMessageA(main, WM_TOOL_CAPTURE, 0, 1);
  EXPECT_TRUE(box.WaitForLog("Vellicor", "Cmd 25"));
  // The tool's closing window sends 0: debug output off, no greeting.
  SendMessageA(main, WM_TOOL_DEBUG, 0, 0);
  EXPECT_TRUE(box.WaitFor([&] { return CountOf(box.WorkerLog(), "Cmd 24") == 2; }));
  EXPECT_EQ(tool.copyData.size(), 1u);
  EXPECT_EQ(CountOf(box.LogOf("debug"), "DebugMode"), 2);  // the other caption was not heard

  PostMessageA(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(box.WaitExit(client, 20000), 0);
}

TEST(DebugAndHostTest, TheHostGetsThePageAndTheSnapshotNoticesAndItsEndEndsTheClient) {
  KavrelSandbox box;
  box.AddRecordWorker();
  StandInWindow host("HostControl");
  host.Admit({WM_OCX_WND_NOTIFY});
  const pid_t client = box.Start(Line("camlist:c1;ParentWnd:" + std::to_string(host.Wnd()) + ";"), "host");
  ASSERT_TRUE(host.PumpUntil([&] {
    for (const StandInMessage& m : host.messages) {
      if (m.msg == WM_OCX_WND_NOTIFY && m.wParam == 3) return true;
    }
    return false;
  }));
  ASSERT_GE(host.messages.size(), 2u);
  // The live page's window for a live request, then the main dialog's once the cameras are queued.
  EXPECT_EQ(host.messages[0].msg, WM_OCX_WND_NOTIFY);
  EXPECT_EQ(host.messages[0].wParam, 1u);
  EXPECT_NE(host.messages[0].lParam, 0);
  EXPECT_EQ(host.messages[1].wParam, 3u);
  const HWND main = static_cast<HWND>(host.messages[1].lParam);
  char title[64] = {};
  GetWindowTextA(main, title, sizeof title);
  EXPECT_EQ(AnsiToUtf8(title), MAINUI_TITLE_UTF8);
  EXPECT_FALSE(IsWindowVisible(main));  // the host shows the adopted page
  // The host adopts the page across the processes and sizes it to itself.
  const HWND page = static_cast<HWND>(host.messages[0].lParam);
  EXPECT_NE(SetParent(page, host.Wnd()), 0u);
  EXPECT_EQ(GetParent(page), host.Wnd());
  EXPECT_TRUE(MoveWindow(page, 0, 0, 10, 10, TRUE));
  RECT placed{};
  GetClientRect(page, &placed);
  EXPECT_EQ(placed.right, 10);

  // A snapshot as the worker reports it reaches the host as JSON.
  SNAP_FILE_INFO file;
  std::snprintf(file.folder, sizeof file.folder, "%s", "D:\\\\pics\\\\");
  std::snprintf(file.fileName, sizeof file.fileName, "%s", "s1.jpg");
  std::snprintf(file.camera, sizeof file.camera, "%s", "c1");
  // From this process, not a worker of the client: refused.
  COPYDATASTRUCT data{PLAY_COPYDATA_SNAPFILE, sizeof file, &file};
  EXPECT_EQ(SendMessageA(main, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), 0);
  // From the client's worker: handed on to the host.
  box.SendFromWorker(PLAY_COPYDATA_SNAPFILE, &file, sizeof file, 0);
  ASSERT_TRUE(host.PumpUntil([&] { return !host.copyData.empty(); }));
  ASSERT_EQ(host.copyData.size(), 1u);
  EXPECT_EQ(host.copyData[0].first, PLAY_COPYDATA_SNAPFILE);
  EXPECT_EQ(host.copyData[0].second,
            std::string(R"({"AssoCamera":"c1","FilePath":"D:/pics/s1.jpg","PargossTag":"","bIsRecord":"0"})") + '\0');

  host.Destroy();
  EXPECT_EQ(box.WaitExit(client, 20000), 0);
  EXPECT_NE(box.LogOf("host").find("is not a window========>Suicide"), npos);
}
