// Operations per second of the layout model on a 16 x 16 wall of 100-pixel
// cells, the largest wall the plug-in lays out.
#include <benchmark/benchmark.h>

#include "wall_layout/CLayoutData.h"

namespace {

constexpr int kSide = 16;
constexpr int kCell = 100;

void BuildWall(CLayoutData& m, bool preSplit) {
  if (preSplit) m.PreSplit();
  m.SetSize(kSide * kCell, kSide * kCell);
  m.SetGrid(kSide, kSide);
  m.SetOperMode(CLayoutData::kEditMode);
}

// A wall description as the plug-in sends it: merged monitor groups, joint
// windows and split screens.
LayoutInfo WallRecord() {
  LayoutInfo info;
  info.rows = kSide;
  info.cols = kSide;
  auto block = [](int x, int y, int w, int h) {
    std::vector<int32_t> ids;
    for (int r = y; r < y + h; ++r)
      for (int c = x; c < x + w; ++c) ids.push_back(r * kSide + c);
    return ids;
  };
  for (int x = 0; x < kSide; x += 4) info.merges.push_back(block(x, 0, 4, 2));
  for (int x = 0; x < kSide; x += 4) info.joints.push_back({-1, x, x + 1, block(x, 4, 4, 4)});
  const int shapes[][2] = {{2, 2}, {3, 3}, {6, 3}, {7, 4}, {8, 3}, {9, 4}, {10, 4}, {4, 4}};
  int k = 0;
  for (int id = 10 * kSide; id < kSide * kSide; id += 3, ++k)
    info.splits.push_back({id, shapes[k % 8][0], shapes[k % 8][1], 1, {}});
  return info;
}

// Rubber band over a 4 x 4 block of cells and merge; the undo that resets
// the wall for the next round is not timed.
void MergeBlock(benchmark::State& state, bool preSplit) {
  CLayoutData m;
  BuildWall(m, preSplit);
  int round = 0;
  for (auto _ : state) {
    const int x = (round % 4) * 4 * kCell;
    const int y = ((round / 4) % 4) * 4 * kCell;
    ++round;
    m.OnDrag({x + 10, y + 10, x + 4 * kCell - 10, y + 4 * kCell - 10});
    if (!m.MergeArea()) {
      state.SkipWithError("merge refused");
      break;
    }
    state.PauseTiming();
    m.Undo();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_MergeArea(benchmark::State& state) { MergeBlock(state, false); }
void BM_MergeJoint(benchmark::State& state) { MergeBlock(state, true); }

// Merge and undo together, the whole edit round trip.
void BM_MergeAndUndo(benchmark::State& state) {
  CLayoutData m;
  BuildWall(m, true);
  for (auto _ : state) {
    m.OnDrag({10, 10, 4 * kCell - 10, 4 * kCell - 10});
    if (!m.MergeArea()) {
      state.SkipWithError("merge refused");
      break;
    }
    m.Undo();
  }
  state.SetItemsProcessed(state.iterations());
}

// Splits that replace each other across the wall, through every shape.
void BM_SplitWnd(benchmark::State& state) {
  CLayoutData m;
  BuildWall(m, true);
  const int shapes[][2] = {{2, 2}, {4, 4}, {11, 5}, {6, 3}, {7, 4}, {8, 3}, {9, 4}, {10, 4}};
  int k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(m.SplitWnd(k % (kSide * kSide), shapes[k % 8][0], shapes[k % 8][1]));
    ++k;
  }
  state.SetItemsProcessed(state.iterations());
}

// A whole wall record applied again, as on every wall switch.
void BM_SetLayout(benchmark::State& state) {
  CLayoutData m;
  BuildWall(m, true);
  const LayoutInfo info = WallRecord();
  for (auto _ : state) benchmark::DoNotOptimize(m.SetLayout(info));
  state.SetItemsProcessed(state.iterations());
}

// Hit tests that every mouse move makes, over split and joint windows.
void BM_IdAt(benchmark::State& state) {
  CLayoutData m;
  BuildWall(m, true);
  m.SetLayout(WallRecord());
  int k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(m.IdAt((k * 37) % (kSide * kCell), (k * 53) % (kSide * kCell)));
    ++k;
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_MergeArea);
BENCHMARK(BM_MergeJoint);
BENCHMARK(BM_MergeAndUndo);
BENCHMARK(BM_SplitWnd);
BENCHMARK(BM_SetLayout);
BENCHMARK(BM_IdAt);
BENCHMARK_MAIN();
