// A skinned form on a real X server, used as a person would with xdotool:
// typing an address and a Chinese path into an edit, picking the last item
// of a combo whose list reaches past the window's bottom edge, and closing
// a menu by clicking elsewhere.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "CSkinCtrl.h"
#include "codepage/codepage.h"
#include "solvind32/CSkinTestDriver.h"
#include "solvind32/Solvind32.h"
#include "winapi/windows.h"

#include "Screenshots.h"
#include "XdoTool.h"

// Xlib's macros come after everything they could clash with.
#include "XServer.h"

namespace {

bool PumpUntil(const std::function<bool()>& done, int ms = 10000) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) {
    CSkinTestDriver::Pump();
    if (done()) return true;
    usleep(5000);
  }
  return done();
}

std::string Num(long v) { return std::to_string(v); }

class SkinX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XServer::Installed() || !XdotoolInstalled()) {
      GTEST_SKIP() << "Xvfb or xdotool is not installed";
    }
    ASSERT_TRUE(server_.Start());
    setenv("DISPLAY", server_.Name().c_str(), 1);
    ASSERT_NE(OpenSkinA("Skin\\MainUI\\Kavrel.dui", "Skin\\MainUI\\Default.skn", 0, 0, 0), nullptr);
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "SkinX11Form";
    RegisterClassA(&wc);
    hwnd_ = CreateWindowExA(0, "SkinX11Form", "skin x11", WS_POPUP, 120, 90, 200, 200, 0, 0, 0, nullptr);
    form_ = Skin_AttachForm("Sample", hwnd_);
    ASSERT_NE(form_, nullptr);
    ShowWindow(hwnd_, SW_SHOW);
    // Clicks go where the display has the form: wait until it is viewable
    // there, at the place the layer gave it (a window merely known to the
    // server by name may not be mapped or moved yet on a loaded machine).
    Display* dpy = XOpenDisplay(server_.Name().c_str());
    ASSERT_NE(dpy, nullptr);
    RECT placed{};
    GetWindowRect(hwnd_, &placed);
    const bool shown = PumpUntil(
        [&] {
          const Window win = FindMapped(dpy, "skin x11");
          int x = 0, y = 0;
          Window child = 0;
          return win != 0 && XTranslateCoordinates(dpy, win, DefaultRootWindow(dpy), 0, 0, &x, &y, &child) &&
                 x == placed.left && y == placed.top;
        },
        30000);
    XCloseDisplay(dpy);
    ASSERT_TRUE(shown);
  }
  void TearDown() override {
    if (hwnd_) DestroyWindow(hwnd_);
    CSkinTestDriver::Pump();
    FreeSkin();
  }
  CSkinCtrl* Ctrl(const char* name) { return SkinForm_FindControl(form_, SKIN_FIND_CONTROL, name, true); }
  // Clicks the screen point with the real pointer.
  bool ClickAt(POINT pt) {
    return Xdotool({"mousemove", "--sync", Num(pt.x), Num(pt.y)}) &&
           Xdotool({"click", "1"});
  }
  POINT CentreOf(const char* name) {
    CSkinCtrl* c = Ctrl(name);
    POINT pt{(c->rect.left + c->rect.right) / 2, (c->rect.top + c->rect.bottom) / 2};
    ClientToScreen(hwnd_, &pt);
    return pt;
  }

  XServer server_;
  HWND hwnd_ = 0;
  CSkinForm* form_ = nullptr;
};

TEST_F(SkinX11Test, TypingAnAddressAndAChinesePathIntoAnEdit) {
  SkinEdit_SetLimitText(Ctrl("EditName"), 64);
  ASSERT_TRUE(ClickAt(CentreOf("EditName")));
  ASSERT_TRUE(PumpUntil([&] { return SkinCtrl_HasFocus(Ctrl("EditName")); }));
  Display* dpy = XOpenDisplay(server_.Name().c_str());
  ASSERT_NE(dpy, nullptr);
  BindCharacters(dpy, "录像");
  XCloseDisplay(dpy);
  for (const std::string text : {"192.168.1.10", "D:/录像"}) {
    ASSERT_TRUE(Xdotool({"key", "ctrl+a", "BackSpace"}));
    ASSERT_TRUE(Xdotool({"type", "--delay", "15", text}));
    EXPECT_TRUE(PumpUntil([&] { return SkinCtrl_GetText(Ctrl("EditName"), 65001) == text; }, 20000))
        << SkinCtrl_GetText(Ctrl("EditName"), 65001);
  }
  ScreenShot(ArtifactPath("x11_edit_typed.png"));
}

TEST_F(SkinX11Test, PickingTheLastItemOfAComboWhoseListReachesPastTheWindowsBottom) {
  // The window ends 10 pixels under the combo: its list hangs below the window.
  SetWindowPos(hwnd_, 0, 0, 0, 480, 150, SWP_NOMOVE | SWP_NOZORDER);
  CSkinCtrl* combo = Ctrl("ComboStream");
  ASSERT_TRUE(ClickAt(CentreOf("ComboStream")));
  ASSERT_TRUE(PumpUntil([] { return SkinMenu_GetOpenPopup() != 0; }));
  POINT last{(combo->rect.left + combo->rect.right) / 2, combo->rect.bottom + 2 + 2 * combo->itemHeight + combo->itemHeight / 2};
  ClientToScreen(hwnd_, &last);
  RECT window{};
  GetWindowRect(hwnd_, &window);
  ASSERT_GT(last.y, window.bottom);
  ASSERT_TRUE(Xdotool({"mousemove", "--sync", Num(last.x), Num(last.y)}));
  PumpUntil([] { return false; }, 300);
  ScreenShot(ArtifactPath("x11_combo_list_past_the_edge.png"));
  ASSERT_TRUE(Xdotool({"click", "1"}));
  EXPECT_TRUE(PumpUntil([&] { return SkinCombo_GetCurSel(combo) == 2; }));
  EXPECT_EQ(codepage::GbkToUtf8(SkinCtrl_GetText(combo)), "第三码流");
  EXPECT_TRUE(PumpUntil([] { return SkinMenu_GetOpenPopup() == 0; }));
}

TEST_F(SkinX11Test, AMenuClosesOnAClickElsewhere) {
  auto* menu = static_cast<CSkinMenu*>(Skin_FindResource(SKIN_RES_MENU, "popupmenumain"));
  ASSERT_NE(menu, nullptr);
  POINT at{300, 250};
  ClientToScreen(hwnd_, &at);
  ASSERT_TRUE(SkinMenu_TrackPopup(menu, 0, at.x, at.y, hwnd_));
  PumpUntil([] { return false; }, 300);
  ScreenShot(ArtifactPath("x11_menu_open.png"));
  ASSERT_TRUE(ClickAt(CentreOf("LblName")));
  EXPECT_TRUE(PumpUntil([] { return SkinMenu_GetOpenPopup() == 0; }));
}

}  // namespace
