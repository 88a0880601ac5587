// A 1920x1080 window with a 5x5 grid of framed cells and their labels,
// repainted in full: once as one window drawing all cells through a memory
// bitmap, once as a grid window with 25 child cell windows that each paint
// their own background and label, and once drawn with GDI+ as the wall
// layout window paints (smoothed fills and frames, anti-aliased strings).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "codepage/codepage.h"
#include "winapi/gdiplus.h"
#include "winapi/windows.h"

namespace {

// Repaints the same 5 x 5 wall in three ways and reports frames per second. CellRect gives the
// layout shared by the variants, and Buffered wraps each window procedure's drawing in an
// off-screen bitmap. Style holds the GDI pens, brush, font and label text that the two GDI
// variants share. Each benchmark registers its classes, creates a visible window, lets Repaint
// force synchronous full repaints, and destroys the window.
constexpr int kW = 1920, kH = 1080, kN = 5;

struct Style {
  HPEN frame = CreatePen(PS_SOLID, 1, RGB(71, 71, 71));
  HPEN focus = CreatePen(PS_SOLID, 2, RGB(254, 214, 56));
  HBRUSH cell = CreateSolidBrush(RGB(38, 38, 38));
  // The size is in tenths of a point, so 120 is 12 pt. Face name and label are converted to GBK
  // for the narrow-character calls.
  HFONT font = CreatePointFont(120, codepage::Utf8ToGbk("微软雅黑").c_str());
  std::string label = codepage::Utf8ToGbk("通道");
};
Style& GetStyle() {
  // Built on first use and kept for the whole process, so creating GDI objects is not part of each
  // repaint.
  static Style s;
  return s;
}

// Cells are inset by 2 pixels on each side, leaving 4 between neighbours. At 1920 x 1080 a cell
// slot is 384 x 216, so index 6 (row 1, column 1) gives 386, 218, 766, 430. The last column and
// row run to the window edge and take up any remainder of the division.
RECT CellRect(int i, int w, int h) {
  int cw = w / kN, ch = h / kN, r = i / kN, c = i % kN;
  return RECT{c * cw + 2, r * ch + 2, (c == kN - 1 ? w : (c + 1) * cw) - 2, (r == kN - 1 ? h : (r + 1) * ch) - 2};
}

void DrawLabel(HDC dc, RECT r, int i) {
  Style& s = GetStyle();
  char text[64];
  std::snprintf(text, sizeof text, "%s %02d", s.label.c_str(), i + 1);
  HGDIOBJ old = SelectObject(dc, s.font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(200, 200, 200));
  DrawText(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  // Puts the previous font back so that the shared one is not left selected in a DC about to be
  // deleted.
  SelectObject(dc, old);
}

void DrawFrames(HDC dc, int w, int h) {
  Style& s = GetStyle();
  HGDIOBJ oldPen = SelectObject(dc, s.frame);
  // Rectangle also fills its inside; the null brush keeps the cells already drawn.
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, 0, 0, w, h);
  // Starts at 1 because cell 0 gets the focus pen below, after the ordinary frames.
  for (int i = 1; i < kN * kN; ++i) {
    RECT r = CellRect(i, w, h);
    // Rectangle leaves out its right and bottom coordinates, so adding 1 draws the line just
    // outside the cell: for cell 0's neighbour, in the gap and not over its fill.
    Rectangle(dc, r.left - 1, r.top - 1, r.right + 1, r.bottom + 1);
  }
  SelectObject(dc, s.focus);
  RECT f = CellRect(0, w, h);
  // One pixel further right and down than the ordinary frames, to make room for the 2-pixel pen.
  Rectangle(dc, f.left - 1, f.top - 1, f.right + 2, f.bottom + 2);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
}

// Paints through a memory bitmap of the client size, copied in one step.
template <class Body>
void Buffered(HWND hwnd, Body body) {
  PAINTSTRUCT ps;
  // BeginPaint also validates the update region; without it the window would keep asking to be
  // painted.
  HDC dc = BeginPaint(hwnd, &ps);
  RECT c;
  GetClientRect(hwnd, &c);
  HDC mem = CreateCompatibleDC(dc);
  // Made compatible with the window's DC, since a new memory DC holds a 1 x 1 monochrome bitmap
  // and would give a monochrome result.
  HBITMAP bmp = CreateCompatibleBitmap(dc, c.right, c.bottom);
  HGDIOBJ old = SelectObject(mem, bmp);
  body(mem, c);
  BitBlt(dc, 0, 0, c.right, c.bottom, mem, 0, 0, SRCCOPY);
  // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  EndPaint(hwnd, &ps);
}

LRESULT WholeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Reports the background as erased: the paint covers the full client area, and a separate erase
  // would add work and flicker.
  if (msg == WM_ERASEBKGND) return 1;
  if (msg != WM_PAINT) return DefWindowProcA(hwnd, msg, wParam, lParam);
  Buffered(hwnd, [](HDC mem, RECT c) {
    FillRect(mem, &c, HBRUSH(GetStockObject(BLACK_BRUSH)));
    for (int i = 0; i < kN * kN; ++i) {
      RECT r = CellRect(i, c.right, c.bottom);
      FillRect(mem, &r, GetStyle().cell);
      DrawLabel(mem, r, i);
    }
    DrawFrames(mem, c.right, c.bottom);
  });
  return 0;
}

