// A second process draws into the child windows of this one: the picture
// shows on this process's canvas, in its PNG snapshot and on an X11 display,
// under the child's own children; it follows resizes, survives the drawer's
// death and ends cleanly with the window.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>

#include "PeerProcess.h"
#include "PeerProtocol.h"
#include "TestWindow.h"
#include "winapi/windows.h"

#include "Screenshots.h"
#include "XdoTool.h"
#include "XServer.h"

namespace {

constexpr COLORREF kHostBack = RGB(40, 40, 40);
constexpr COLORREF kCellBack = RGB(20, 60, 120);
constexpr COLORREF kButtonBack = RGB(250, 220, 0);


Handler Filler(COLORREF colour) {
  return [colour](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == WM_PAINT) {
      PaintSolid(hwnd, colour);
      return 0;
    }
    return DefWindowProcA(hwnd, msg, w, l);
  };
}

// A host window with a play cell that carries a small button at its corner.
struct Host {
  Handler hostProc = Filler(kHostBack), cellProc = Filler(kCellBack), buttonProc = Filler(kButtonBack);
  HWND top = MakeWindow(&hostProc, "surface host", WS_POPUP | WS_VISIBLE, 0, RECT{100, 100, 420, 340});
  HWND cell = MakeWindow(&cellProc, "", WS_CHILD | WS_VISIBLE, top, RECT{40, 30, 200, 150});
  HWND button = MakeWindow(&buttonProc, "", WS_CHILD | WS_VISIBLE, cell, RECT{0, 0, 20, 20});
  Host() { Pump(); }
  ~Host() {
    if (IsWindow(top)) DestroyWindow(top);
  }
  COLORREF At(int x, int y) const { return WindowPixel(top, x, y); }
};

// Mappings of surfaces this process still holds.
int SurfaceMappings() {
  std::ifstream maps("/proc/self/maps");
  int n = 0;
  for (std::string line; std::getline(maps, line);) n += line.find("kavrel-surface") != std::string::npos;
  return n;
}

TEST(SharedSurface, AnotherProcessDrawsIntoAChildAndTheSnapshotShowsItUnderTheChildsButton) {
  Peer peer("drawing peer");
  Host host;
  ASSERT_EQ(host.At(45 + 20, 35 + 20), kCellBack);
  EXPECT_EQ(SendMessageA(peer.hwnd(), kPeerDraw, static_cast<WPARAM>(host.cell), 0), (160 << 16) | 120);
  // Left half red, right half green, at the cell's place; the button stays above.
  ASSERT_TRUE(PumpUntil([&] { return host.At(40 + 30, 30 + 60) == kPeerLeft; }));
  EXPECT_EQ(host.At(40 + 130, 30 + 60), kPeerRight);
  EXPECT_EQ(host.At(40 + 5, 30 + 5), kButtonBack);
  EXPECT_EQ(host.At(20, 20), kHostBack);
  EXPECT_EQ(host.At(40 + 170, 30 + 60), kHostBack);
  std::string png = ArtifactPath("shared_surface_host.png");
  ASSERT_TRUE(SaveWindowPng(host.top, png.c_str()));
  EXPECT_EQ(PngPixel(png, 40 + 30, 30 + 60), kPeerLeft);
  EXPECT_EQ(PngPixel(png, 40 + 130, 30 + 60), kPeerRight);
  EXPECT_EQ(PngPixel(png, 40 + 5, 30 + 5), kButtonBack);

  // The owner resizes the cell; the drawer's next frame has the new size.
  MoveWindow(host.cell, 40, 30, 240, 100, TRUE);
  Pump();
  EXPECT_EQ(SendMessageA(peer.hwnd(), kPeerDraw, static_cast<WPARAM>(host.cell), 0), (240 << 16) | 100);
  ASSERT_TRUE(PumpUntil([&] { return host.At(40 + 230, 30 + 90) == kPeerRight; }));
  EXPECT_EQ(host.At(40 + 100, 30 + 90), kPeerLeft);
  EXPECT_EQ(host.At(40 + 130, 30 + 99), kPeerRight);
  EXPECT_EQ(host.At(40 + 130, 30 + 101), kHostBack);
  ASSERT_TRUE(SaveWindowPng(host.top, ArtifactPath("shared_surface_resized.png").c_str()));

  // Resized and back before the drawer's next frame: that frame still
  // reaches the window, and each frame drawn is counted once.
  const uint64_t frames = winapi::ForeignFramesDrawn(host.cell);
  EXPECT_EQ(frames, 2u);
  MoveWindow(host.cell, 40, 30, 200, 80, TRUE);
  Pump();
  MoveWindow(host.cell, 40, 30, 240, 100, TRUE);
  Pump();
  EXPECT_EQ(SendMessageA(peer.hwnd(), kPeerDraw, static_cast<WPARAM>(host.cell), 0), (240 << 16) | 100);
  ASSERT_TRUE(PumpUntil([&] { return winapi::ForeignFramesDrawn(host.cell) == frames + 1; }));
  EXPECT_TRUE(PumpUntil([&] { return host.At(40 + 230, 30 + 90) == kPeerRight; }));
}

