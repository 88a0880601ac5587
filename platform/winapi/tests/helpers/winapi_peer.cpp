// The second process of the cross-process tests: one top-level window with
// the title given as the first argument; prints "ready <hwnd>" and runs its
// message loop until the window is closed. A second argument names a
// library with its own copy of the window layer, which makes a window of
// that copy before the peer is ready.
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "../PeerProtocol.h"
#include "../TestWindow.h"
#include "winapi/commctrl.h"
#include "winapi/DcPixels.h"
#include "winapi/windows.h"

namespace {

HWND g_main = 0;
std::atomic<int> g_loopFrames{0};
LRESULT g_lastInput = 0;
WPARAM g_lastKey = 0;
HWND g_sizesTo = 0;
LRESULT g_stallEnd = 0;
UINT g_lastForeign = 0;

// A window that paints itself in one colour and keeps its last input.
LRESULT PaintedProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) {
    PaintSolid(hwnd, kPeerPaint);
    return 0;
  }
  if (msg >= WM_MOUSEMOVE && msg <= WM_MBUTTONDBLCLK && msg != WM_MOUSEMOVE) {
    g_lastInput = static_cast<LRESULT>((uint64_t(msg) << 32) | uint32_t(lParam));
  }
  if (msg == WM_KEYDOWN) g_lastKey = wParam;
  // Sent from inside the size change, while a host may wait for it.
  if (msg == WM_SIZE && g_sizesTo != 0) {
    SendMessageA(g_sizesTo, kPeerSized, 0, static_cast<LPARAM>((LOWORD(lParam) << 16) | HIWORD(lParam)));
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// The peer as the host of another process's window: it adopts the window
// into a host of its own, fits it to the host's client area and shows it.
LRESULT Adopt(HWND foreign) {
  HWND host = CreateWindowExA(0, "WinapiPeer", "peer host", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, 0, 0, 0, nullptr);
  if (SetParent(foreign, host) == 0) {
    DestroyWindow(host);
    return 0;
  }
  MoveWindow(foreign, 0, 0, 320, 240, TRUE);
  ShowWindow(foreign, SW_SHOW);
  return static_cast<LRESULT>(host);
}

// No message is taken while the poster's window lives (at most 20 s).
void Stall(HWND until) {
  PostMessageA(until, kPeerBeat, 0, 0);
  for (int waited = 0; IsWindow(until) && waited < 20000; ++waited) usleep(1000);
  g_stallEnd = IsWindow(until) ? 0 : 1;
}

LRESULT ChangeFilter(HWND window, UINT message, DWORD action) {
  return ChangeWindowMessageFilterEx(window, message, action, nullptr) ? TRUE : -static_cast<LRESULT>(GetLastError());
}

HWND NewListView() {
  INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), ICC_LISTVIEW_CLASSES};
  if (!InitCommonControlsEx(&init)) return 0;
  HWND list = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 200, 100, g_main, 0, 0,
                              nullptr);
  char title[] = "Text";
  LVCOLUMNA column{LVCF_TEXT | LVCF_WIDTH, 0, 100, title, 0, 0};
  SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
  char text[] = "row 0";
  LVITEMA item{};
  item.mask = LVIF_TEXT;
  item.pszText = text;
  SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
  return list;
}

