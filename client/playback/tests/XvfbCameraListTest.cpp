// The camera list on a real X server: xdotool's pointer right-clicks a row,
// the list's pop-up menu opens at the pointer, and a click on an item does
// what it says (the download asks for a span and hands it to the main
// dialog; the removal drops the row). A right click selects the row it
// lands on, so the menu acts on that row whatever was selected before.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "CameraListFixture.h"
#include "DialogTestSupport.h"
#include "LiveTestSupport.h"
#include "core/RecordSpanRequest.h"
#include "core/TaskInfoMgr.h"
#include "dialogs/DialogMessages.h"
#include "playback/CCameraListWnd.h"
#include "solvind32/CSkinTestDriver.h"
#include "solvind32/Solvind32.h"
// Xlib comes last (its macros).
#include "XServer.h"

namespace {

constexpr UINT kRecordDownload = 11053;

class XvfbCameraListTest : public CameraListTest {
 protected:
  void SetUp() override {
    if (!XServer::Installed()) GTEST_SKIP() << "no Xvfb";
    ASSERT_TRUE(x.Start());
    setenv("DISPLAY", x.Name().c_str(), 1);
    CameraListTest::SetUp();
    for (const char* name : {"东门", "南门", "西门"}) Add(("xcl-" + std::string(name)).c_str(), name);
    Display* dpy = XOpenDisplay(x.Name().c_str());
    ASSERT_NE(dpy, nullptr);
    ASSERT_TRUE(PumpAfxUntil([&] { return FindMapped(dpy, "LivePage") != 0; }, 20000));
    XCloseDisplay(dpy);
  }
  void TearDown() override {
    if (!list.GetSafeHwnd()) return;
    CameraListTest::TearDown();
    host.DestroyWindow();
    PumpAfx();
    // The display layer would look for the stopped server again.
    unsetenv("DISPLAY");
  }

  // The centre of a row on the screen.
  POINT RowCentre(int row) {
    RECT r{};
    SkinCtrl_GetRect(SkinList_GetRow(list.Find("ListViewCameraList"), row), &r);
    POINT pt{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ::ClientToScreen(list.GetSafeHwnd(), &pt);
    return pt;
  }

  // Right-clicks the row and waits for the menu; the centre of its item.
  POINT OpenMenuAt(int row, int item) {
    EXPECT_TRUE(XdoTool(xdo::ClickAt(RowCentre(row), "3")));
    EXPECT_TRUE(PumpAfxUntil([] { return SkinMenu_GetOpenPopup() != 0; }, 10000));
    RECT menu{};
    ::GetWindowRect(SkinMenu_GetOpenPopup(), &menu);
    // Two rows of one height inside a 2-pixel frame.
    const int rowHeight = (menu.bottom - menu.top - 4) / 2;
    return POINT{(menu.left + menu.right) / 2, menu.top + 2 + rowHeight * item + rowHeight / 2};
  }

  XServer x;
};

TEST_F(XvfbCameraListTest, TheRowsMenuDownloadsAndRemovesByClicks) {
  // Download: the time-range dialog opens for the chosen row; confirmed,
  // its span goes to the main dialog as 11053 with the row's record.
  const int id = CTaskInfoMgr::GetInstance()->FindTaskId("xcl-南门");
  ASSERT_GE(id, 0);
  const POINT download = OpenMenuAt(1, 0);
  SaveArtifact(SkinMenu_GetOpenPopup(), "camera_list_menu_x11");
  // The person picks the half hour before in the calendars, then OK.
  const int32_t end = static_cast<int32_t>(std::time(nullptr)) - 60;
  const int32_t begin = end - 1800;
  std::function<void()> confirm = [&] {
    HWND dlg = FindFormWithControl("BtnTimeSeleOK");
    if (dlg == 0) return Script({confirm});
    SaveArtifact(dlg, "camera_list_download_span_x11");
    PostMessageA(dlg, WM_CALENDAR_TIME, 0, begin);
    PostMessageA(dlg, WM_CALENDAR_TIME, 1, end);
    CSkinTestDriver(dlg).PostClick("BtnTimeSeleOK");
  };
  Script({confirm});
  XdoTool(xdo::ClickAt(download));
  ASSERT_TRUE(PumpAfxUntil([&] { return !host.Of(kRecordDownload).empty(); }, 20000));
  auto* request = reinterpret_cast<RECORD_SPAN_REQUEST*>(host.Of(kRecordDownload)[0].wParam);
  EXPECT_EQ(request->kind, 2);
  EXPECT_EQ(request->recordId, id);
  EXPECT_EQ(request->begin, begin);
  EXPECT_EQ(request->end, end);
  delete request;
  EXPECT_EQ(list.RowCount(), 3);

  // Remove, with another row selected by a left click first: the row
  // under the pointer goes (a right click selects it), the others stay.
  ASSERT_TRUE(XdoTool(xdo::ClickAt(RowCentre(2))));
  ASSERT_TRUE(PumpAfxUntil([&] { return SkinList_GetCurSel(list.Find("ListViewCameraList")) == 2; }, 10000));
  const POINT remove = OpenMenuAt(1, 1);
  EXPECT_EQ(SkinList_GetCurSel(list.Find("ListViewCameraList")), 1);
  ASSERT_TRUE(XdoTool(xdo::ClickAt(remove)));
  ASSERT_TRUE(PumpAfxUntil([&] { return list.RowCount() == 2; }, 10000));
  EXPECT_EQ(Row(0), "东门");
  EXPECT_EQ(Row(1), "西门");
  EXPECT_EQ(SkinMenu_GetOpenPopup(), HWND(0));
  SaveArtifact(list.GetSafeHwnd(), "camera_list_after_remove_x11");
}

}  // namespace
