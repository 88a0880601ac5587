// The tool's texts are GBK inside; its sources are UTF-8.
#pragma once

#include <string>

#include "codepage/codepage.h"

inline std::string Gbk(const char8_t* utf8) {
  return codepage::Utf8ToGbk(reinterpret_cast<const char*>(utf8));
}
