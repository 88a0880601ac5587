// Log lines of the plug-in: "<line>\t<class::method>," and the text.
#pragma once

#include "mirrel/mirrel.h"

#define HOLLIMERE_LOG(level, method, fmt, ...) \
  mirrel_write(level, "Hollimere", "<%d>\t<%s>," fmt, __LINE__, method __VA_OPT__(, ) __VA_ARGS__)
