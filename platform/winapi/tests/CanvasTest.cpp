// Window painting on top-level canvases, headless: erasing, paint order,
// clipping to parents, and saving windows as PNG files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "codepage/codepage.h"
#include "winapi/windows.h"
#include "winapi/gdiplus.h"

namespace {

// Builds a frame with two cells and a third cell nested in one of them, lets the message loop
// paint them, and reads pixels back to see which window drew where. The fixture creates the tree
// and pumps until nothing is left to paint, so a test starts with finished pixels. Tests then
// invalidate, hide, move or save windows, and pump before looking again unless the call itself
// paints at once.
constexpr COLORREF kFrameBack = RGB(38, 38, 38);
constexpr COLORREF kCellBack = RGB(20, 60, 120);
constexpr COLORREF kInnerBack = RGB(200, 160, 0);

int g_framePaints = 0;
// Counts the paints of all cells together and is not reset between tests, so compare it with a
// value saved beforehand.
int g_cellPaints = 0;

// Empties the queue without waiting. A window with an invalid area keeps yielding WM_PAINT, so the
// loop ends only because both procedures validate it through BeginPaint and EndPaint.
void Pump() {
  MSG m;
  while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

// The frame leaves its background to the class brush and draws a border.
LRESULT FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) {
    ++g_framePaints;
    PAINTSTRUCT ps;
    // BeginPaint has the background erased first, by way of DefWindowProcA, so the border must be
    // drawn after it.
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // The null brush keeps Rectangle from filling the inside over the erased background.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, 0, 0, client.right, client.bottom);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// A cell paints itself through a memory bitmap, with its centred label.
LRESULT CellProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Reports the erase as done, since the bitmap copied in WM_PAINT covers the whole client area.
  if (msg == WM_ERASEBKGND) return 1;
  if (msg == WM_PAINT) {
    ++g_cellPaints;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    HDC mem = CreateCompatibleDC(dc);
    // Made from the window's DC: a new memory DC holds a monochrome bitmap and would yield
    // another.
    HBITMAP bmp = CreateCompatibleBitmap(dc, client.right, client.bottom);
    HGDIOBJ old = SelectObject(mem, bmp);
    HBRUSH back = CreateSolidBrush(GetWindowLongA(hwnd, GWL_ID) == 2 ? kInnerBack : kCellBack);
    FillRect(mem, &client, back);
    DeleteObject(back);
    char label[64] = {};
    GetWindowTextA(hwnd, label, sizeof label);
    HFONT font = CreatePointFont(120, codepage::Utf8ToGbk("微软雅黑").c_str());
    HGDIOBJ oldFont = SelectObject(mem, font);
    SetBkMode(mem, TRANSPARENT);
    SetTextColor(mem, RGB(255, 255, 255));
    DrawText(mem, label, -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(mem, oldFont);
    DeleteObject(font);
    BitBlt(dc, 0, 0, client.right, client.bottom, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

struct WindowTree : ::testing::Test {
  HWND frame = 0, left = 0, right = 0, inner = 0;
  HBRUSH frameBrush = 0;
  void SetUp() override {
    frameBrush = CreateSolidBrush(kFrameBack);
    WNDCLASSA fc{};
    fc.lpfnWndProc = FrameProc;
    fc.lpszClassName = "CanvasTestFrame";
    fc.hbrBackground = frameBrush;
    RegisterClassA(&fc);
    WNDCLASSA cc{};
    cc.lpfnWndProc = CellProc;
    cc.lpszClassName = "CanvasTestCell";
    RegisterClassA(&cc);
    std::string title = codepage::Utf8ToGbk("窗口树");
    frame = CreateWindowExA(0, "CanvasTestFrame", title.c_str(), WS_POPUP | WS_VISIBLE, 30, 20, 320, 240, 0, 0, 0,
                            nullptr);
    left = CreateWindowExA(0, "CanvasTestCell", codepage::Utf8ToGbk("通道1").c_str(), WS_CHILD | WS_VISIBLE, 10,
                           10, 140, 100, frame, HMENU(1), 0, nullptr);
    // Reaches past the frame's right and bottom edges: clipped to it.
    right = CreateWindowExA(0, "CanvasTestCell", "Camera 2", WS_CHILD | WS_VISIBLE, 200, 150, 200, 150, frame,
                            HMENU(1), 0, nullptr);
    inner = CreateWindowExA(0, "CanvasTestCell", "3", WS_CHILD | WS_VISIBLE, 100, 60, 30, 30, left, HMENU(2), 0,
                            nullptr);
    ASSERT_NE(inner, 0u);
    Pump();
  }
  // Destroying the frame takes its children along. It comes first because a class cannot be
  // unregistered while its windows exist, and the brush outlasts the class that uses it.
  void TearDown() override {
    DestroyWindow(frame);
    Pump();
    UnregisterClassA("CanvasTestFrame", 0);
    UnregisterClassA("CanvasTestCell", 0);
    DeleteObject(frameBrush);
  }
  // Takes client coordinates of the given window. A point clipped away gives CLR_INVALID: x 150 in
  // the right cell is 200 + 150 = 350 on a frame 320 wide.
  COLORREF At(HWND hwnd, int x, int y) {
    HDC dc = GetDC(hwnd);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(hwnd, dc);
    return c;
  }
};

TEST_F(WindowTree, ParentsPaintFirstAndChildrenStayInsideThem) {
  EXPECT_EQ(At(frame, 5, 5), kFrameBack);       // the class brush erased it
  EXPECT_EQ(At(frame, 0, 0), RGB(255, 255, 255));  // its border
  EXPECT_EQ(At(left, 3, 3), kCellBack);
  EXPECT_EQ(At(inner, 2, 2), kInnerBack);
  // The inner cell's pixel (2, 2) again, now at (112, 72) of the frame, because children draw on
  // the frame's canvas.
  EXPECT_EQ(At(frame, 10 + 100 + 2, 10 + 60 + 2), kInnerBack);
  EXPECT_EQ(At(right, 5, 5), kCellBack);
  // The part of the right cell beyond the frame does not exist on its canvas.
  EXPECT_EQ(At(right, 150, 50), CLR_INVALID);

  // Repainting the frame alone repaints the cells over it again.
  int cells = g_cellPaints;
  InvalidateRect(frame, nullptr, TRUE);
  Pump();
  EXPECT_EQ(At(left, 3, 3), kCellBack);
  EXPECT_EQ(At(inner, 2, 2), kInnerBack);
  EXPECT_GE(g_cellPaints, cells + 3);

  // A hidden cell is not painted; the frame shows where it was. A moved
  // cell leaves the frame's background behind.
  ShowWindow(left, SW_HIDE);
  Pump();
  EXPECT_EQ(At(frame, 20, 20), kFrameBack);
  MoveWindow(right, 160, 120, 100, 80, TRUE);
  Pump();
  // The right cell used to cover this point; after the move it spans x 160 to 259 and y 120 to
  // 199.
  EXPECT_EQ(At(frame, 300, 220), kFrameBack);
  EXPECT_EQ(At(frame, 165, 125), kCellBack);
  // RDW_UPDATENOW paints before the call returns, so no Pump is needed here.
  RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  EXPECT_EQ(At(frame, 165, 125), kCellBack);
}

TEST_F(WindowTree, AnyWindowSavesAsAPng) {
  std::filesystem::path dir = GDI_TEST_OUTPUT;
  std::filesystem::create_directories(dir);
  std::string whole = (dir / "window_tree.png").string();
  std::string cell = (dir / "window_tree_cell.png").string();
  ASSERT_TRUE(SaveWindowPng(frame, whole.c_str()));
  ASSERT_TRUE(SaveWindowPng(left, cell.c_str()));
  // Widens byte by byte, which is correct only for ASCII paths.
  std::wstring wwhole(whole.begin(), whole.end()), wcell(cell.begin(), cell.end());
  Gdiplus::Bitmap a(wwhole.c_str()), b(wcell.c_str());
  ASSERT_EQ(a.GetLastStatus(), Gdiplus::Ok);
  EXPECT_EQ(a.GetWidth(), 320u);
  EXPECT_EQ(a.GetHeight(), 240u);
  EXPECT_EQ(b.GetWidth(), 140u);
  Gdiplus::Color c;
  a.GetPixel(10 + 100 + 2, 10 + 60 + 2, &c);
  EXPECT_EQ(c.ToCOLORREF(), kInnerBack);
  b.GetPixel(3, 3, &c);
  EXPECT_EQ(c.ToCOLORREF(), kCellBack);
  // The label's white ink lies in the middle of the cell.
  int ink = 0;
  for (int y = 30; y < 70; ++y)
    for (int x = 30; x < 110; ++x) {
      b.GetPixel(x, y, &c);
      // Neither background passes: the cell's red is 20 and the inner cell's blue is 0.
      if (c.GetR() > 200 && c.GetB() > 200) ++ink;
    }
  EXPECT_GT(ink, 20);
  EXPECT_FALSE(SaveWindowPng(0x7FFFFFFF, whole.c_str()));
}

TEST_F(WindowTree, TheDebugSwitchWritesTopLevelWindowsAfterEachPaint) {
  std::filesystem::path dir = std::filesystem::path(GDI_TEST_OUTPUT) / "snapshots";
  std::filesystem::create_directories(dir);
  char name[64];
  std::snprintf(name, sizeof name, "window_%08x.png", unsigned(frame));
  // A file left by an earlier run would otherwise let the test pass without a new snapshot.
  std::filesystem::remove(dir / name);
  setenv("KAVREL_WINDOW_SNAPSHOTS", dir.c_str(), 1);
  InvalidateRect(frame, nullptr, TRUE);
  Pump();
  // Switched off before the assertions, so a failing one cannot leave later tests writing
  // snapshots.
  unsetenv("KAVREL_WINDOW_SNAPSHOTS");
  std::string path = (dir / name).string();
  std::wstring wpath(path.begin(), path.end());
  Gdiplus::Bitmap shot(wpath.c_str());
  ASSERT_EQ(shot.GetLastStatus(), Gdiplus::Ok) << path;
  EXPECT_EQ(shot.GetWidth(), 320u);
  Gdiplus::Color c;
  shot.GetPixel(10 + 100 + 2, 10 + 60 + 2, &c);
  EXPECT_EQ(c.ToCOLORREF(), kInnerBack);  // written after the children painted too
}

}  // namespace
