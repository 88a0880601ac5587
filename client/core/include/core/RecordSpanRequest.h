// A download or analysis request of a recorded span (message 11053), on the
// heap; the main dialog frees it.
#pragma once

#include <cstdint>

struct RECORD_SPAN_REQUEST {
  int32_t kind = 2;  // 2 download, 3 analysis
  int32_t recordId = -1;
  int32_t value8 = 0;
  int32_t value12 = 0;
  int64_t begin = 0;  // seconds since 1970
  int64_t end = 0;
};
