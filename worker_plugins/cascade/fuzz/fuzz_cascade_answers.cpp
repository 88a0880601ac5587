// The gateway's answer documents of a record query and the client's
// analysis request come from outside: no reader may crash or read out of
// bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "GatewayTime.h"
#include "HistoryAnswer.h"
#include "tools/IvaAnalyzeParam.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  ParseHistoryFileAnswer(text.c_str(), -1);
  int64_t seconds = 0;
  ParseGatewayTime(text, seconds);
  IvaAnalyzeParam param;
  ReadIvaAnalyzeParam(text, param);
  return 0;
}
