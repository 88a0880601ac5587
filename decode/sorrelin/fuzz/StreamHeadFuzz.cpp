// The stream-head tests on arbitrary payloads: no read past the end.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "StreamHead.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> copy(data, data + size);
  for (uint8_t type : {40, 41, 96}) StreamHead::IsHead(copy.data(), copy.size(), type);
  StreamHead::RewriteGatewayTag(copy.data(), copy.size());
  return 0;
}
