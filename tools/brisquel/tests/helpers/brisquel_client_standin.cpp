// A stand-in for the client's side of the debug link, run as a second
// process: a window titled as the client's main window that answers
// 11023 with the connect record (its detail the folder given on the command
// line) and reports what it received on stdout ("debug <wParam>",
// "capture <lParam>"). WM_USER + 1 makes it send, as a worker plug-in does,
// a level-2 record with the code in wParam to the tool's window.
#include <cstdio>
#include <cstring>
#include <string>

#include "DebugMsgInfo.h"
#include "Gbk.h"
#include "winapi/winuser.h"

namespace {

std::string g_folder;
HWND g_tool = 0;

void SendRecord(int level, int code, const std::string& text, const std::string& detail) {
  DEBUG_MSG_INFO record{};
  record.level = level;
  record.code = code;
  std::snprintf(record.text, sizeof record.text, "%s", text.c_str());
  std::snprintf(record.detail, sizeof record.detail, "%s", detail.c_str());
  COPYDATASTRUCT copy{0, sizeof record, &record};
  SendMessageA(g_tool, WM_COPYDATA, 1, reinterpret_cast<LPARAM>(&copy));
}

LRESULT Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TOOL_DEBUG) {
    std::printf("debug %lu\n", static_cast<unsigned long>(wParam));
    std::fflush(stdout);
    g_tool = static_cast<HWND>(wParam);
    if (g_tool != 0) SendRecord(0, 1, Gbk(u8"开始调试成功,已连接到播放器"), g_folder);
    return 0;
  }
  if (message == WM_TOOL_CAPTURE) {
    std::printf("capture %ld\n", static_cast<long>(lParam));
    std::fflush(stdout);
    return 0;
  }
  if (message == WM_USER + 1 && g_tool != 0) {
    SendRecord(2, static_cast<int>(wParam), "query failed", "gateway error 0x1234");
    std::printf("sent %d\n", static_cast<int>(wParam));
    std::fflush(stdout);
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  g_folder = argv[1];
  WNDCLASSA wc{};
  wc.lpfnWndProc = Procedure;
  wc.lpszClassName = "BrisquelClientStandIn";
  RegisterClassA(&wc);
  HWND hwnd = CreateWindowExA(0, wc.lpszClassName, Gbk(u8"平台播放器").c_str(), WS_OVERLAPPED, 0, 0, 100, 100,
                              0, 0, 0, nullptr);
  // The client's main dialog takes the tool's messages from the tool's
  // process; WM_USER + 1 comes from the test's.
  for (UINT message : {WM_TOOL_DEBUG, WM_TOOL_CAPTURE, WM_USER + 1}) {
    ChangeWindowMessageFilterEx(hwnd, message, MSGFLT_ALLOW, nullptr);
  }
  std::printf("ready %lu\n", static_cast<unsigned long>(hwnd));
  std::fflush(stdout);
  MSG msg;
  while (GetMessageA(&msg, 0, 0, 0) > 0) DispatchMessageA(&msg);
  return 0;
}
