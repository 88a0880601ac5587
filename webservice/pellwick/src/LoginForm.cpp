/*
 * Computes two texts for the login form without keeping any state: a password grade from the
 * character classes found, and a byte-by-byte percent encoding.
 */
#include "LoginForm.h"

#include <tolkrin/tolkrin.h>

#include <cctype>

namespace pellwick {

namespace {

bool Has(const std::string& text, const char* pattern) {
  std::string group;
  return SRegex_Search(text, pattern, group, 0);
}

}  // namespace

std::string gradePasswordStrength(const std::string& password, const std::string& userName) {
  if (password.empty()) return std::string();
  const bool lower = Has(password, "[a-z]");
  const bool upper = Has(password, "[A-Z]");
  const bool digit = Has(password, "[0-9]");
  const bool other = Has(password, "[^A-Za-z0-9]");
  // The sum of four flags, 1 to 4, with 4 counted as 3.
  int classes = lower + upper + digit + other;
  if (classes == 4) classes = 3;
  const std::string reversed(userName.rbegin(), userName.rend());
  if (password.size() < 8 || classes == 1 || password == userName || password == reversed) return "0";
  // "abcdefg1" gives "1", while "abcdefg!" falls through to "2".
  if (classes == 2 && digit && !other) return "1";
  return std::to_string(classes);
}

std::string urlEncode(const std::string& value) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : value) {
    // The range check keeps a locale from letting high bytes through.
    if (c < 0x80 && std::isalnum(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0f];
    }
  }
  return out;
}

}  // namespace pellwick