// A decoder that writes its pictures straight into the pixels behind the DC
// of a window of another process: the owner shows them as it shows a blit,
// under the cell's own button; a rectangle reaching past the window is
// refused and changes nothing.
TEST(SharedSurface, AnotherProcessWritesStraightIntoTheCellsPixelsOnlyWithinIt) {
  Peer peer("drawing peer");
  Host host;
  EXPECT_EQ(SendMessageA(peer.hwnd(), kPeerDrawPixels, static_cast<WPARAM>(host.cell), 1), 1);
  // Its DC was released untouched: that frame reaches the owner and shows the cell as it was.
  ASSERT_TRUE(PumpUntil([&] { return winapi::ForeignFramesDrawn(host.cell) == 1; }));
  EXPECT_EQ(host.At(40 + 30, 30 + 60), kCellBack);
  EXPECT_EQ(SendMessageA(peer.hwnd(), kPeerDrawPixels, static_cast<WPARAM>(host.cell), 0), (160 << 16) | 120);
  ASSERT_TRUE(PumpUntil([&] { return host.At(40 + 30, 30 + 60) == kPeerLeft; }))
      << "the cell shows " << std::hex << host.At(40 + 30, 30 + 60);
  EXPECT_EQ(host.At(40 + 130, 30 + 60), kPeerRight);
  EXPECT_EQ(host.At(40 + 5, 30 + 5), kButtonBack);
  EXPECT_EQ(host.At(40 + 170, 30 + 60), kHostBack);
  const std::string png = ArtifactPath("shared_surface_pixels.png");
  ASSERT_TRUE(SaveWindowPng(host.top, png.c_str()));
  EXPECT_EQ(PngPixel(png, 40 + 30, 30 + 60), kPeerLeft);
  EXPECT_EQ(PngPixel(png, 40 + 130, 30 + 60), kPeerRight);
}

// A cell that leaves its painting to the drawer, resized while no new
// picture comes (a paused recording): its repaint shows the last picture
// stretched to the new size.
TEST(SharedSurface, ACellResizedWhileNoNewPictureComesShowsTheLastOneStretched) {
  Peer peer("drawing peer");
  Host host;
  host.cellProc = [](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg != WM_PAINT) return DefWindowProcA(hwnd, msg, w, l);
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    ShowForeignPicture(hwnd);
    EndPaint(hwnd, &ps);
    return 0;
  };
  EXPECT_EQ(SendMessageA(peer.hwnd(), kPeerDraw, static_cast<WPARAM>(host.cell), 0), (160 << 16) | 120);
  ASSERT_TRUE(PumpUntil([&] { return host.At(40 + 30, 30 + 60) == kPeerLeft; }));
  EXPECT_EQ(host.At(40 + 100, 30 + 60), kPeerRight);
  MoveWindow(host.cell, 40, 30, 240, 100, TRUE);
  InvalidateRect(host.top, nullptr, TRUE);
  Pump();
  // The left half now reaches 120 pixels in, the right half the new edge.
  EXPECT_EQ(host.At(40 + 100, 30 + 50), kPeerLeft);
  EXPECT_EQ(host.At(40 + 200, 30 + 50), kPeerRight);
  EXPECT_EQ(host.At(40 + 235, 30 + 95), kPeerRight);
  EXPECT_EQ(host.At(40 + 130, 30 + 105), kHostBack);
  ASSERT_TRUE(SaveWindowPng(host.top, ArtifactPath("shared_surface_stretched.png").c_str()));
}

