// A window of a second process adopted into a window of this one with
// SetParent: it shows in the host's snapshot where the host put it, input on
// it reaches the owner with the adopted window's coordinates, the host's end
// leaves it alive, and SetParent(window, NULL) gives it back.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "PeerProcess.h"
#include "PeerProtocol.h"
#include "TestWindow.h"
#include "winapi/Input.h"
#include "winapi/gdiplus.h"
#include "winapi/windows.h"

#include "XServer.h"

namespace {

constexpr COLORREF kHostBack = RGB(30, 90, 30);


LRESULT HostProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_PAINT) {
    PaintSolid(hwnd, kHostBack);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, w, l);
}

struct Adoption : ::testing::Test {
  void SetUp() override {
    WNDCLASSA wc{};
    wc.lpfnWndProc = HostProc;
    wc.lpszClassName = "AdoptionHost";
    RegisterClassA(&wc);
    top = CreateWindowExA(0, "AdoptionHost", "adoption host", WS_POPUP | WS_VISIBLE, 200, 150, 320, 240, 0, 0, 0,
                          nullptr);
    container = CreateWindowExA(0, "AdoptionHost", "", WS_CHILD | WS_VISIBLE, 20, 20, 200, 150, top, 0, 0, nullptr);
    adopted = static_cast<HWND>(SendMessageA(peer.hwnd(), kPeerNewPainted, 0, 0));
    ASSERT_NE(adopted, 0u);
    Pump();
  }
  void TearDown() override {
    if (IsWindow(top)) DestroyWindow(top);
  }
  COLORREF At(int x, int y) const {
    HDC dc = GetDC(top);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(top, dc);
    return c;
  }
  LRESULT AskPeer(UINT msg, HWND about = 0) { return SendMessageA(peer.hwnd(), msg, static_cast<WPARAM>(about), 0); }

  Peer peer{"adopting peer"};
  HWND top = 0, container = 0, adopted = 0;
};

TEST_F(Adoption, TheAdoptedWindowShowsAndTakesInputWithItsOwnCoordinates) {
  EXPECT_EQ(SetParent(adopted, container), GetDesktopWindow());
  EXPECT_EQ(GetParent(adopted), container);
  DWORD pid = 0;
  GetWindowThreadProcessId(adopted, &pid);
  EXPECT_EQ(pid, static_cast<DWORD>(peer.pid()));
  // The host places it as it does on its own WM_SIZE.
  EXPECT_TRUE(MoveWindow(adopted, 10, 10, 120, 80, TRUE));
  ShowWindow(adopted, SW_SHOW);
  EXPECT_TRUE(PumpUntil([&] { return AskPeer(kPeerClientSize, adopted) == ((120 << 16) | 80); }));
  ASSERT_TRUE(PumpUntil([&] { return At(20 + 10 + 119, 20 + 10 + 79) == kPeerPaint; }));
  EXPECT_EQ(At(20 + 10 + 5, 20 + 10 + 5), kPeerPaint);
  EXPECT_EQ(At(20 + 10 + 121, 20 + 10 + 40), kHostBack);
  EXPECT_EQ(At(20 + 5, 20 + 5), kHostBack);

  // A repaint of the host keeps the adopted window above it.
  RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  Pump();
  EXPECT_EQ(At(20 + 10 + 60, 20 + 10 + 40), kPeerPaint);
  std::filesystem::path dir = GDI_TEST_OUTPUT;
  std::filesystem::create_directories(dir);
  std::string png = (dir / "adopted_window.png").string();
  ASSERT_TRUE(SaveWindowPng(top, png.c_str()));
  std::wstring wide(png.begin(), png.end());
  Gdiplus::Bitmap shot(wide.c_str());
  Gdiplus::Color c;
  shot.GetPixel(20 + 10 + 60, 20 + 10 + 40, &c);
  EXPECT_EQ(c.ToCOLORREF(), kPeerPaint);

  // A click on it, then a key while it has the focus.
  InjectMouseInput(WM_LBUTTONDOWN, 200 + 20 + 10 + 30, 150 + 20 + 10 + 25);
  InjectMouseInput(WM_LBUTTONUP, 200 + 20 + 10 + 30, 150 + 20 + 10 + 25);
  LRESULT up = static_cast<LRESULT>((uint64_t(WM_LBUTTONUP) << 32) | uint32_t(MAKELPARAM(30, 25)));
  EXPECT_TRUE(PumpUntil([&] { return AskPeer(kPeerLastInput) == up; }));
  InjectKeyInput(WM_KEYDOWN, 'K');
  InjectKeyInput(WM_KEYUP, 'K');
  EXPECT_TRUE(PumpUntil([&] { return AskPeer(kPeerLastKey) == 'K'; }));
}

