// The result of one code-page conversion.
//
// Results that need less than 1024 bytes stay in the object's inline area;
// bigger ones take one heap block that the object owns. On failure the text
// is empty and error() is -1.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace storesvc {

class CodePageBuffer {
 public:
  static constexpr size_t kInlineSize = 1024;

  // Converts `in` from code page `from` to code page `to` (936 or 65001).
  CodePageBuffer(std::string_view in, unsigned from, unsigned to);
  CodePageBuffer(const CodePageBuffer&) = delete;
  CodePageBuffer& operator=(const CodePageBuffer&) = delete;

  const char* data() const { return data_; }
  int length() const { return length_; }
  int error() const { return error_; }
  bool onHeap() const { return heap_ != nullptr; }

 private:
  void fail();

  char inline_[kInlineSize];
  std::unique_ptr<char[]> heap_;
  char* data_ = inline_;
  int length_ = 0;
  int error_ = 0;
};

}  // namespace storesvc