TEST(SharedSurface, TheDrawerKilledWhileDrawingLeavesTheOwnerRunningAndFreesTheSurface) {
  Peer peer("looping peer");
  Host host;
  EXPECT_EQ(SendMessageA(peer.hwnd(), kPeerDrawLoop, static_cast<WPARAM>(host.cell), 0), 1);
  ASSERT_TRUE(PumpUntil([&] { return SendMessageA(peer.hwnd(), kPeerDrawCount, 0, 0) > 5; }));
  ASSERT_TRUE(PumpUntil([&] { return host.At(40 + 30, 30 + 60) == kPeerLeft; }));
  EXPECT_EQ(SurfaceMappings(), 1);
  peer.Kill();
  // The owner paints its own picture again and holds no surface.
  EXPECT_TRUE(PumpUntil([&] { return host.At(40 + 30, 30 + 60) == kCellBack && SurfaceMappings() == 0; }));
  InvalidateRect(host.top, nullptr, TRUE);
  Pump();
  EXPECT_EQ(host.At(20, 20), kHostBack);
}

TEST(SharedSurface, AWindowDestroyedWhileAnotherProcessDrawsFailsItsDrawingCalls) {
  Peer peer("destroyed-window peer");
  Host host;
  EXPECT_EQ(SendMessageA(peer.hwnd(), kPeerDrawLoop, static_cast<WPARAM>(host.cell), 0), 1);
  ASSERT_TRUE(PumpUntil([&] { return SendMessageA(peer.hwnd(), kPeerDrawCount, 0, 0) > 3; }));
  HWND cell = host.cell;
  DestroyWindow(cell);
  EXPECT_EQ(SurfaceMappings(), 0);
  // GetDC on the dead handle fails in the drawer, which keeps running.
  EXPECT_EQ(SendMessageA(peer.hwnd(), kPeerDraw, static_cast<WPARAM>(cell), 0), 0);
  LRESULT frames = SendMessageA(peer.hwnd(), kPeerDrawCount, 0, 0);
  Pump();
  EXPECT_EQ(SendMessageA(peer.hwnd(), kPeerDrawCount, 0, 0), frames);
  // Nothing is drawn here without a process that owns the window.
  EXPECT_EQ(GetDC(cell), 0u);
  EXPECT_EQ(ReleaseDC(cell, 0), 0);
}

TEST(SharedSurface, TheX11WindowOfTheOwnerShowsWhatTheOtherProcessDrew) {
  if (system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
  XServer server;
  ASSERT_TRUE(server.Start());
  DisplayNamed display(server.Name());
  Peer peer("x11 drawing peer");
  Host host;
  Display* dpy = XOpenDisplay(server.Name().c_str());
  ASSERT_NE(dpy, nullptr);
  Window win = 0;
  ASSERT_TRUE(PumpUntil([&] { return (win = FindMapped(dpy, "surface host")) != 0; }));
  EXPECT_EQ(SendMessageA(peer.hwnd(), kPeerDraw, static_cast<WPARAM>(host.cell), 0), (160 << 16) | 120);
  EXPECT_TRUE(PumpUntil([&] { return PixelAt(dpy, win, 40 + 30, 30 + 60) == 0xFF0000ul; }));
  EXPECT_EQ(PixelAt(dpy, win, 40 + 130, 30 + 60), 0x00FF00ul);
  EXPECT_EQ(PixelAt(dpy, win, 40 + 5, 30 + 5), 0xFADC00ul);
  XCloseDisplay(dpy);
  DestroyWindow(host.top);
}

}  // namespace

namespace {

constexpr COLORREF kPopupBack = RGB(30, 30, 220);

// A page with a grid whose cell another process plays into, and a pop-up
// child over the cell: a sibling of the cell, or a child of the page over
// the whole grid (where the live page's layout pop-up opens).
struct PopupOverCell {
  Handler pageProc = Filler(kHostBack), gridProc = Filler(kHostBack), cellProc = Filler(kCellBack);
  int popupPresses = 0;
  Handler popupProc = [this](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == WM_LBUTTONDOWN) ++popupPresses;
    if (msg == WM_PAINT) {
      PaintSolid(hwnd, kPopupBack);
      return 0;
    }
    return DefWindowProcA(hwnd, msg, w, l);
  };
  // A title of its own each round: the last round's X11 window may still be there.
  std::string title;
  HWND top = 0;
  HWND grid = 0, cell = 0, popup = 0;
  // The pop-up's rectangle on the page: over the cell's left (red) half.
  static constexpr RECT kOnPage{40, 60, 90, 140};
  explicit PopupOverCell(bool overTheGrid) : title(overTheGrid ? "popup host over the grid" : "popup host") {
    top = MakeWindow(&pageProc, title.c_str(), WS_POPUP | WS_VISIBLE, 0, RECT{100, 100, 420, 340});
    grid = MakeWindow(&gridProc, "", WS_CHILD | WS_VISIBLE, top, RECT{20, 20, 300, 220});
    cell = MakeWindow(&cellProc, "", WS_CHILD | WS_VISIBLE, grid, RECT{10, 10, 170, 130});
    RECT r = kOnPage;
    if (!overTheGrid) OffsetRect(&r, -20, -20);  // the grid's coordinates
    popup = MakeWindow(&popupProc, "", WS_CHILD | WS_CLIPSIBLINGS, overTheGrid ? top : grid, r);
    Pump();
  }
  ~PopupOverCell() { DestroyWindow(top); }
  COLORREF CanvasAt(int x, int y) const {
    HDC dc = GetDC(top);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(top, dc);
    return c;
  }
};

