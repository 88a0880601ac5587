// The settings dialog and the calendar on a real X server: the pointer and
// the keyboard of xdotool reach the controls as a person's would.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "DialogTestSupport.h"
#include "XServer.h"
#include "dialogs/ConfigDlg.h"
#include "dialogs/TimeCorrentionDlg.h"
#include "dialogs/DialogMessages.h"
#include "core/ClientConfigMgr.h"
#include "solvind32/Solvind32.h"

namespace {

// Takes the middle of the control in client coordinates and converts it, because xdotool moves the
// pointer in screen coordinates.
POINT ScreenCentre(HWND hwnd, const char* control) {
  RECT rc{};
  SkinCtrl_GetRect(SkinForm_FindControl(SkinForm_FromWindow(hwnd), SKIN_FIND_CONTROL, control, true), &rc);
  POINT pt{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  ClientToScreen(hwnd, &pt);
  return pt;
}

bool ClickAt(HWND hwnd, const char* control) { return XdoTool(xdo::ClickAt(ScreenCentre(hwnd, control))); }

TEST(XvfbTypingTest, AHotKeyTypedOnTheKeyboardBecomesItsCapital) {
  // Declared before the dialog, so the server is still running when the dialog is destroyed.
  XServer x;
  ASSERT_TRUE(x.Start());
  // Set before the skin and the window are opened, so that they find this server.
  setenv("DISPLAY", x.Name().c_str(), 1);
  OpenClientSkin();
  CClientConfigMgr::ReleaseInstance();
  CConfigDlg dlg;
  ASSERT_TRUE(dlg.Create(IDD_CONFIG_DLG, nullptr));
  dlg.ShowConfig();
  PumpAfx();
  CSkinTestDriver d(dlg.GetSafeHwnd());
  // The window has reached the screen when a click on a page button turns it.
  ASSERT_TRUE(PumpAfxUntil(
      [&] {
        // Clicks made before the window is on the screen are lost, so each round clicks again. The
        // result is ignored, as a failed try is simply repeated.
        ClickAt(dlg.GetSafeHwnd(), "RadioBoxHotCfg");
        return d.Visible("UIFormRightHotKey");
      },
      20000));
  ASSERT_TRUE(ClickAt(dlg.GetSafeHwnd(), "EditHotKeySnap"));
  ASSERT_TRUE(XdoTool(xdo::Type("q", 20)));
  // Keys travel through the X server, so the text arrives some time after xdotool has ended.
  EXPECT_TRUE(PumpAfxUntil([&] { return d.Text("EditHotKeySnap") == "Q"; }, 5000)) << d.Text("EditHotKeySnap");
  ASSERT_TRUE(XdoTool(xdo::Key({"BackSpace"})));
  EXPECT_TRUE(PumpAfxUntil([&] { return d.Text("EditHotKeySnap").empty(); }, 5000)) << d.Text("EditHotKeySnap");
  ASSERT_TRUE(ClickAt(dlg.GetSafeHwnd(), "RadioBoxMiniUI"));
  ASSERT_TRUE(ClickAt(dlg.GetSafeHwnd(), "EditMiniUIWid"));
  // Three BackSpaces clear a width of up to three digits; digits left over would spoil the
  // comparison with "640".
  ASSERT_TRUE(XdoTool(xdo::Then(xdo::Key({"BackSpace", "BackSpace", "BackSpace"}), xdo::Type("640"))));
  EXPECT_TRUE(PumpAfxUntil([&] { return d.Text("EditMiniUIWid") == "640"; }, 5000)) << d.Text("EditMiniUIWid");
  SaveArtifact(dlg.GetSafeHwnd(), "config_miniui_x11");
  dlg.DestroyWindow();
  PumpAfx();
  // The server ends with this test, so later tests must not find its name.
  unsetenv("DISPLAY");
}

TEST(XvfbTypingTest, TheCalendarPopUpTakesTheClicksAndKeysOfItsOwnWindow) {
  XServer x;
  ASSERT_TRUE(x.Start());
  setenv("DISPLAY", x.Name().c_str(), 1);
  OpenClientSkin();
  CTimeCorrentionDlg dlg;
  ASSERT_TRUE(dlg.Create(IDD_TIME_CORRECT_DLG, nullptr));
  // A fixed time gives a known date and a two-digit hour to edit.
  dlg.SetCorrectParam(1700000000, 0);
  dlg.ShowWindow(SW_SHOW);
  PumpAfx();
  CCalendarWnd& calendar = dlg.Calendar();
  ASSERT_TRUE(PumpAfxUntil(
      [&] {
        ClickAt(dlg.GetSafeHwnd(), "StaticCorrectTime");
        return calendar.IsWindowVisible() != 0;
      },
      20000));
  HWND cal = calendar.GetSafeHwnd();
  ASSERT_TRUE(ClickAt(cal, "CalendarEditHour"));
  ASSERT_TRUE(XdoTool(xdo::Then(xdo::Key({"End", "BackSpace", "BackSpace"}), xdo::Type("25"))));
  CSkinTestDriver d(cal);
  // The field keeps "25" while typing; the limit of 23 is applied on OK.
  EXPECT_TRUE(PumpAfxUntil([&] { return d.Text("CalendarEditHour") == "25"; }, 5000)) << d.Text("CalendarEditHour");
  SaveArtifact(cal, "calendar_x11");
  ASSERT_TRUE(ClickAt(cal, "CalendarBtnOk"));
  EXPECT_TRUE(PumpAfxUntil([&] { return !calendar.IsWindowVisible(); }, 5000));
  // The calendar's hiding and the new time in the dialog are waited for separately, so their order
  // does not matter.
  EXPECT_TRUE(PumpAfxUntil([&] { return dlg.GetCorrectTime() != 1700000000; }, 5000));
  const std::time_t picked = dlg.GetCorrectTime();
  std::tm local{};
  localtime_r(&picked, &local);
  EXPECT_EQ(local.tm_hour, 23);
  // Only the hour was edited, so the date is still the 15th, as 1700000000 falls on that day in
  // Shanghai.
  EXPECT_EQ(local.tm_mday, 15);
  dlg.DestroyWindow();
  PumpAfx();
  unsetenv("DISPLAY");
}

}  // namespace
