// Regular-expression search (in place of the platform's regex library),
// Perl-compatible syntax (PCRE2).
#pragma once

#include <string>

// True when `pattern` matches somewhere in `text`; then `group` receives the
// first capture group of the first match ("" when the pattern has none or it
// took no part). False for no match or a pattern that does not compile
// (`group` untouched). `options` is reserved and must be 0.
bool SRegex_Search(const std::string& text, const std::string& pattern, std::string& group, int options);
