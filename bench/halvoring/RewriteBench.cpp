// The play-URL rewrite of a large record-query answer, beside a bare parse
// and print of the same document with TinyXML, which no rewrite can beat.
// Two answers: records with a PlayURL only, and records that also carry a
// DirectPlayURL ("/file/" URL with a vodip= parameter), which the full form
// rewrites by its own rule. After the run the rewrite's time over the bare
// parse and print is printed for each; callgrind_ratios.sh beside this file
// gives the same ratios in instructions, which a busy machine does not move.
#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <cstdio>
#include <map>
#include <string>

#include "mirrel/mirrel.h"
#include "storesvc/PlayUrlRewrite.h"
#include "storesvc/search_record.h"

namespace {

constexpr int kSegments = 10000;

std::string answerOf(int segments, bool directUrls) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QueryResult>\n"
                    "<SegmentListPlayUrl>rtsp://192.0.2.5:554/pcnvr/list?cam=1</SegmentListPlayUrl>\n<SegmentList>\n";
  for (int i = 0; i < segments; ++i) {
    const std::string n = std::to_string(i);
    xml += "<RecordSegment><BeginTime>" + std::to_string(1399331289 + 60 * i) + "</BeginTime><EndTime>" +
           std::to_string(1399331349 + 60 * i) + "</EndTime><RecordType>1</RecordType><MediaDataLen>" + n +
           "</MediaDataLen><PlayURL>rtsp://192.0.2.5:554/pcnvr/rec" + n + "?begin=" + n +
           "&amp;end=" + n + "</PlayURL>";
    if (directUrls) {
      xml += "<DirectPlayURL>rtsp://192.0.2.5:554/file/rec" + n + ".mp4?vodip=192.0.2.9&amp;begin=" + n +
             "&amp;end=" + n + "</DirectPlayURL>";
    }
    xml += "</RecordSegment>\n";
  }
  return xml + "</SegmentList>\n</QueryResult>\n";
}

// Argument 0: records with PlayURL only; 1: records with a DirectPlayURL too.
const std::string& answer(int64_t kind) {
  static const std::string plain = answerOf(kSegments, false);
  static const std::string direct = answerOf(kSegments, true);
  return kind == 0 ? plain : direct;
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
  const std::string& text = answer(state.range(0));
  for (auto _ : state) {
    TiXmlDocument doc;
    doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    TiXmlPrinter printer;
    doc.Accept(&printer);
    benchmark::DoNotOptimize(printer.Str());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_RewriteFull(benchmark::State& state) {
  silenceLog();
  const std::string& text = answer(state.range(0));
  storesvc::search_record handle;
  std::string result;
  for (auto _ : state) {
    handle._reBuildQueryResultXml("203.0.113.3", result, "198.51.100.2", 10000, text, 1);
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_RewriteReduced(benchmark::State& state) {
  silenceLog();
  const std::string& text = answer(state.range(0));
  std::string result;
  for (auto _ : state) {
    storesvc::rebuildPlayUrls("198.51.100.2", 10000, text, result, "bench");
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// The console report, keeping each benchmark's CPU time per iteration by
// name, the least over repetitions (--benchmark_repetitions): the other load
// of a busy machine only ever adds to it.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      const double t = run.GetAdjustedCPUTime();
      auto [it, added] = times_.emplace(run.benchmark_name(), t);
      if (!added && t < it->second) it->second = t;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatio(const char* label, const std::string& rewrite, const std::string& bare) const {
    const auto r = times_.find(rewrite);
    const auto b = times_.find(bare);
    if (r == times_.end() || b == times_.end() || b->second <= 0) return;
    std::printf("%s: %s / %s = %.2fx\n", label, rewrite.c_str(), bare.c_str(), r->second / b->second);
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

// Each rewrite runs right after the bare parse and print of its answer.
BENCHMARK(BM_TinyXmlParsePrint)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RewriteFull)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RewriteReduced)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TinyXmlParsePrint)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RewriteFull)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RewriteReduced)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  answer(0);  // built before any run, so that no run counts it
  answer(1);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("PlayURL records", "BM_RewriteFull/0", "BM_TinyXmlParsePrint/0");
  reporter.PrintRatio("DirectPlayURL records", "BM_RewriteFull/1", "BM_TinyXmlParsePrint/1");
  benchmark::Shutdown();
  return 0;
}
