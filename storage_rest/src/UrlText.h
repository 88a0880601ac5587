// Texts that go into the storage server's URLs.
#pragma once

#include <string>

// Percent-encodes every byte but the unreserved characters of RFC 3986, so
// a value stays one query value whatever it holds.
std::string UrlEncode(const std::string& value);

// Standard Base64 (RFC 4648), padded with "=" to a multiple of four.
std::string Base64Encode(const std::string& data);
