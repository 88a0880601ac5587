// A skinned form on a real X server, used as a person would with xdotool:
// typing an address and a Chinese path into an edit, picking the last item
// of a combo whose list reaches past the window's bottom edge, closing a
// menu by clicking elsewhere, tooltips that go when they should, and two
// quick clicks on a window that takes double clicks.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "CSkinCtrl.h"
#include "CSkinTooltip.h"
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
    ASSERT_TRUE(ShowPlaced(hwnd_, "skin x11"));
  }
  // Clicks go where the display has the form: shows the window and waits
  // until it is viewable there, at the place the layer gave it (a window
  // merely known to the server by name may not be mapped or moved yet on a
  // loaded machine).
  bool ShowPlaced(HWND hwnd, const char* title) {
    ShowWindow(hwnd, SW_SHOW);
    Display* dpy = XOpenDisplay(server_.Name().c_str());
    if (dpy == nullptr) return false;
    RECT placed{};
    GetWindowRect(hwnd, &placed);
    const bool shown = PumpUntil(
        [&] {
          const Window win = FindMapped(dpy, title);
          int x = 0, y = 0;
          Window child = 0;
          return win != 0 && XTranslateCoordinates(dpy, win, DefaultRootWindow(dpy), 0, 0, &x, &y, &child) &&
                 x == placed.left && y == placed.top;
        },
        30000);
    XCloseDisplay(dpy);
    return shown;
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

// A page with a form on a child window, as a control bar sits in a page.
class SkinTooltipX11Test : public SkinX11Test {
 protected:
  void SetUp() override {
    SkinX11Test::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    WNDCLASSA wc{};
    wc.lpfnWndProc = HoverProc;
    wc.lpszClassName = "SkinX11TipBar";
    RegisterClassA(&wc);
    page_ = CreateWindowExA(0, "SkinX11Form", "tip page", WS_POPUP | WS_VISIBLE, 300, 60, 720, 320, 0, 0, 0, nullptr);
    MakeBar();
    s_hovers = 0;
    Display* dpy = XOpenDisplay(server_.Name().c_str());
    ASSERT_NE(dpy, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return FindMapped(dpy, "tip page") != 0; }, 30000));
    XCloseDisplay(dpy);
  }
  void TearDown() override {
    if (page_) DestroyWindow(page_);
    SkinX11Test::TearDown();
  }
  void MakeBar() {
    bar_ = CreateWindowExA(0, "SkinX11TipBar", "", WS_CHILD | WS_VISIBLE, 10, 10, 700, 300, page_, 0, 0, nullptr);
    barForm_ = Skin_AttachForm("Gallery", bar_);
    ASSERT_NE(barForm_, nullptr);
    CSkinTestDriver::Pump();
  }
  CSkinCtrl* BarCtrl(const char* name) { return SkinForm_FindControl(barForm_, SKIN_FIND_CONTROL, name, true); }
  POINT BarPoint(const char* name) {
    CSkinCtrl* c = BarCtrl(name);
    POINT pt{(c->rect.left + c->rect.right) / 2, (c->rect.top + c->rect.bottom) / 2};
    ClientToScreen(bar_, &pt);
    return pt;
  }
  // The pointer rests on the export button until its tooltip shows; when it
  // never does, says what the layer and the form made of the pointer.
  ::testing::AssertionResult RestOnExport() {
    const POINT away = BarPoint("LblUpload"), on = BarPoint("BtnExport");
    const int hovers = s_hovers;
    if (!Xdotool({"mousemove", "--sync", Num(away.x), Num(away.y)}) ||
        !Xdotool({"mousemove", "--sync", Num(on.x), Num(on.y)})) {
      return ::testing::AssertionFailure() << "xdotool did not move the pointer";
    }
    if (PumpUntil([] { return CSkinTooltip::Current() != 0; }, 20000)) return ::testing::AssertionSuccess();
    POINT cursor{};
    GetCursorPos(&cursor);
    return ::testing::AssertionFailure()
           << "no tooltip within 20 s of the pointer's rest on the export button at " << on.x << "," << on.y
           << ": the layer has the pointer at " << cursor.x << "," << cursor.y
           << (WindowFromPoint(cursor) == bar_ ? ", over the bar" : ", not over the bar") << ", the button is "
           << (BarCtrl("BtnExport")->hovered ? "" : "not ") << "hovered, and the bar had " << s_hovers - hovers
           << " mouse hover(s) since the moves began";
  }

  static LRESULT HoverProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_MOUSEHOVER) ++s_hovers;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
  static inline int s_hovers = 0;  // WM_MOUSEHOVER the bar's form handled and passed on
  HWND page_ = 0, bar_ = 0;
  CSkinForm* barForm_ = nullptr;
};

TEST_F(SkinTooltipX11Test, AClickRightAfterTheMoveLeavesNoTooltipForTheRestThatFollows) {
  ASSERT_TRUE(RestOnExport()) << "no tooltip over the export button";
  const POINT away = BarPoint("LblUpload"), on = BarPoint("BtnExport");
  ASSERT_TRUE(Xdotool({"mousemove", "--sync", Num(away.x), Num(away.y)}));
  ASSERT_TRUE(PumpUntil([] { return CSkinTooltip::Current() == 0; }));
  // A person's quick click: the move and the press before the hover time.
  const int hovers = s_hovers;
  ASSERT_TRUE(Xdotool({"mousemove", "--sync", Num(on.x), Num(on.y), "click", "1"}));
  ASSERT_TRUE(PumpUntil([&] { return s_hovers > hovers; }, 20000)) << "the rest after the click never came";
  EXPECT_EQ(CSkinTooltip::Current(), 0u) << "the rest after the click brought the tooltip";
  ScreenShot(ArtifactPath("x11_tooltip_after_click.png"));
  // Once the mouse has been elsewhere, resting brings it again.
  EXPECT_TRUE(RestOnExport());
}

