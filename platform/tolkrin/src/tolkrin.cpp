// Compiles the pattern on each call, runs one match from the start of the text and copies group 1
// out. Both strings go in with their lengths, so a zero byte does not end them.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "tolkrin/tolkrin.h"

#include <pcre2.h>

#include <memory>

bool SRegex_Search(const std::string& text, const std::string& pattern, std::string& group, int options) {
  if (options != 0) return false;
  int error = 0;
  PCRE2_SIZE offset = 0;
  std::unique_ptr<pcre2_code, decltype(&pcre2_code_free)> code(
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), 0, &error, &offset, nullptr),
      &pcre2_code_free);
  if (!code) return false;
  std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> match(
      pcre2_match_data_create_from_pattern(code.get(), nullptr), &pcre2_match_data_free);
  if (!match) return false;
  const int rc = pcre2_match(code.get(), reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0,
                             match.get(), nullptr);
  if (rc < 0) return false;
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match.get());
  // rc is the highest group that took part, plus one. With (a)|(b) on "b" it is 3 while group 1 is
  // unset, so both tests are needed.
  if (rc >= 2 && ovector[2] != PCRE2_UNSET) {
    group.assign(text, ovector[2], ovector[3] - ovector[2]);
  } else {
    group.clear();
  }
  return true;
}
