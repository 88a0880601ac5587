// A request text member for the generated stubs: a null argument leaves its
// element out of the request, any other is sent unchanged. Lives on the
// caller's stack for the length of the call.
#pragma once

#include <string>

namespace soapframe {

class OptionalText {
 public:
  explicit OptionalText(const char* text) : present_(text != nullptr), value_(text != nullptr ? text : "") {}
  std::string* get() { return present_ ? &value_ : nullptr; }

 private:
  bool present_;
  std::string value_;
};

}  // namespace soapframe
