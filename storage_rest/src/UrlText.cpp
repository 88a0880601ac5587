/*
 * Encodes texts byte by byte, whatever their character set. Base64 output can hold "+", "/" and
 * "=", so it still needs UrlEncode before it goes into a query.
 */
#include "UrlText.h"

#include <boost/archive/iterators/base64_from_binary.hpp>
#include <boost/archive/iterators/transform_width.hpp>

std::string UrlEncode(const std::string& value) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size() * 3);
  for (unsigned char c : value) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      // High half first: a space, 0x20, becomes "%20".
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0F]);
    }
  }
  return out;
}

std::string Base64Encode(const std::string& data) {
  using namespace boost::archive::iterators;
  using Encoder = base64_from_binary<transform_width<std::string::const_iterator, 6, 8>>;
  // The iterators pad the last group's bits with zeros but write no "=".
  std::string out(Encoder(data.begin()), Encoder(data.end()));
  // Four bytes leave a remainder of 1 and get two "="; three bytes get none.
  out.append((3 - data.size() % 3) % 3, '=');
  return out;
}