// The test's own connection reads windows that the layer may be destroying
// meanwhile (the last round's): those reads fail quietly.
Display* g_reader = nullptr;
XErrorHandler g_layerHandler = nullptr;
int IgnoreReaderErrors(Display* dpy, XErrorEvent* e) { return dpy == g_reader ? 0 : g_layerHandler(dpy, e); }

TEST(SharedSurface, APopupChildAboveAPlayingCellStaysOnTopOfThePictureAndTakesTheClick) {
  if (system("command -v Xvfb >/dev/null 2>&1") != 0 || system("command -v xdotool >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "Xvfb or xdotool is not installed";
  }
  XServer server;
  ASSERT_TRUE(server.Start());
  DisplayNamed display(server.Name());
  Display* dpy = XOpenDisplay(server.Name().c_str());
  ASSERT_NE(dpy, nullptr);
  g_reader = dpy;
  g_layerHandler = XSetErrorHandler(IgnoreReaderErrors);
  for (bool overTheGrid : {false, true}) {
    SCOPED_TRACE(overTheGrid ? "a child of the page over the grid" : "a sibling of the cell");
    Peer peer("25 fps peer");
    PopupOverCell page(overTheGrid);
    Window win = 0;
    ASSERT_TRUE(PumpUntil([&] { return (win = FindMapped(dpy, page.title)) != 0; }));
    // 25 frames a second into the cell (page 30..190 x 30..150).
    ASSERT_EQ(SendMessageA(peer.hwnd(), kPeerDrawLoop, static_cast<WPARAM>(page.cell), 40), 1);
    ASSERT_TRUE(PumpUntil([&] { return page.CanvasAt(35, 100) == kPeerLeft; })) << "no frame arrived";
    ::SetWindowPos(page.popup, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    ASSERT_TRUE(PumpUntil([&] { return PixelAt(dpy, win, 65, 100) == 0x1E1EDCul; })) << "the pop-up did not show";

    // While 25 more frames arrive, the pop-up stays on the canvas and on the
    // display, and the picture goes on around it.
    const LRESULT shown = SendMessageA(peer.hwnd(), kPeerDrawCount, 0, 0);
    int onCanvas = 0, onDisplay = 0, samples = 0;
    COLORREF canvasSeen = kPopupBack;
    unsigned long displaySeen = 0x1E1EDCul;
    EXPECT_TRUE(PumpUntil([&] {
      ++samples;
      if (COLORREF c = page.CanvasAt(65, 100); c != kPopupBack) ++onCanvas, canvasSeen = c;
      if (unsigned long p = PixelAt(dpy, win, 65, 100); p != 0x1E1EDCul) ++onDisplay, displaySeen = p;
      return SendMessageA(peer.hwnd(), kPeerDrawCount, 0, 0) >= shown + 25;
    })) << "the peer stopped drawing";
    EXPECT_EQ(onCanvas, 0) << "of " << samples << " looks at the canvas, " << onCanvas << " saw 0x" << std::hex
                           << canvasSeen << " over the pop-up";
    EXPECT_EQ(onDisplay, 0) << "of " << samples << " looks at the display, " << onDisplay << " saw 0x" << std::hex
                            << displaySeen << " over the pop-up";
    EXPECT_EQ(page.CanvasAt(35, 100), kPeerLeft);
    EXPECT_EQ(PixelAt(dpy, win, 35, 100), 0xFF0000ul);
    EXPECT_EQ(page.CanvasAt(150, 100), kPeerRight);

    // A person's click on the pop-up reaches it (at a point of its own each
    // round: xdotool's --sync waits for a move that must happen).
    ASSERT_TRUE(Xdotool({"mousemove", "--sync", overTheGrid ? "175" : "155", "200", "click", "1"}));
    EXPECT_TRUE(PumpUntil([&] { return page.popupPresses > 0; })) << "the click did not reach the pop-up";
  }
  XCloseDisplay(dpy);
  XSetErrorHandler(g_layerHandler);
}

}  // namespace
