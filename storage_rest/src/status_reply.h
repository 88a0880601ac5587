// Reply record of the storage server: texts, empty until read.
#pragma once

#include <string>

#include "ReplyField.h"

struct status_reply {
  std::string ret;
  std::string msg;

  // The reply's keys in the order they are read.
  ReplyFields Fields() {
    return {
        {"ret", &ret, false},
        {"msg", &msg, true},
    };
  }
};
