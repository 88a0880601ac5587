// The service's playback parameters and the record locations' answers come
// from the network: neither reader may crash or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "CXmlMgr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  VmsPlayBackParam param;
  CXmlMgr::ParsePlayBackParam(param, text);
  for (int location = 0; location < 4; ++location) {
    VmsRecordLocation record;
    record.location = location;
    CXmlMgr::ParseRecordSegment(text, record);
  }
  return 0;
}
