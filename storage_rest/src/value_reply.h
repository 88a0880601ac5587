// Reply record of the storage server: texts, empty until read.
#pragma once

#include <string>

#include "ReplyField.h"

struct value_reply {
  std::string ret;
  std::string msg;
  std::string value;

  // The reply's keys in the order they are read; the value's key depends on
  // the request ("result" of a copy, "rtspPath" of an RTSP path).
  ReplyFields Fields(const char* valueKey) {
    return {
        {"ret", &ret, false},
        {"msg", &msg, true},
        {valueKey, &value, false},
    };
  }
};
