/*
 * Times a layout DLL loaded at run time: a forced repaint of a populated window, and rounds of
 * split, select, merge and undo. A plain cairo fill of an image with the same side length gives a
 * figure to compare the repaint with. The two DLL benchmarks each build their own wall before the
 * timed loop, while the loaded module and its function pointers are shared for the whole process.
 */
#include <benchmark/benchmark.h>
#include <cairo.h>

#include "Ambrevo.h"
#include "winapi/windows.h"

namespace {

constexpr int kSize = 1600;

struct Engine {
  // Must stay the first member: the pointers below are initialised in declaration order and look
  // their names up in this module.
  HMODULE module = LoadLibraryA("Ambrevo.dll");
  template <typename F>
  F Get(const char* name) {
    return reinterpret_cast<F>(GetProcAddress(module, name));
  }
  decltype(&Layout_CreateHandle) create = Get<decltype(&Layout_CreateHandle)>("Layout_CreateHandle");
  decltype(&Layout_DestroyHandle) destroy = Get<decltype(&Layout_DestroyHandle)>("Layout_DestroyHandle");
  decltype(&Layout_SetGrid) setGrid = Get<decltype(&Layout_SetGrid)>("Layout_SetGrid");
  decltype(&Layout_PreSplitWnd) preSplit = Get<decltype(&Layout_PreSplitWnd)>("Layout_PreSplitWnd");
  decltype(&Layout_AddCruiseWnd) addCruise = Get<decltype(&Layout_AddCruiseWnd)>("Layout_AddCruiseWnd");
  decltype(&Layout_GetHwnd) getHwnd = Get<decltype(&Layout_GetHwnd)>("Layout_GetHwnd");
  decltype(&Layout_SetOperMode) setMode = Get<decltype(&Layout_SetOperMode)>("Layout_SetOperMode");
  decltype(&Layout_SetCurSelWnd) select = Get<decltype(&Layout_SetCurSelWnd)>("Layout_SetCurSelWnd");
  decltype(&Layout_MergeArea) merge = Get<decltype(&Layout_MergeArea)>("Layout_MergeArea");
  decltype(&Layout_SplitWnd) split = Get<decltype(&Layout_SplitWnd)>("Layout_SplitWnd");
  decltype(&Layout_Undo) undo = Get<decltype(&Layout_Undo)>("Layout_Undo");
};

Engine& GetEngine() {
  static Engine e;
  return e;
}

void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

HWND MakeOwner() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "BenchOwner";
  // A later wall registers the same name again; that call fails, but the class from the first one
  // still serves CreateWindowExA.
  RegisterClassA(&wc);
  return CreateWindowExA(0, "BenchOwner", "", WS_POPUP | WS_VISIBLE, 0, 0, kSize, kSize, 0, 0, 0, nullptr);
}

struct Wall {
  HWND owner = MakeOwner();
  LayoutHandle h = nullptr;
  Wall() {
    Engine& e = GetEngine();
    RECT r{0, 0, kSize, kSize};
    h = e.create(owner, false, &r);
    ShowWindow(e.getHwnd(h), SW_SHOW);
    e.preSplit(h);
    e.setGrid(h, 16, 16);
    for (int i = 0; i < 64; ++i) {
      CruiseWndInfo info;
      // Integer division and remainder lay the windows on an 8 by 8 raster: i = 10 gives column 2,
      // row 1, so 0.25 and 0.125.
      info.pos = {(i % 8) / 8.0, (i / 8) / 8.0, 0.1, 0.1};
      info.rows = info.cols = 2;
      info.cellCount = 4;
      info.bindIds = {1, 2, 3, 4};
      info.areaIds = info.planNumbers = {-1, -1, -1, -1};
      e.addCruise(h, -1, &info);
    }
    // Handles the messages queued during set-up, so they don't fall into the first timed
    // iteration.
    Pump();
  }
  ~Wall() {
    GetEngine().destroy(&h);
    DestroyWindow(owner);
    Pump();
  }
};

void BM_FullRepaint16x16With64Cruise(benchmark::State& state) {
  Wall wall;
  for (auto _ : state) {
    // RDW_UPDATENOW has the painting done before the call returns, which keeps it inside the
    // iteration.
    RedrawWindow(wall.owner, nullptr, 0, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Pump();
  }
}
BENCHMARK(BM_FullRepaint16x16With64Cruise)->Unit(benchmark::kMillisecond);

void BM_BareCairoFillSameSurface(benchmark::State& state) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSize, kSize);
  cairo_t* cr = cairo_create(s);
  for (auto _ : state) {
    cairo_set_source_rgb(cr, 0.15, 0.15, 0.15);
    cairo_paint(cr);
    cairo_surface_flush(s);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}
BENCHMARK(BM_BareCairoFillSameSurface)->Unit(benchmark::kMillisecond);

void BM_1000MergeSplitUndo(benchmark::State& state) {
  Wall wall;
  Engine& e = GetEngine();
  e.setMode(wall.h, 1);
  for (auto _ : state) {
    // 1000 / 3 is 333 rounds, so 999 split, merge and undo calls; the selection comes on top.
    for (int i = 0; i < 1000 / 3; ++i) {
      e.split(wall.h, 200, 2, 2);
      e.select(wall.h, 0, -1);
      e.merge(wall.h);
      e.undo(wall.h);
    }
    Pump();
  }
}
BENCHMARK(BM_1000MergeSplitUndo)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
