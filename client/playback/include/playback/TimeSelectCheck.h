// The checks the time-range dialog runs on OK, in their order: the text of
// the first that fails (UTF-8), or null when the span is accepted.
#pragma once

#include <cstdint>

const char* CheckTimeSelection(int64_t begin, int64_t end);
