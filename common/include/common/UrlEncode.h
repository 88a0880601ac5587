// Percent-encoding of a value placed into a URL or a form body: every byte
// but the unreserved characters A-Z a-z 0-9 - . _ ~ becomes %XX.
#pragma once

#include <string>

std::string UrlEncode(const std::string& value);
