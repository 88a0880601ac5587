// The service's playback parameters and the record locations' answers come
// from the network, the analysis request from the web page: no reader may
// crash or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "CXmlMgr.h"
#include "mirrel/mirrel.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Every segment read writes a log line; the log is not under test here.
  const char* props = "/tmp/fuzz_tarrowen_documents.properties";
  if (FILE* f = std::fopen(props, "w")) {
    std::fputs("log4j.rootLogger=OFF\n", f);
    std::fclose(f);
  }
  mirrel_open(props);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  VmsPlayBackParam param;
  CXmlMgr::ParsePlayBackParam(param, text);
  for (int location = 0; location < 4; ++location) {
    VmsRecordLocation record;
    record.location = location;
    CXmlMgr::ParseRecordSegment(text, record);
  }
  VmsIvaParam iva;
  if (CXmlMgr::ParseIvaAnalyzeParam(text, iva) == 1) CXmlMgr::BuildQorProtocol(iva, VmsIvaStream());
  return 0;
}
