// The skinned look: controls drawn from the skin's state images (normal,
// hover, pressed, disabled) stretched by nine slices, and the further
// controls, each written as a picture for a person to look at.

#include <set>
#include <string>

#include "CSkinCtrl.h"
#include "CSkinTooltip.h"
#include "Screenshots.h"
#include "SkinFixture.h"
#include "codepage/codepage.h"
#include "winapi/Input.h"

namespace {

COLORREF PixelOf(HWND hwnd, POINT pt) {
  HDC dc = GetDC(hwnd);
  COLORREF c = GetPixel(dc, pt.x, pt.y);
  ReleaseDC(hwnd, dc);
  return c;
}

TEST_F(SkinFixture, TheSampleFormInItsNormalHoverPressedAndDisabledStates) {
  CSkinTestDriver driver(hwnd_);
  CSkinCtrl* cancel = Ctrl("BtnCancel");
  POINT inside{cancel->rect.left + 10, cancel->rect.top + 6};
  POINT centre{(cancel->rect.left + cancel->rect.right) / 2, (cancel->rect.top + cancel->rect.bottom) / 2};
  ASSERT_TRUE(driver.SavePng(ArtifactPath("sample_form_normal.png")));
  COLORREF normal = PixelOf(hwnd_, inside);
  // The look comes from the skin's images: the button face is a gradient.
  EXPECT_NE(PixelOf(hwnd_, POINT{centre.x, cancel->rect.top + 3}), PixelOf(hwnd_, POINT{centre.x, cancel->rect.bottom - 3}));
  // The mouse over the button, as the display moves it.
  POINT screen = centre;
  ClientToScreen(hwnd_, &screen);
  InjectMouseInput(WM_MOUSEMOVE, screen.x, screen.y);
  CSkinTestDriver::Pump();
  EXPECT_TRUE(cancel->hovered);
  ASSERT_TRUE(driver.SavePng(ArtifactPath("sample_form_hover.png")));
  COLORREF hover = PixelOf(hwnd_, inside);
  InjectMouseInput(WM_LBUTTONDOWN, screen.x, screen.y);
  CSkinTestDriver::Pump();
  ASSERT_TRUE(driver.SavePng(ArtifactPath("sample_form_pressed.png")));
  COLORREF pressed = PixelOf(hwnd_, inside);
  InjectMouseInput(WM_LBUTTONUP, screen.x, screen.y);
  // Leaving the form takes the hover look away.
  InjectMouseInput(WM_MOUSEMOVE, screen.x + 400, screen.y + 300);
  CSkinTestDriver::Pump();
  EXPECT_FALSE(cancel->hovered);
  for (const char* name : {"EditName", "EditPort", "CheckAuto", "RadioLive", "RadioPlayBack", "ComboStream",
                           "SliderVolume", "BtnOK", "BtnCancel"}) {
    SkinCtrl_Enable(Ctrl(name), false);
  }
  ASSERT_TRUE(driver.SavePng(ArtifactPath("sample_form_disabled.png")));
  COLORREF disabled = PixelOf(hwnd_, inside);
  std::set<COLORREF> looks{normal, hover, pressed, disabled};
  EXPECT_EQ(looks.size(), 4u) << "each state has a look of its own";
}

TEST_F(SkinFixture, NineSlicesKeepTheCornersOfAStretchedButton) {
  // The primary button at the size the form gives it, then stretched to
  // nearly three times that with the skin's own image: the corner pixel
  // (rounded, so the form shows through) and the one-pixel straight borders
  // stay as they were, and the white text stays on the blue face.
  CSkinCtrl* button = Ctrl("BtnOK");
  struct Look {
    COLORREF corner, leftEdge, rightEdge, inside;
  };
  auto lookOf = [&] {
    const RECT& r = button->rect;
    int midY = (r.top + r.bottom) / 2;
    return Look{PixelOf(hwnd_, POINT{r.left, r.top}), PixelOf(hwnd_, POINT{r.left, midY}),
                PixelOf(hwnd_, POINT{r.right - 1, midY}), PixelOf(hwnd_, POINT{r.left + 3, midY})};
  };
  Look own = lookOf();
  SkinCtrl_SetRect(button, 20, 340, 260, 392);
  CSkinTestDriver::Pump();
  CSkinTestDriver driver(hwnd_);
  ASSERT_TRUE(driver.SavePng(ArtifactPath("nine_slice_buttons.png")));
  Look stretched = lookOf();
  EXPECT_EQ(own.corner, RGB(0xF5, 0xF6, 0xF8));
  EXPECT_EQ(stretched.corner, own.corner);
  EXPECT_EQ(stretched.leftEdge, own.leftEdge);
  EXPECT_EQ(stretched.rightEdge, own.rightEdge);
  EXPECT_NE(stretched.inside, stretched.leftEdge) << "the border is one pixel wide however tall the button is";
  COLORREF face = PixelOf(hwnd_, POINT{button->rect.left + 8, button->rect.top + 8});
  EXPECT_GT(GetBValue(face), GetRValue(face) + 60) << "the face is the primary image's blue, under white text";
}

TEST_F(SkinFixture, TheFurtherControlsDrawAndTheirTooltipsShow) {
  HWND hwnd = CreateRecordingWindow();
  CSkinForm* form = Skin_AttachForm("Gallery", hwnd);
  ASSERT_NE(form, nullptr) << DUIGetLastErrorText();
  ShowWindow(hwnd, SW_SHOW);
  auto ctrl = [&](const char* name) { return SkinForm_FindControl(form, SKIN_FIND_CONTROL, name, true); };
  EXPECT_EQ(SkinProgress_GetPos(ctrl("ProgressUpload")), 62);
  SkinProgress_SetPos(ctrl("ProgressUpload"), 140);
  EXPECT_EQ(SkinProgress_GetPos(ctrl("ProgressUpload")), 100) << "kept in its range";
  SkinProgress_SetPos(ctrl("ProgressUpload"), 62);
  SkinEdit_SetText(ctrl("EditLog"),
                   "2024-05-01 12:30:00 开始上传 front-door.mp4\n2024-05-01 12:30:05 已上传 62%\n"
                   "一行很长的说明文字会在框的宽度处折行，而不会被截断成省略号。",
                   65001);
  EXPECT_TRUE(SkinCtrl_SetImageFile(ctrl("ImgSnapshot"), "skin/MainUI/images/logo.png", 65001));
  EXPECT_FALSE(SkinCtrl_SetImageFile(ctrl("ImgSnapshot"), "skin/MainUI/images/none.png", 65001));
  SkinCtrl_SetCheck(ctrl("CheckAll"), 3);
  // The month calendar: a click on a day selects it, the arrows turn the month.
  CSkinCtrl* calendar = ctrl("CalendarDay");
  EXPECT_FALSE(SkinCalendar_SetDate(calendar, 2023, 2, 29));
  ASSERT_TRUE(SkinCalendar_SetDate(calendar, 2024, 5, 1));
  CSkinTestDriver::Pump();
  // May 2024 starts on a Wednesday: the 15th is in the third row, fourth column.
  int cellW = (calendar->rect.right - calendar->rect.left) / 7;
  int top = calendar->rect.top + 28 + 22, cellH = (calendar->rect.bottom - top) / 6;
  POINT day15{calendar->rect.left + 3 * cellW + cellW / 2, top + 2 * cellH + cellH / 2};
  PostMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(day15.x, day15.y));
  PostMessageA(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(day15.x, day15.y));
  CSkinTestDriver::Pump();
  int y = 0, m = 0, d = 0;
  ASSERT_TRUE(SkinCalendar_GetDate(calendar, &y, &m, &d));
  EXPECT_EQ(y * 10000 + m * 100 + d, 20240515);
  EXPECT_EQ(Of(WM_SKIN_CLICKED).size(), 1u);
  POINT next{calendar->rect.right - 10, calendar->rect.top + 10};
  PostMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(next.x, next.y));
  PostMessageA(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(next.x, next.y));
  CSkinTestDriver::Pump();
  EXPECT_EQ(calendar->viewMonth, 6);
  SkinCalendar_GetDate(calendar, &y, &m, &d);
  EXPECT_EQ(y * 10000 + m * 100 + d, 20240515) << "turning the month keeps the date";
  EXPECT_EQ(Of(WM_SKIN_CLICKED).size(), 1u);
  SkinCalendar_SetDate(calendar, 2024, 5, 15);
  // The scroll bar: the track pages, the thumb drags, the wheel steps.
  CSkinCtrl* bar = ctrl("ScrollBarH");
  int midY = (bar->rect.top + bar->rect.bottom) / 2;
  auto press = [&](int x, int toX) {
    PostMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, midY));
    PostMessageA(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(toX, midY));
    PostMessageA(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(toX, midY));
    CSkinTestDriver::Pump();
  };
  EXPECT_EQ(SkinScrollBar_GetPos(bar), 0);
  press(bar->rect.right - 5, bar->rect.right - 5);
  EXPECT_EQ(SkinScrollBar_GetPos(bar), 20) << "a page";
  int thumbStart = bar->rect.left + (bar->rect.right - bar->rect.left - 46) * 20 / 100;  // 280 * 20 / 120 = 46 long
  press(thumbStart + 5, bar->rect.right + 50);
  EXPECT_EQ(SkinScrollBar_GetPos(bar), 100) << "dragged to the end";
  SendMessageA(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(0, 0));
  EXPECT_EQ(SkinScrollBar_GetPos(bar), 100) << "a turn elsewhere";
  POINT onBar{bar->rect.left + 10, midY};
  ClientToScreen(hwnd, &onBar);
  SendMessageA(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(onBar.x, onBar.y));
  EXPECT_EQ(SkinScrollBar_GetPos(bar), 95) << "a quarter page back";
  SkinScrollBar_SetPos(bar, 40);
  // A read-only edit takes the caret keys but no typing.
  CSkinTestDriver driver(hwnd);
  std::string before = driver.Text("EditLog");
  driver.Type("EditLog", "x");
  EXPECT_EQ(driver.Text("EditLog"), before);
  // Resting on a button with a tooltip shows it beside the mouse.
  CSkinCtrl* exportBtn = ctrl("BtnExport");
  POINT at{(exportBtn->rect.left + exportBtn->rect.right) / 2, (exportBtn->rect.top + exportBtn->rect.bottom) / 2};
  POINT screen = at;
  ClientToScreen(hwnd, &screen);
  InjectMouseInput(WM_MOUSEMOVE, screen.x, screen.y);
  CSkinTestDriver::Pump();
  EXPECT_EQ(GetCursor(), 32649u) << "the hand over the export button";
  SendMessageA(hwnd, WM_MOUSEHOVER, 0, MAKELPARAM(at.x, at.y));
  HWND tip = CSkinTooltip::Current();
  ASSERT_NE(tip, 0u);
  CSkinTestDriver::Pump();
  ASSERT_TRUE(driver.SavePng(ArtifactPath("gallery_form.png")));
  ASSERT_TRUE(SaveWindowPng(tip, ArtifactPath("tooltip.png").c_str()));
  RECT tr{};
  GetWindowRect(tip, &tr);
  EXPECT_GT(tr.top, screen.y);
  // Moving on hides it.
  InjectMouseInput(WM_MOUSEMOVE, screen.x + 200, screen.y - 100);
  CSkinTestDriver::Pump();
  EXPECT_EQ(CSkinTooltip::Current(), 0u);
  DestroyWindow(hwnd);
}

}  // namespace
