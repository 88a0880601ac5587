// Reply record of the storage server: texts, empty until read.
#pragma once

#include <string>

#include "ReplyField.h"

struct space_reply {
  std::string ret;
  std::string msg;
  std::string freeSpace;
  std::string totalSpace;

  // The reply's keys in the order they are read.
  ReplyFields Fields() {
    return {
        {"ret", &ret, false},
        {"msg", &msg, true},
        {"freeSpace", &freeSpace, false},
        {"totalSpace", &totalSpace, false},
    };
  }
};
