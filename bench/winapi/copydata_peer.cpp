// The receiving process of the WM_COPYDATA benchmark: answers each block
// with its size.
#include <cstdio>

#include "winapi/windows.h"

namespace {

// Registers a tiny window, prints its handle for the benchmark to read, then answers WM_COPYDATA
// from its message loop until it is ended.
LRESULT PeerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COPYDATA) return static_cast<LRESULT>(reinterpret_cast<COPYDATASTRUCT*>(lParam)->cbData);
  if (msg == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

int main() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = PeerProc;
  wc.lpszClassName = "BenchCopyDataPeer";
  RegisterClassA(&wc);
  HWND hwnd = CreateWindowExA(0, "BenchCopyDataPeer", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
  std::printf("ready %u\n", hwnd);
  // Output to a pipe is buffered in full, so without the flush the benchmark would wait for the
  // handle forever.
  std::fflush(stdout);
  MSG msg;
  while (GetMessageA(&msg, 0, 0, 0)) DispatchMessageA(&msg);
  return 0;
}