TEST_F(SkinTooltipX11Test, ATooltipGoesWithItsWindowItsControlOrWhenItsControlMovesFromUnderTheMouse) {
  const struct {
    const char* what;
    std::function<void()> end, undo;
  } ends[] = {
      {"the form's window hides", [&] { ShowWindow(bar_, SW_HIDE); }, [&] { ShowWindow(bar_, SW_SHOW); }},
      {"the page around it hides", [&] { ShowWindow(page_, SW_HIDE); }, [&] { ShowWindow(page_, SW_SHOW); }},
      {"the control hides", [&] { SkinCtrl_Show(BarCtrl("BtnExport"), false); },
       [&] { SkinCtrl_Show(BarCtrl("BtnExport"), true); }},
      {"the window moves from under the mouse", [&] { MoveWindow(bar_, 10, 200, 700, 300, TRUE); },
       [&] { MoveWindow(bar_, 10, 10, 700, 300, TRUE); }},
      {"the form's window is destroyed", [&] { DestroyWindow(bar_); }, [&] { MakeBar(); }},
  };
  for (const auto& e : ends) {
    ASSERT_TRUE(RestOnExport()) << "no tooltip before: " << e.what;
    e.end();
    EXPECT_TRUE(PumpUntil([] { return CSkinTooltip::Current() == 0; })) << "the tooltip stayed when " << e.what;
    e.undo();
    CSkinTestDriver::Pump();
  }
}

// What reached a window after its form: presses, double clicks and the
// form's click notices.
struct Seen {
  int presses = 0, doubles = 0, clicks = 0;
  CSkinCtrl* last = nullptr;
};

// A form on a window whose class takes double clicks, as the cells' control
// bars have: the layer makes a second quick press there a double click.
class SkinDoubleClickX11Test : public SkinX11Test {
 protected:
  void SetUp() override {
    SkinX11Test::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "SkinX11DoubleClicks";
    RegisterClassA(&wc);
    s_seen = Seen();
    twice_ = CreateWindowExA(0, "SkinX11DoubleClicks", "double clicks", WS_POPUP, 420, 90, 200, 200, 0, 0, 0, nullptr);
    twiceForm_ = Skin_AttachForm("Sample", twice_);
    ASSERT_NE(twiceForm_, nullptr);
    ASSERT_TRUE(ShowPlaced(twice_, "double clicks"));
  }
  void TearDown() override {
    if (twice_) DestroyWindow(twice_);
    SkinX11Test::TearDown();
  }
  POINT TwiceCentre(const char* name) {
    CSkinCtrl* c = SkinForm_FindControl(twiceForm_, SKIN_FIND_CONTROL, name, true);
    POINT pt{(c->rect.left + c->rect.right) / 2, (c->rect.top + c->rect.bottom) / 2};
    ClientToScreen(twice_, &pt);
    return pt;
  }
  static LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_LBUTTONDOWN) ++s_seen.presses;
    if (msg == WM_LBUTTONDBLCLK) ++s_seen.doubles;
    if (msg == WM_SKIN_CLICKED) {
      ++s_seen.clicks;
      s_seen.last = reinterpret_cast<CSkinCtrl*>(wParam);
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
  static inline Seen s_seen;
  HWND twice_ = 0;
  CSkinForm* twiceForm_ = nullptr;
};

// Two quick clicks on a button or a check box are two clicks of it, also
// when the second press comes as a double click.
TEST_F(SkinDoubleClickX11Test, TwoQuickClicksOnAControlAreTwoClicks) {
  for (const char* name : {"BtnOK", "CheckAuto"}) {
    CSkinCtrl* ctrl = SkinForm_FindControl(twiceForm_, SKIN_FIND_CONTROL, name, true);
    ASSERT_NE(ctrl, nullptr) << name;
    const bool checked = ctrl->checked;
    const POINT at = TwiceCentre(name);
    ASSERT_TRUE(Xdotool({"mousemove", "--sync", Num(at.x), Num(at.y)}));
    // Pairs of clicks until the layer made one of the second presses a
    // double click (a loaded machine may part two clicks by more than the
    // double-click time).
    s_seen = Seen();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (s_seen.doubles == 0 && std::chrono::steady_clock::now() < until) {
      ASSERT_TRUE(Xdotool({"click", "--repeat", "2", "--delay", "60", "1"}));
      const int pressed = s_seen.presses + s_seen.doubles;
      PumpUntil([&] { return s_seen.presses + s_seen.doubles >= pressed + 2 && s_seen.clicks >= pressed + 2; }, 10000);
      PumpUntil([] { return false; }, 600);
    }
    ASSERT_GT(s_seen.doubles, 0) << name << ": no second press came as a double click within 30 s";
    EXPECT_EQ(s_seen.clicks, s_seen.presses + s_seen.doubles)
        << name << ": " << s_seen.presses << " presses and " << s_seen.doubles << " double clicks made " << s_seen.clicks
        << " clicks";
    EXPECT_EQ(s_seen.last, ctrl) << name;
    EXPECT_EQ(ctrl->checked, checked) << name << ": an even number of clicks toggles a check box back";
  }
}

}  // namespace
