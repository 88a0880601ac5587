// Reply record of the storage server: texts, empty until read.
#pragma once

#include <string>

#include "ReplyField.h"

struct token_reply {
  std::string ret;
  std::string msg;
  std::string token;
  std::string node;

  // The reply's keys in the order they are read.
  ReplyFields Fields() {
    return {
        {"ret", &ret, false},
        {"msg", &msg, true},
        {"token", &token, false},
        {"node", &node, false},
    };
  }
};
