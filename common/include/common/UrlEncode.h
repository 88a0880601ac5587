// Percent-encoding of a value placed into a URL or a form body: every byte
// but the unreserved characters A-Z a-z 0-9 - . _ ~ becomes %XX. Decoding
// reads a query value as a server does: %XX is the byte, "+" a blank, and a
// "%" without two hex digits stays as it is.
#pragma once

#include <string>

std::string UrlEncode(const std::string& value);
std::string UrlDecode(const std::string& text);
