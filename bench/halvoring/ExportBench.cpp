// A record query answered with 10 000 segments by the testbed's search
// service, end to end through the export: once with a stream address (the
// play URLs rewritten), once without (the answer handed back as it came).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "halvoring.h"
#include "mirrel/mirrel.h"
#include "soaptestbed/SearchServer.h"

namespace {

const std::string kQuery =
    "<QueryCondition><Guid>cam-1</Guid><BeginTime>1399331289</BeginTime><EndTime>1399934889</EndTime>"
    "<RecTypes><RecType>1</RecType></RecTypes><NetZoneID>0</NetZoneID>";

soaptestbed::SearchServer& server() {
  static soaptestbed::SearchServer* s = [] {
    const char* props = "/tmp/bench_halvoring_export.properties";
    if (FILE* f = std::fopen(props, "w")) {
      std::fputs("log4j.rootLogger=OFF\n", f);
      std::fclose(f);
    }
    mirrel_open(props);
    auto* started = new soaptestbed::SearchServer();
    started->SetResult(soaptestbed::RecordList("192.0.2.5", 554, "cam-1", 1399331289, 10000));
    started->Start();
    return started;
  }();
  return *s;
}

void runQuery(benchmark::State& state, const std::string& query) {
  soaptestbed::SearchServer& s = server();
  void* handle = nullptr;
  SearchRecord_CreateInstance(&handle);
  const char* out = nullptr;
  for (auto _ : state) {
    if (SearchRecord_QueryNvrRecordXml(handle, "127.0.0.1", s.Port(), query.c_str(), &out) != 0) {
      state.SkipWithError("query failed");
      break;
    }
    benchmark::DoNotOptimize(out);
  }
  SearchRecord_DestroyInstance(handle);
}

void BM_ExportWithRewrite(benchmark::State& state) {
  runQuery(state, kQuery + "<StreamIp>198.51.100.2</StreamIp><StreamPort>10000</StreamPort></QueryCondition>");
}

void BM_ExportWithoutStreamIp(benchmark::State& state) { runQuery(state, kQuery + "</QueryCondition>"); }

}  // namespace

BENCHMARK(BM_ExportWithRewrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportWithoutStreamIp)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
