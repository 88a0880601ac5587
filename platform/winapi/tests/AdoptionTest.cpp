// A window of a second process adopted into a window of this one with
// SetParent: it shows in the host's snapshot where the host put it, input on
// it reaches the owner with the adopted window's coordinates, the host's end
// leaves it alive, and SetParent(window, NULL) gives it back.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "PeerProcess.h"
#include "PeerProtocol.h"
#include "TestWindow.h"
#include "winapi/Input.h"
#include "winapi/windows.h"

#include "Screenshots.h"
#include "XServer.h"

namespace {

constexpr COLORREF kHostBack = RGB(30, 90, 30);

// What the peer sent or posted to the host's windows.
std::vector<LPARAM> g_sizesSeen;
int g_beats = 0;

LRESULT HostProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_PAINT) {
    PaintSolid(hwnd, kHostBack);
    return 0;
  }
  if (msg == kPeerSized) g_sizesSeen.push_back(l);
  if (msg == kPeerBeat) ++g_beats;
  return DefWindowProcA(hwnd, msg, w, l);
}

std::string SizeText(LRESULT packed) {
  return std::to_string((packed >> 16) & 0xFFFF) + "x" + std::to_string(packed & 0xFFFF);
}

struct Adoption : ::testing::Test {
  void SetUp() override {
    WNDCLASSA wc{};
    wc.lpfnWndProc = HostProc;
    wc.lpszClassName = "AdoptionHost";
    RegisterClassA(&wc);
    // The peer's reports reach the host's windows from its process.
    for (UINT msg : {kPeerSized, kPeerBeat}) ChangeClassMessageFilter("AdoptionHost", msg, MSGFLT_ALLOW);
    top = CreateWindowExA(0, "AdoptionHost", "adoption host", WS_POPUP | WS_VISIBLE, 200, 150, 320, 240, 0, 0, 0,
                          nullptr);
    container = CreateWindowExA(0, "AdoptionHost", "", WS_CHILD | WS_VISIBLE, 20, 20, 200, 150, top, 0, 0, nullptr);
    adopted = static_cast<HWND>(SendMessageA(peer.hwnd(), kPeerNewPainted, 0, 0));
    ASSERT_NE(adopted, 0u);
    g_sizesSeen.clear();
    g_beats = 0;
    Pump();
  }
  void TearDown() override {
    if (IsWindow(top)) DestroyWindow(top);
  }
  COLORREF At(int x, int y) const { return WindowPixel(top, x, y); }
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
  const std::string png = ArtifactPath("adopted_window.png");
  ASSERT_TRUE(SaveWindowPng(top, png.c_str()));
  EXPECT_EQ(PngPixel(png, 20 + 10 + 60, 20 + 10 + 40), kPeerPaint);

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

TEST_F(Adoption, GetParentOfAnotherProcesssWindowIsItsParentThereAndAfterAnAdoptionTheHost) {
  const struct {
    const char* what;
    HWND window;
    HWND parent;
  } cases[] = {
      {"a child", static_cast<HWND>(AskPeer(kPeerNewKind, 0)), peer.hwnd()},
      {"an owned pop-up", static_cast<HWND>(AskPeer(kPeerNewKind, 1)), peer.hwnd()},
      {"a top-level window", adopted, 0},
  };
  for (const auto& c : cases) {
    ASSERT_NE(c.window, 0u) << c.what;
    EXPECT_EQ(GetParent(c.window), c.parent) << c.what;
  }
  // After the adoption, and a move to another window of the host, every
  // process names the host's window: the host, the owner and a third one.
  Peer third("third process");
  for (HWND host : {container, top}) {
    SCOPED_TRACE(host == container ? "adopted into the child" : "moved to the top window");
    ASSERT_NE(SetParent(adopted, host), 0u);
    EXPECT_EQ(GetParent(adopted), host);
    EXPECT_EQ(static_cast<HWND>(AskPeer(kPeerParent, adopted)), host);
    EXPECT_EQ(static_cast<HWND>(SendMessageA(third.hwnd(), kPeerParent, static_cast<WPARAM>(adopted), 0)), host);
  }
}

// Each placement of the adopted window is the owner's by the time the call
// returns: the owner's next answer has it, and what the owner's procedure
// sent back meanwhile reached this thread while it waited.
TEST_F(Adoption, MovesAndShowsOfTheHostAreTheOwnersBeforeTheyReturn) {
  ASSERT_EQ(SetParent(adopted, container), GetDesktopWindow());
  ASSERT_EQ(AskPeer(kPeerSizesTo, top), 1);
  const struct {
    const char* what;
    std::function<void()> place;
    LRESULT size;
    BOOL visible;
    bool resizes;
  } steps[] = {
      {"MoveWindow", [&] { MoveWindow(adopted, 10, 10, 120, 80, TRUE); }, (120 << 16) | 80, TRUE, true},
      {"ShowWindow hide", [&] { ShowWindow(adopted, SW_HIDE); }, (120 << 16) | 80, FALSE, false},
      {"SetWindowPos size and show",
       [&] { SetWindowPos(adopted, 0, 5, 5, 150, 100, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW); },
       (150 << 16) | 100, TRUE, true},
      {"SetWindowPos size and hide",
       [&] { SetWindowPos(adopted, 0, 0, 0, 90, 60, SWP_NOMOVE | SWP_NOZORDER | SWP_HIDEWINDOW); }, (90 << 16) | 60,
       FALSE, true},
      {"ShowWindow show", [&] { ShowWindow(adopted, SW_SHOW); }, (90 << 16) | 60, TRUE, false},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    size_t sizesBefore = g_sizesSeen.size();
    step.place();
    // Sent by the owner's WM_SIZE handler while this thread waited.
    ASSERT_EQ(g_sizesSeen.size(), sizesBefore + (step.resizes ? 1 : 0));
    if (step.resizes) {
      EXPECT_EQ(SizeText(g_sizesSeen.back()), SizeText(step.size));
    }
    EXPECT_EQ(SizeText(AskPeer(kPeerClientSize, adopted)), SizeText(step.size));
    EXPECT_EQ(AskPeer(kPeerVisible, adopted), step.visible);
  }
}

TEST_F(Adoption, AnAsyncWindowPosDoesNotWaitForTheOwner) {
  ASSERT_EQ(SetParent(adopted, container), GetDesktopWindow());
  // A child of the host's top window, so the fixture's end takes it too.
  HWND stallUntil = CreateWindowExA(0, "AdoptionHost", "", WS_CHILD, 0, 0, 10, 10, top, 0, 0, nullptr);
  ASSERT_TRUE(PostMessageA(peer.hwnd(), kPeerStall, static_cast<WPARAM>(stallUntil), 0));
  ASSERT_TRUE(PumpUntil([] { return g_beats == 1; })) << "the owner did not stall";
  // The owner takes no message now; the call returns all the same.
  EXPECT_TRUE(SetWindowPos(adopted, 0, 0, 0, 140, 90, SWP_NOMOVE | SWP_NOZORDER | SWP_ASYNCWINDOWPOS));
  DestroyWindow(stallUntil);
  EXPECT_EQ(AskPeer(kPeerStallEnd), 1) << "SetWindowPos waited for the stalled owner";
  // The placement went ahead of the question on this thread's link.
  EXPECT_EQ(SizeText(AskPeer(kPeerClientSize, adopted)), "140x90");
}

// The host's end, by its process killed or by its window destroyed, leaves
// our adopted window alive, hidden and nobody's child at once, for every
// process.
TEST_F(Adoption, WhenTheHostEndsTheAdoptedWindowIsNobodysChildAtOnce) {
  const struct {
    const char* what;
    std::function<void(Peer&, HWND)> end;
  } ends[] = {
      {"host process killed", [](Peer& host, HWND) { host.Kill(); }},
      {"host window destroyed",
       [](Peer& host, HWND window) {
         EXPECT_EQ(SendMessageA(host.hwnd(), kPeerDropWindow, static_cast<WPARAM>(window), 0), TRUE);
       }},
  };
  for (const auto& end : ends) {
    SCOPED_TRACE(end.what);
    // Our page inside a dialog of ours, as the client's play pages are; the
    // dialog is owned by the fixture's window, whose end takes it too.
    HWND dialog = CreateWindowExA(0, "AdoptionHost", "dialog", WS_POPUP, 0, 0, 400, 300, top, 0, 0, nullptr);
    HWND page = CreateWindowExA(0, "AdoptionHost", "page", WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, dialog, 0, 0,
                                nullptr);
    Peer host("host peer");
    auto hostWindow = static_cast<HWND>(SendMessageA(host.hwnd(), kPeerAdopt, static_cast<WPARAM>(page), 0));
    ASSERT_NE(hostWindow, 0u);
    EXPECT_EQ(GetParent(page), hostWindow);
    EXPECT_TRUE(IsWindowVisible(page));
    RECT rc{};
    GetClientRect(page, &rc);
    EXPECT_EQ(rc.right, 320) << "the host's placement was ours before its call returned";
    end.end(host, hostWindow);
    EXPECT_EQ(GetParent(page), 0u);
    EXPECT_EQ(static_cast<HWND>(AskPeer(kPeerParent, page)), 0u) << "another process";
    EXPECT_TRUE(IsWindow(page));
    EXPECT_FALSE(IsWindowVisible(page));
    EXPECT_EQ(GetAncestor(page, GA_PARENT), GetDesktopWindow());
    DestroyWindow(page);
    DestroyWindow(dialog);
  }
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
