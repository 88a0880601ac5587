// Conversion throughput of the code-page layer on a typical launch-line
// sized text, beside a plain copy of the same bytes as the floor.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "codepage/codepage.h"

namespace {
std::string SampleUtf8() {
  std::string s;
  while (s.size() < 2000) s += "VersionTag:KETMO2.0;camname:平台播放器一号;";
  return s;
}
}  // namespace

static void BM_Utf8ToGbk(benchmark::State& state) {
  const std::string in = SampleUtf8();
  for (auto _ : state) benchmark::DoNotOptimize(codepage::Utf8ToGbk(in));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_Utf8ToGbk);

static void BM_GbkToUtf8(benchmark::State& state) {
  const std::string in = codepage::Utf8ToGbk(SampleUtf8());
  for (auto _ : state) benchmark::DoNotOptimize(codepage::GbkToUtf8(in));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_GbkToUtf8);

static void BM_CopyFloor(benchmark::State& state) {
  const std::string in = SampleUtf8();
  for (auto _ : state) {
    std::string out(in.size(), '\0');
    std::memcpy(out.data(), in.data(), in.size());
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_CopyFloor);

BENCHMARK_MAIN();
