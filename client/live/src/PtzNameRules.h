// What the preset and cruise-path editors accept as a name (GBK texts).
#pragma once

#include <cstring>
#include <string>

#include "codepage/codepage.h"

namespace ptzname {

// The characters the service's names may not hold, in the order the
// editors' messages list them.
inline constexpr char kRefusedChars[] = "\\/:*?\"<|'%>";

inline std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

inline bool HasRefusedChar(const std::string& text) {
  // Walked by whole characters: a GBK trail byte may equal one of them.
  for (size_t i = 0; i < text.size(); i += codepage::GbkCharLength(text.c_str() + i))
    if (std::strchr(kRefusedChars, text[i]) != nullptr) return true;
  return false;
}

}  // namespace ptzname
