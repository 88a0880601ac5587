// The list view's scroll thumb on a real X server, dragged with xdotool as a
// person drags it: the rows in view follow the thumb, also while the pointer
// is outside the control and its window, until the button comes up.
#include <gtest/gtest.h>

#include <string>

#include "TestWindow.h"
#include "winapi/commctrl.h"

#include "Screenshots.h"
#include "XdoTool.h"

// Xlib's macros (None, Bool, Status) come after everything they could clash with.
#include "XServer.h"

namespace {

constexpr unsigned long kThumb = 0xB4BBC4, kWhite = 0xFFFFFF;

// 100 rows, 10 in view: a 200-pixel track under the 22-pixel header with a
// 20-pixel thumb, so each 2 pixels of the thumb's travel are one row.
constexpr int kRows = 100, kHeader = 22, kTravel = 180, kLastTop = 90;

TEST(X11ListThumb, DraggingTheThumbScrollsTheRowsInProportionAndTheCaptureKeepsTheDrag) {
  if (!XServer::Installed() || !XdotoolInstalled()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
  XServer server;
  ASSERT_TRUE(server.Start());
  DisplayNamed display(server.Name());
  INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), ICC_LISTVIEW_CLASSES};
  ASSERT_TRUE(InitCommonControlsEx(&init));

  const std::string title = "Thumb drag";
  const RECT place{200, 150, 600, 150 + kHeader + 200};
  Handler plain;
  HWND top = MakeWindow(&plain, title.c_str(), WS_POPUP | WS_VISIBLE, 0, place);
  HWND list = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 400, kHeader + 200,
                              top, static_cast<HMENU>(1009), 0, nullptr);
  ASSERT_NE(list, 0u);
  LVCOLUMNA column{LVCF_TEXT | LVCF_WIDTH, 0, 200, const_cast<char*>("Row"), 0, 0};
  SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
  for (int i = 0; i < kRows; ++i) {
    std::string text = "row " + std::to_string(i);
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = i;
    item.pszText = text.data();
    SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
  }

  XInitThreads();
  Display* dpy = XOpenDisplay(server.Name().c_str());
  ASSERT_NE(dpy, nullptr);
  Window win = 0;
  ASSERT_TRUE(PumpUntil([&] { return (win = FindMapped(dpy, title)) != 0; })) << "the window was not mapped";
  // The thumb's column, 4 pixels in from the right edge.
  const int thumbX = 400 - 4;
  const auto thumbAt = [&](int listTop) {
    const int y = kHeader + kTravel * listTop / kLastTop + 10;  // the thumb's middle
    return PixelAt(dpy, win, thumbX, y) == kThumb;
  };
  ASSERT_TRUE(PumpUntil([&] { return thumbAt(0); })) << "the thumb at the top never showed, saw "
                                                     << std::hex << PixelAt(dpy, win, thumbX, kHeader + 10);
  const auto topRow = [&] { return static_cast<int>(SendMessageA(list, LVM_GETTOPINDEX, 0, 0)); };

  // Pressed in the thumb's middle: the pointer's travel is the thumb's.
  const int x = place.left + thumbX, y0 = place.top + kHeader + 10;
  ASSERT_TRUE(Xdotool(xdo::Then(xdo::MoveTo(x, y0), xdo::Down())));
  ASSERT_TRUE(PumpUntil([&] { return GetCapture() == list; })) << "the press on the thumb took no capture";
  struct Step {
    const char* where;
    int x, y;
    int top;
  } steps[] = {
      {"half way down", x, y0 + kTravel / 2, 45},
      {"below the window, to the side", x + 150, place.bottom + 200, kLastTop},
      {"above the window", x - 300, place.top - 100, 0},
      {"a third of the way", x, y0 + 60, 30},
  };
  for (const Step& s : steps) {
    ASSERT_TRUE(Xdotool(xdo::MoveTo(s.x, s.y))) << s.where;
    EXPECT_TRUE(PumpUntil([&] { return topRow() == s.top && thumbAt(s.top); }))
        << s.where << ": waited for row " << s.top << " at the top and the thumb beside it, saw row " << topRow();
  }
  EXPECT_EQ(SendMessageA(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED), -1) << "the thumb selects no row";
  EXPECT_TRUE(ScreenShot(ArtifactPath("list_thumb_dragged.png")));

  // After the release the pointer moves on its own.
  ASSERT_TRUE(Xdotool(xdo::Up()));
  ASSERT_TRUE(PumpUntil([&] { return GetCapture() == 0; })) << "the release kept the capture";
  ASSERT_TRUE(Xdotool(xdo::MoveTo(x, y0 + 150)));
  POINT cursor{};
  ASSERT_TRUE(PumpUntil([&] { return GetCursorPos(&cursor) && cursor.y == y0 + 150; }));
  Pump();
  EXPECT_EQ(topRow(), 30);

  XCloseDisplay(dpy);
  DestroyWindow(top);
}

}  // namespace