LRESULT GridProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_ERASEBKGND) return 1;
  if (msg != WM_PAINT) return DefWindowProcA(hwnd, msg, wParam, lParam);
  Buffered(hwnd, [](HDC mem, RECT c) {
    FillRect(mem, &c, HBRUSH(GetStockObject(BLACK_BRUSH)));
    // Frames lie in the gaps between the child windows, so the parent can draw them while the
    // children fill their own areas.
    DrawFrames(mem, c.right, c.bottom);
  });
  return 0;
}

LRESULT CellProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_ERASEBKGND) return 1;
  if (msg != WM_PAINT) return DefWindowProcA(hwnd, msg, wParam, lParam);
  Buffered(hwnd, [hwnd](HDC mem, RECT c) {
    FillRect(mem, &c, GetStyle().cell);
    // The window ID is the cell index given at creation, so one procedure serves all 25 cells.
    DrawLabel(mem, c, GetWindowLongA(hwnd, GWL_ID));
  });
  return 0;
}

LRESULT GdiplusProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_ERASEBKGND) return 1;
  if (msg != WM_PAINT) return DefWindowProcA(hwnd, msg, wParam, lParam);
  Buffered(hwnd, [](HDC mem, RECT c) {
    using namespace Gdiplus;
    static FontFamily arial(L"Arial");
    static Font font(&arial, 12, FontStyleRegular, UnitPixel);
    static StringFormat centred;
    centred.SetAlignment(StringAlignmentCenter);
    centred.SetLineAlignment(StringAlignmentCenter);
    Graphics g(mem);
    g.SetTextRenderingHint(TextRenderingHintAntiAliasGridFit);
    g.SetSmoothingMode(SmoothingModeHighQuality);
    // Opaque ARGB values; the background equals the GDI cell colour, as 0x26 is 38, and the pens
    // below match the GDI frame and focus colours.
    SolidBrush back(Color(0xFF262626)), text(Color(0xFF7B7F82));
    Pen frame(Color(0xFF474747), 1), focus(Color(0xFFFED638), 2);
    g.FillRectangle(&back, 0, 0, int(c.right), int(c.bottom));
    wchar_t label[32];
    for (int i = 0; i < kN * kN; ++i) {
      RECT r = CellRect(i, c.right, c.bottom);
      int w = r.right - r.left, h = r.bottom - r.top;
      // GDI+ draws the right and bottom edges at x + width and y + height, so 1 is taken off to
      // keep them within the cell: a 380-pixel cell starting at 2 has its edge at 381.
      g.DrawRectangle(i == 0 ? &focus : &frame, int(r.left), int(r.top), w - 1, h - 1);
      swprintf(label, 32, L"Camera %02d", i + 1);
      g.DrawString(label, -1, &font, RectF(REAL(r.left), REAL(r.top), REAL(w), REAL(h)), &centred, &text);
    }
  });
  return 0;
}

void Register(const char* name, WNDPROC proc) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = name;
  RegisterClassA(&wc);
}

void Repaint(benchmark::State& state, HWND hwnd) {
  for (auto _ : state) {
    // RDW_UPDATENOW paints before the call returns, so the painting falls inside the timed
    // iteration, and RDW_ALLCHILDREN brings in the cell windows of the grid variant.
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  }
  // As a rate, the count is divided by the measured time, giving repaints per second.
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_RepaintOneWindowDrawingAllCells(benchmark::State& state) {
  Register("BenchWhole", WholeProc);
  HWND hwnd = CreateWindowExA(0, "BenchWhole", "bench", WS_POPUP | WS_VISIBLE, 0, 0, kW, kH, 0, 0, 0, nullptr);
  Repaint(state, hwnd);
  DestroyWindow(hwnd);
}
BENCHMARK(BM_RepaintOneWindowDrawingAllCells)->Unit(benchmark::kMillisecond);

void BM_RepaintGridWith25CellWindows(benchmark::State& state) {
  Register("BenchGrid", GridProc);
  Register("BenchCell", CellProc);
  HWND grid = CreateWindowExA(0, "BenchGrid", "bench", WS_POPUP | WS_VISIBLE, 0, 0, kW, kH, 0, 0, 0, nullptr);
  for (int i = 0; i < kN * kN; ++i) {
    RECT r = CellRect(i, kW, kH);
    // For a child window the menu argument is its ID, which CellProc reads back for the label.
    CreateWindowExA(0, "BenchCell", "", WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left, r.bottom - r.top,
                    grid, HMENU(uintptr_t(i)), 0, nullptr);
  }
  Repaint(state, grid);
  // Destroying the parent destroys its 25 children as well.
  DestroyWindow(grid);
}
BENCHMARK(BM_RepaintGridWith25CellWindows)->Unit(benchmark::kMillisecond);

void BM_RepaintDrawnWithGdiplus(benchmark::State& state) {
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartupInput input;
  // GDI+ has to be running before the first paint, and the window is destroyed before the shutdown
  // so that no paint comes after it.
  Gdiplus::GdiplusStartup(&token, &input, nullptr);
  Register("BenchGdiplus", GdiplusProc);
  HWND hwnd = CreateWindowExA(0, "BenchGdiplus", "bench", WS_POPUP | WS_VISIBLE, 0, 0, kW, kH, 0, 0, 0, nullptr);
  Repaint(state, hwnd);
  DestroyWindow(hwnd);
  Gdiplus::GdiplusShutdown(token);
}
BENCHMARK(BM_RepaintDrawnWithGdiplus)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
