// Reply record of the storage server: texts, empty until read.
#pragma once

#include <string>

#include "ReplyField.h"

struct file_reply {
  std::string ret;
  std::string msg;
  std::string id;
  std::string node;
  std::string docMd5;
  std::string url;
  std::string thumbUrl;
  std::string beginTime;
  std::string endTime;

  // The reply's keys in the order they are read.
  ReplyFields Fields() {
    return {
        {"ret", &ret, false},
        {"msg", &msg, true},
        {"id", &id, false},
        {"node", &node, false},
        {"docMd5", &docMd5, false},
        {"url", &url, false},
        {"thumbUrl", &thumbUrl, false},
        {"beginTime", &beginTime, false},
        {"endTime", &endTime, false},
    };
  }
};
