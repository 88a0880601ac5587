// The play grid of the live page with 25 cells: relaying the cells out
// after a size change, and repainting a 1920x1080 grid with all its cells
// (frames, cell backgrounds, video windows), measured beside a plain cairo
// fill of a surface of the same size in the same run.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include "core/ColorMgr.h"
#include "live/CPlayMultiWnd.h"
#include "winapi/Canvas.h"
#include "winapi/windows.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

struct Grid {
  CWnd page;
  CPlayMultiWnd grid;
  Grid() {
    CColorMgr::GetInstance()->InitColorTable();
    RECT r{0, 0, kWidth, kHeight};
    page.CreateEx(0, nullptr, "BenchPage", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, r, nullptr, 0);
    grid.Create(nullptr, "PlayMultiWnd", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, r, &page, 1);
    grid.SetArrangeMode(9);
    Drain();
  }
  static void Drain() {
    MSG msg;
    while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
};

Grid& TheGrid() {
  static Grid g;
  return g;
}

void BM_Relayout25Cells(benchmark::State& state) {
  Grid& g = TheGrid();
  int step = 0;
  for (auto _ : state) {
    int w = kWidth - (step++ & 1) * 40;
    g.grid.SetArea(0, 0, w, kHeight);
    Grid::Drain();
  }
  g.grid.SetArea(0, 0, kWidth, kHeight);
}
BENCHMARK(BM_Relayout25Cells)->Unit(benchmark::kMicrosecond);

void BM_RepaintGrid1920x1080(benchmark::State& state) {
  Grid& g = TheGrid();
  for (auto _ : state) {
    RedrawWindow(g.page.GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Grid::Drain();
  }
}
BENCHMARK(BM_RepaintGrid1920x1080)->Unit(benchmark::kMicrosecond);

void BM_CairoFill1920x1080(benchmark::State& state) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  int shade = 0;
  for (auto _ : state) {
    cairo_set_source_rgb(cr, (shade++ & 1) ? 0.15 : 0.2, 0.15, 0.15);
    cairo_paint(cr);
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_CairoFill1920x1080)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
