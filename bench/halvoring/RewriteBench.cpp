// The play-URL rewrite of a large record-query answer, beside a bare parse
// and print of the same document with TinyXML, which no rewrite can beat.
#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <cstdio>
#include <string>

#include "mirrel/mirrel.h"
#include "storesvc/PlayUrlRewrite.h"
#include "storesvc/search_record.h"

namespace {

std::string answerOf(int segments) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QueryResult>\n"
                    "<SegmentListPlayUrl>rtsp://192.0.2.5:554/pcnvr/list?cam=1</SegmentListPlayUrl>\n<SegmentList>\n";
  for (int i = 0; i < segments; ++i) {
    const std::string n = std::to_string(i);
    xml += "<RecordSegment><BeginTime>" + std::to_string(1399331289 + 60 * i) + "</BeginTime><EndTime>" +
           std::to_string(1399331349 + 60 * i) + "</EndTime><RecordType>1</RecordType><MediaDataLen>" + n +
           "</MediaDataLen><PlayURL>rtsp://192.0.2.5:554/pcnvr/rec" + n + "?begin=" + n +
           "&amp;end=" + n + "</PlayURL></RecordSegment>\n";
  }
  return xml + "</SegmentList>\n</QueryResult>\n";
}

const std::string& answer() {
  static const std::string text = answerOf(10000);
  return text;
}

void silenceLog() {
  static bool done = false;
  if (done) return;
  const char* props = "/tmp/bench_halvoring_rewrite.properties";
  if (FILE* f = std::fopen(props, "w")) {
    std::fputs("log4j.rootLogger=OFF\n", f);
    std::fclose(f);
  }
  mirrel_open(props);
  done = true;
}

void BM_TinyXmlParsePrint(benchmark::State& state) {
  for (auto _ : state) {
    TiXmlDocument doc;
    doc.Parse(answer().c_str(), nullptr, TIXML_ENCODING_LEGACY);
    TiXmlPrinter printer;
    doc.Accept(&printer);
    benchmark::DoNotOptimize(printer.Str());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * answer().size()));
}

void BM_RewriteFull(benchmark::State& state) {
  silenceLog();
  storesvc::search_record handle;
  std::string result;
  for (auto _ : state) {
    handle._reBuildQueryResultXml("203.0.113.3", result, "198.51.100.2", 10000, answer(), 1);
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * answer().size()));
}

void BM_RewriteReduced(benchmark::State& state) {
  silenceLog();
  std::string result;
  for (auto _ : state) {
    storesvc::rebuildPlayUrls("198.51.100.2", 10000, answer(), result, "bench");
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * answer().size()));
}

}  // namespace

BENCHMARK(BM_TinyXmlParsePrint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RewriteFull)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RewriteReduced)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