// Draws the peer's frame (64 x 32, top-down) scaled over the whole client
// area of a window of another process, as the worker draws video.
LRESULT DrawFrame(HWND target) {
  RECT rc{};
  if (!GetClientRect(target, &rc)) return 0;
  HDC dc = GetDC(target);
  if (dc == 0) return 0;
  std::vector<uint32_t> pixels(64 * 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) pixels[size_t(y * 64 + x)] = x < 32 ? 0xFF0000u : 0x00FF00u;
  BITMAPINFO info{};
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 64, -32, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  int rows = StretchDIBits(dc, 0, 0, rc.right, rc.bottom, 0, 0, 64, 32, pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
  if (!ReleaseDC(target, dc) || rows != 32) return 0;
  return static_cast<LRESULT>((rc.right << 16) | rc.bottom);
}

// The same frame written straight into the pixels of the window's surface.
LRESULT DrawPixels(HWND target, bool beyond) {
  RECT rc{};
  if (!GetClientRect(target, &rc)) return 0;
  HDC dc = GetDC(target);
  if (dc == 0) return 0;
  const RECT area{0, 0, rc.right + (beyond ? 1 : 0), rc.bottom};
  uint8_t* bits = nullptr;
  int stride = 0;
  if (!winapi::BeginDcPixels(dc, area, &bits, &stride)) {
    ReleaseDC(target, dc);
    return 1;
  }
  for (int y = 0; y < rc.bottom; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(bits + size_t(y) * size_t(stride));
    for (int x = 0; x < rc.right; ++x) row[x] = x < rc.right / 2 ? 0xFFFF0000u : 0xFF00FF00u;
  }
  winapi::EndDcPixels(dc, area);
  if (!ReleaseDC(target, dc)) return 0;
  return static_cast<LRESULT>((rc.right << 16) | rc.bottom);
}

LRESULT PeerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_COPYDATA: {
      auto* cds = reinterpret_cast<COPYDATASTRUCT*>(lParam);
      // Echo the block to the sender's window while the sender still waits.
      if (wParam != 0 && cds->dwData != kPeerEchoData) {
        std::vector<char> copy(static_cast<const char*>(cds->lpData),
                               static_cast<const char*>(cds->lpData) + cds->cbData);
        COPYDATASTRUCT back{kPeerEchoData, cds->cbData, copy.data()};
        SendMessageA(static_cast<HWND>(wParam), WM_COPYDATA, static_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(&back));
      }
      return PeerHash(cds->lpData, cds->cbData);
    }
    case kPeerPing:
      return SendMessageA(static_cast<HWND>(wParam), kPeerPong, static_cast<WPARAM>(lParam + 1), 0) + 1;
    case kPeerHeartbeats:
      for (LPARAM i = 0; i < lParam; ++i) PostMessageA(static_cast<HWND>(wParam), kPeerBeat, 0, i);
      return 0;
    case kPeerWhoSent:
      if (wParam != 0) PostMessageA(static_cast<HWND>(wParam), kPeerBeat, 0, static_cast<LPARAM>(GetMessageSenderProcessId()));
      return static_cast<LRESULT>(GetMessageSenderProcessId());
    case kPeerDraw:
      return DrawFrame(static_cast<HWND>(wParam));
    case kPeerDrawPixels:
      return DrawPixels(static_cast<HWND>(wParam), lParam == 1);
    case kPeerDrawLoop:
      std::thread([target = static_cast<HWND>(wParam), period = lParam > 0 ? lParam : 2] {
        for (;;) {
          if (DrawFrame(target) != 0) ++g_loopFrames;
          usleep(static_cast<useconds_t>(period * 1000));
        }
      }).detach();
      return 1;
    case kPeerDrawCount:
      return g_loopFrames;
    case kPeerNewPainted: {
      WNDCLASSA wc{};
      wc.lpfnWndProc = PaintedProc;
      wc.lpszClassName = "WinapiPeerPainted";
      RegisterClassA(&wc);
      HWND painted = CreateWindowExA(0, "WinapiPeerPainted", "painted", WS_POPUP | WS_VISIBLE, 0, 0, 50, 40, 0, 0, 0,
                                     nullptr);
      return static_cast<LRESULT>(painted);
    }
    case kPeerLastInput:
      return g_lastInput;
    case kPeerLastKey:
      return static_cast<LRESULT>(g_lastKey);
    case kPeerIsWindow:
      return IsWindow(static_cast<HWND>(wParam));
    case kPeerClientSize: {
      RECT rc{};
      GetClientRect(static_cast<HWND>(wParam), &rc);
      return static_cast<LRESULT>((rc.right << 16) | rc.bottom);
    }
    case kPeerParent:
      return static_cast<LRESULT>(GetParent(static_cast<HWND>(wParam)));
    case kPeerClipboardSet:
      return PutClipboardText(kPeerClipText) ? TRUE : FALSE;
    case kPeerClipboardHash: {
      std::string text;
      return TakeClipboardText(&text) ? PeerHash(text.data(), text.size()) : -1;
    }
    case kPeerNewKind: {
      HWND parent = wParam == 2 ? HWND_MESSAGE : hwnd;
      DWORD style = wParam == 0 ? WS_CHILD : WS_POPUP;
      return static_cast<LRESULT>(CreateWindowExA(0, "WinapiPeer", "extra", style, 0, 0, 5, 5, parent, 0, 0, nullptr));
    }
    case kPeerAdopt:
      return Adopt(static_cast<HWND>(wParam));
    case kPeerVisible:
      return IsWindowVisible(static_cast<HWND>(wParam));
    case kPeerSizesTo:
      g_sizesTo = static_cast<HWND>(wParam);
      return 1;
    case kPeerStall:
      Stall(static_cast<HWND>(wParam));
      return 0;
    case kPeerStallEnd:
      return g_stallEnd;
    case kPeerDie:
      _exit(3);
    case kPeerForkSleeper: {
      const pid_t child = fork();
      if (child == 0) {
        for (;;) pause();
      }
      return child;
    }
    case kPeerNewWindow:
      return static_cast<LRESULT>(CreateWindowExA(0, "WinapiPeer", "extra", WS_POPUP, 0, 0, 5, 5, 0, 0, 0, nullptr));
    case kPeerDropWindow:
      return DestroyWindow(static_cast<HWND>(wParam));
    case kPeerAdmit:
      return ChangeFilter(lParam != 0 ? static_cast<HWND>(lParam) : g_main, static_cast<UINT>(wParam), MSGFLT_ALLOW);
    case kPeerRefuse:
      return ChangeFilter(lParam != 0 ? static_cast<HWND>(lParam) : g_main, static_cast<UINT>(wParam), MSGFLT_DISALLOW);
    case kPeerDeclareRecord:
      DeclareRecordMessage(static_cast<UINT>(wParam));
      return TRUE;
    case kPeerLastForeign:
      return g_lastForeign;
    case kPeerNewListView:
      return static_cast<LRESULT>(NewListView());
    case WM_DESTROY:
      // The first window's end ends the peer.
      if (hwnd == g_main) PostQuitMessage(0);
      return 0;
    default:
      if (msg >= WM_USER) {
        g_lastForeign = msg;
        return static_cast<LRESULT>(wParam + 1);
      }
      return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

int main(int argc, char** argv) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = PeerProc;
  wc.lpszClassName = "WinapiPeer";
  RegisterClassA(&wc);
  // The tests drive the peer with its protocol's messages.
  for (UINT m = kPeerFirst; m <= kPeerLast; ++m) ChangeClassMessageFilter("WinapiPeer", m, MSGFLT_ALLOW);
  HWND hwnd = CreateWindowExA(0, "WinapiPeer", argc > 1 ? argv[1] : "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  g_main = hwnd;
  if (argc > 2) {
    void* library = dlopen(argv[2], RTLD_NOW | RTLD_LOCAL);
    auto make = library ? reinterpret_cast<int (*)()>(dlsym(library, "SecondLayer_MakeWindow")) : nullptr;
    if (make == nullptr || make() == 0) return 3;
  }
  std::printf("ready %u\n", hwnd);
  std::fflush(stdout);
  MSG msg;
  while (GetMessageA(&msg, 0, 0, 0)) DispatchMessageA(&msg);
  return 0;
}
