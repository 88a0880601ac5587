// What another process of the user may send the running client: the
// messages whose parameters the client's windows read as pointers (its own
// records, the skin engine's notices) reach none of them, however they are
// filled, while what the client admits from other processes still arrives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KavrelSandbox.h"
#include "StandInWindow.h"
#include "core/DebugMsgInfo.h"
#include "core/MainUIMessages.h"
#include "live/CPTZWnd.h"
#include "solvind32/Solvind32.h"
#include "winapi/kernel.h"

namespace {

constexpr WPARAM kGarbage = 0x41414141;

std::string Line(const std::string& items) {
  return "QorKavrel://VersionTag:DOLVEX1.0;reqtype:playreal;jexloip:127.0.0.1;jexloport:9;" + items;
}

// The window that an embedded client reported with wParam `kind`, or 0.
HWND Reported(const StandInWindow& host, WPARAM kind) {
  for (const StandInMessage& m : host.messages) {
    if (m.msg == WM_OCX_WND_NOTIFY && m.wParam == kind) return static_cast<HWND>(m.lParam);
  }
  return 0;
}

}  // namespace

TEST(ForeignMessagesTest, PointerMessagesFromAnotherProcessLeaveTheClientsWindowsRunning) {
  KavrelSandbox box;
  box.AddWorker();
  // Embedded, the client hands its live page's window to its host.
  StandInWindow host("HostControl");
  host.Admit({WM_OCX_WND_NOTIFY});
  const pid_t client = box.Start(Line("camlist:c1;ParentWnd:" + std::to_string(host.Wnd()) + ";"), "foreign");
  ASSERT_TRUE(host.PumpUntil([&] { return Reported(host, 3) != 0; })) << "the client reported no main window";
  ASSERT_TRUE(box.WaitForLog("Vellicor", "Cmd 29")) << box.WorkerLog();
  const HWND main = Reported(host, 3);
  const HWND page = Reported(host, 1);
  const HWND ptz = FindWindowA(nullptr, "CPTZWnd");
  DWORD owner = 0;
  ASSERT_NE(page, 0u) << "the client reported no live page";
  ASSERT_TRUE(ptz != 0 && GetWindowThreadProcessId(ptz, &owner) != 0 && owner == static_cast<DWORD>(client))
      << "no PTZ panel of the client";

  const struct {
    const char* window;
    HWND hwnd;
    std::vector<UINT> messages;
  } targets[] = {
      {"main dialog", main,
       {WM_OPEN_LOCAL_FILE, WM_RECORD_DOWNLOAD, WM_PLAY_CAMERA, WM_CELL_SELECT_CAMERA, WM_WEBSOCKET_SEND,
        WM_INIT_CAMERA_RESULT, WM_SKIN_LIST_NOTIFY, WM_SKIN_CLICKED}},
      {"live page", page,
       {WM_PTZ_COMMAND, WM_PTZ_CRUISE_QUERY, WM_PTZ_CRUISE_SET, WM_PTZ_PANEL_STATE, WM_PTZ_CRUISE_EDIT, WM_PTZ_REVERT,
        WM_SKIN_LIST_NOTIFY, WM_SKIN_CLICKED}},
      {"PTZ panel", ptz, {WM_PTZ_MOVED, WM_SKIN_LIST_NOTIFY, WM_SKIN_CLICKED}},
  };
  for (const auto& target : targets) {
    for (UINT msg : target.messages) {
      EXPECT_TRUE(PostMessageA(target.hwnd, msg, kGarbage, static_cast<LPARAM>(kGarbage)))
          << target.window << " " << msg;
      SetLastError(0);
      EXPECT_EQ(SendMessageA(target.hwnd, msg, kGarbage, static_cast<LPARAM>(kGarbage)), 0)
          << target.window << " " << msg;
      EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << target.window << " " << msg;
    }
  }
  // The debug tool's messages, which the client admits, still arrive: the
  // tool is greeted, and its capture switch, posted after all the above, is
  // carried out, so the client took every post before it.
  StandInWindow tool(DEBUG_TOOL_CAPTION);
  SendMessageA(main, WM_TOOL_DEBUG, tool.Wnd(), 0);
  EXPECT_EQ(tool.copyData.size(), 1u);
  EXPECT_NE(box.LogOf("foreign").find("DebugMode " + std::to_string(tool.Wnd())), std::string::npos);
  EXPECT_TRUE(PostMessageA(main, WM_TOOL_CAPTURE, 0, 1));
  EXPECT_TRUE(box.WaitForLog("Vellicor", "Cmd 25")) << "running: " << KavrelSandbox::IsAlive(client);

  PostMessageA(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(box.WaitExit(client, 20000), 0);
}