TEST_F(Adoption, TheHostsEndLeavesTheAdoptedWindowAliveAndItsOwnerSeesTheHostGone) {
  ASSERT_EQ(SetParent(adopted, container), GetDesktopWindow());
  EXPECT_EQ(static_cast<HWND>(AskPeer(kPeerParent, adopted)), container);
  EXPECT_EQ(AskPeer(kPeerIsWindow, container), TRUE);
  DestroyWindow(top);
  // One round trip later the owner sees the host gone, its window alive.
  EXPECT_EQ(AskPeer(kPeerIsWindow, container), FALSE);
  EXPECT_EQ(AskPeer(kPeerIsWindow, adopted), TRUE);
  EXPECT_TRUE(IsWindow(adopted));
}

TEST_F(Adoption, SetParentNullGivesTheWindowBack) {
  ASSERT_EQ(SetParent(adopted, container), GetDesktopWindow());
  EXPECT_EQ(SetParent(adopted, 0), container);
  EXPECT_EQ(AskPeer(kPeerParent, adopted), 0);
  EXPECT_EQ(GetParent(adopted), 0u);
  EXPECT_EQ(GetAncestor(container, GA_PARENT), top);
  EXPECT_EQ(GetWindow(container, GW_CHILD), 0u);
  // A window of a killed owner leaves no stand-in behind.
  ASSERT_EQ(SetParent(adopted, container), GetDesktopWindow());
  peer.Kill();
  EXPECT_TRUE(PumpUntil([&] { return GetWindow(container, GW_CHILD) == 0; }));
  EXPECT_FALSE(IsWindow(adopted));
}

TEST(AdoptionOnADisplay, TheHostsX11WindowShowsTheAdoptedWindow) {
  if (system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
  XServer server;
  ASSERT_TRUE(server.Start());
  DisplayNamed display(server.Name());
  Peer peer("x11 adopting peer");
  WNDCLASSA wc{};
  wc.lpfnWndProc = HostProc;
  wc.lpszClassName = "AdoptionHost";
  RegisterClassA(&wc);
  HWND top = CreateWindowExA(0, "AdoptionHost", "x11 adoption host", WS_POPUP | WS_VISIBLE, 50, 50, 300, 200, 0, 0,
                             0, nullptr);
  auto adopted = static_cast<HWND>(SendMessageA(peer.hwnd(), kPeerNewPainted, 0, 0));
  ASSERT_EQ(SetParent(adopted, top), GetDesktopWindow());
  MoveWindow(adopted, 40, 30, 100, 60, TRUE);
  Display* dpy = XOpenDisplay(server.Name().c_str());
  ASSERT_NE(dpy, nullptr);
  Window win = 0;
  ASSERT_TRUE(PumpUntil([&] { return (win = FindMapped(dpy, "x11 adoption host")) != 0; }));
  EXPECT_TRUE(PumpUntil([&] { return PixelAt(dpy, win, 40 + 50, 30 + 30) == 0xC800C8ul; }));
  EXPECT_EQ(PixelAt(dpy, win, 10, 10), 0x1E5A1Eul);
  XCloseDisplay(dpy);
  DestroyWindow(top);
}

}  // namespace
