// Formatting of request paths and parameter values, and the two ways a
// deleted element leaves its cached list.
#pragma once

#include "ploxen/PloxenClient.h"

#include <google/protobuf/repeated_ptr_field.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace tvwall {

// printf-style into at most 1023 characters; longer output is cut.
inline std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline std::string Format(const char* format, ...) {
  char buffer[1024] = {};
  va_list args;
  va_start(args, format);
  vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

// A window's place as the server's parameters give it.
inline ploxen::Params Rect(int left, int top, int width, int height) {
  return {{"wnd_left", std::to_string(left)}, {"wnd_top", std::to_string(top)},
          {"wnd_width", std::to_string(width)}, {"wnd_height", std::to_string(height)}};
}

// Decimal numbers joined by "," without blanks.
inline std::string IntList(const std::vector<int>& values) {
  std::string out;
  for (int v : values) out += (out.empty() ? "" : ",") + std::to_string(v);
  return out;
}

// The first element with the key leaves; those after it move up.
template <class T, class Key>
void RemoveKeepingOrder(google::protobuf::RepeatedPtrField<T>& list, Key key) {
  for (int i = 0; i < list.size(); ++i)
    if (key(list.Get(i))) {
      list.DeleteSubrange(i, 1);
      return;
    }
}

// The element and the last one exchange places; the last is dropped.
template <class T>
void RemoveLastTakingPlace(google::protobuf::RepeatedPtrField<T>& list, const T* element) {
  for (int i = 0; i < list.size(); ++i)
    if (&list.Get(i) == element) {
      list.SwapElements(i, list.size() - 1);
      list.RemoveLast();
      return;
    }
}

}  // namespace tvwall
