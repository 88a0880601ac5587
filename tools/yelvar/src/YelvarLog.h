// Every line of the registration program: an empty module name, then the
// source line and the function that writes it.
#pragma once

#include "mirrel/mirrel.h"

#define YELVAR_LOG(level, function, format, ...) \
  mirrel_write(level, "", "<%d>\t<%s>," format, __LINE__, function __VA_OPT__(,) __VA_ARGS__)
