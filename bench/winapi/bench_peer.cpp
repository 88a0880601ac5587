// The second process of the window benchmarks. "owner": a 1280 x 720 window
// with a 960 x 540 child, whose handle it prints, composing what others draw
// into it. "drawer": prints its window's handle and, for every kDrawFrame
// sent to it (wParam: a window of another process), draws one 1920 x 1080
// frame scaled into that window. "crowd": 1000 windows, the first printed.
// "titled <n>": n top-level windows of the class "BenchTitled" titled
// "titled 0" to "titled <n-1>", the first printed.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "winapi/windows.h"

namespace {

constexpr UINT kDrawFrame = WM_USER + 1;

std::vector<uint32_t>& Frame() {
  static std::vector<uint32_t> frame = [] {
    std::vector<uint32_t> f(size_t(1920) * 1080);
    for (size_t i = 0; i < f.size(); ++i) f[i] = uint32_t(i * 2654435761u);
    return f;
  }();
  return frame;
}

LRESULT PeerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kDrawFrame) {
    HWND target = static_cast<HWND>(wParam);
    RECT rc{};
    GetClientRect(target, &rc);
    HDC dc = GetDC(target);
    if (dc == 0) return 0;
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 1920, -1080, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    StretchDIBits(dc, 0, 0, rc.right, rc.bottom, 0, 0, 1920, 1080, Frame().data(), &info, DIB_RGB_COLORS, SRCCOPY);
    return ReleaseDC(target, dc);
  }
  if (msg == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = PeerProc;
  wc.lpszClassName = "BenchSurfacePeer";
  RegisterClassA(&wc);
  // The benchmark's process asks for each frame.
  ChangeClassMessageFilter("BenchSurfacePeer", kDrawFrame, MSGFLT_ALLOW);
  bool owner = argc > 1 && std::strcmp(argv[1], "owner") == 0;
  bool crowd = argc > 1 && std::strcmp(argv[1], "crowd") == 0;
  HWND top = CreateWindowExA(0, "BenchSurfacePeer", "", WS_POPUP | (owner ? WS_VISIBLE : 0), 0, 0, owner ? 1280 : 1,
                             owner ? 720 : 1, 0, 0, 0, nullptr);
  HWND shown = top;
  if (owner) {
    shown = CreateWindowExA(0, "BenchSurfacePeer", "", WS_CHILD | WS_VISIBLE, 160, 90, 960, 540, top, 0, 0, nullptr);
  }
  for (int i = 1; crowd && i < 1000; ++i) {
    CreateWindowExA(0, "BenchSurfacePeer", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
  }
  if (argc > 2 && std::strcmp(argv[1], "titled") == 0) {
    wc.lpszClassName = "BenchTitled";
    RegisterClassA(&wc);
    int count = std::atoi(argv[2]);
    for (int i = 0; i < count; ++i) {
      std::string title = "titled " + std::to_string(i);
      HWND w = CreateWindowExA(0, "BenchTitled", title.c_str(), WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
      if (i == 0) shown = w;
    }
  }
  std::printf("ready %u\n", shown);
  std::fflush(stdout);
  MSG msg;
  while (GetMessageA(&msg, 0, 0, 0)) DispatchMessageA(&msg);
  return 0;
}
