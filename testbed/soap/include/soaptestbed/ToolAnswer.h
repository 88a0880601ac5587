// What the tool-service stand-ins answer.
#pragma once

#include <string>

namespace soaptestbed {

struct ToolAnswer {
  bool withReturn = true;  // false: no "return" at all
  bool withResult = true;  // false: a "return" without "result"
  int resultCode = 0;
  std::string resultMsg;
};

}  // namespace soaptestbed
