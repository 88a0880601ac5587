// A second client process for the worker tests: starts the workers of the
// WorkProcessInfo.xml in the folder given as its argument, prints
// "ready <window> <worker pid>" after the first heartbeat and serves its
// window until it is killed.
#include <cstdio>
#include <string>

#include "core/WorkProcessMgr.h"
#include "ipc/IPCMessages.h"
#include "winapi/windows.h"

namespace {

bool g_ready = false;
HWND g_hwnd = 0;

LRESULT ClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PROCESS_IPCWND:
      return CWorkProcessMgr::GetInstance()->OnProcessIPCWnd(static_cast<int>(wParam), static_cast<HWND>(lParam));
    case WM_PROCESS_HEARTBEAT:
      CWorkProcessMgr::GetInstance()->OnHeartBeat(static_cast<int>(wParam), static_cast<int>(lParam));
      if (!g_ready) {
        g_ready = true;
        std::printf("ready %u %d\n", g_hwnd, static_cast<int>(lParam));
        std::fflush(stdout);
      }
      return 0;
    default:
      return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  WNDCLASSA wc{};
  wc.lpfnWndProc = ClientProc;
  wc.lpszClassName = "VellicorTestClient";
  RegisterClassA(&wc);
  g_hwnd = CreateWindowExA(0, "VellicorTestClient", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  if (!CWorkProcessMgr::GetInstance()->InitProcess(g_hwnd, argv[1])) return 3;
  MSG msg;
  while (GetMessageA(&msg, 0, 0, 0)) DispatchMessageA(&msg);
  return 0;
}
