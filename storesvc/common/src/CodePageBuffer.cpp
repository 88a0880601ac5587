#include "storesvc/CodePageBuffer.h"

#include <cstring>
#include <new>
#include <string>

#include "codepage/codepage.h"

namespace storesvc {

CodePageBuffer::CodePageBuffer(std::string_view in, unsigned from, unsigned to) {
  inline_[0] = '\0';
  if (in.empty()) return;
  // Towards UTF-8 one byte may grow to three; towards code page 936 nothing grows.
  const size_t capacity = (to == codepage::CP_UTF8 ? 3 * in.size() : in.size()) + 1;
  if (capacity >= kInlineSize) {
    heap_.reset(new (std::nothrow) char[capacity]);
    if (!heap_) {
      fail();
      return;
    }
    data_ = heap_.get();
    data_[0] = '\0';
  }
  std::string out;
  if (!codepage::Convert(in, from, to, out) || out.empty() || out.size() >= capacity) {
    fail();
    return;
  }
  std::memcpy(data_, out.data(), out.size());
  data_[out.size()] = '\0';
  length_ = static_cast<int>(out.size());
}

void CodePageBuffer::fail() {
  heap_.reset();
  data_ = inline_;
  inline_[0] = '\0';
  length_ = 0;
  error_ = -1;
}

}  // namespace storesvc
