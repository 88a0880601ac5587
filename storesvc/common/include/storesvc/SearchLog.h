// Log lines of the storage-service library.
//
// Every line goes to module "SEARCHRECORD" as "<file [line] - function> <message>",
// the function named as "class::method" or as the export's name. Failure lines
// start their message with "[qor_errorcode=%d], " and a code that only the log
// carries.
#pragma once

#include "mirrel/mirrel.h"

#define HALVORING_LOG_MODULE "SEARCHRECORD"

#define HALV_LOG(level, fn, fmt, ...)                                                        \
  mirrel_write((level), HALVORING_LOG_MODULE, "<%s [%d] - %s> <" fmt ">", __FILE__, __LINE__, \
               (fn)__VA_OPT__(, ) __VA_ARGS__)

#define HALV_LOG_ERR(fn, code, fmt, ...) \
  HALV_LOG(MIRREL_ERROR, fn, "[qor_errorcode=%d], " fmt, (code)__VA_OPT__(, ) __VA_ARGS__)
