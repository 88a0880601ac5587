// Log lines of the launch code: "<line>\t<class::method>," then the text, in
// module "MainUI". `where` names the class and method.
#pragma once

#include "mirrel/mirrel.h"

#define LAUNCH_LOG(level, where, fmt, ...) \
  mirrel_write(level, "MainUI", "<%d>\t<%s>," fmt, __LINE__, where __VA_OPT__(, ) __VA_ARGS__)
