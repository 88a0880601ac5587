// Chunk texts of the gateway's smart and event searches as they arrive:
// both readers, and the result document built from what they read.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "mirrel/mirrel.h"
#include "storesvc/search_record.h"
#include "storesvc/search_record_realize.h"

using namespace storesvc;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* props = "/tmp/fuzz_halvoring_gateway_chunk.properties";
  if (FILE* f = std::fopen(props, "w")) {
    std::fputs("log4j.rootLogger=OFF\n", f);
    std::fclose(f);
  }
  mirrel_open(props);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<smart_segment> segments(1);
  search_record_realize::_ParseSmartRecordResultXml(text, segments[0]);
  segments.emplace_back();
  search_record_realize::_ParseSmartEventResultXml(text, segments[1]);
  std::string result;
  search_record::_buildSmartSearchXml(segments, "EnableSmartSearch", result);
  return 0;
}
