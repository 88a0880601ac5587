// Reply record of the storage server: texts, empty until read.
#pragma once

#include <string>

#include "ReplyField.h"

struct extract_reply {
  std::string ret;
  std::string msg;
  std::string type;
  std::string second_msg;
  std::string url;
  std::string thumbUrl;

  // The reply's keys in the order they are read.
  ReplyFields Fields() {
    return {
        {"ret", &ret, false},
        {"msg", &msg, true},
        {"type", &type, false},
        {"msg", &second_msg, false},
        {"url", &url, false},
        {"thumbUrl", &thumbUrl, false},
    };
  }
};
