/*
 * Sends GET and POST requests whose headers carry an HMAC-SHA256 signature made with the app
 * secret. Perform completes the headers, has BuildSignedHeaders add time, nonce, key and
 * signature, and sends the result. The text to sign is the method, the standard headers present,
 * the chosen headers and the path with its query, in that order. One header map passes by
 * reference through these steps and grows on the way, so whatever is to be signed must be in it
 * before ComputeSignature runs.
 */
#include "core/GatewaySign.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "common/UrlEncode.h"
#include "core/SimpleHttpClient.h"
#include "mirrel/mirrel.h"

namespace {

const char* const kLineEnd = "\n";
const char* const kSignPrefix = "x-ca-";

std::string Perform(const char* method, const std::string& url, HeaderMap& headers, const std::string* body,
                    const std::string& appKey, const std::string& appSecret, int timeoutSeconds,
                    const SignHeaderList& signHeaders) {
  // Filled from the URL just for signing; the request itself goes to the URL as given.
  QueryMap query;
  // libcurl sends "Accept: */*" when the request names none; it is signed as it goes out.
  headers.emplace("Accept", "*/*");
  HeaderMap signedHeaders = BuildSignedHeaders(headers, appKey, appSecret, method, url, query, signHeaders);
  // A client that cannot be set up answers nothing, like a failed request:
  // the callers judge the answer text, and no error escapes to their thread.
  try {
    SimpleHttpClient client(method, url.c_str(), timeoutSeconds);
    for (const auto& [name, value] : signedHeaders) client.AddHeader(name, value);
    if (body != nullptr) client.SetBody(*body);
    client.Perform(false);
    return client.GetResponse();
  } catch (const std::exception& e) {
    mirrel_write(MIRREL_ERROR, "MainUI", "<%d>\t<%s>,%s", __LINE__, "SignedHttpRequest", e.what());
    return {};
  }
}

}  // namespace

std::string SignedHttpGet(const std::string& url, HeaderMap headers, const std::string& appKey,
                          const std::string& appSecret, int timeoutSeconds, const SignHeaderList& signHeaders) {
  return Perform("GET", url, headers, nullptr, appKey, appSecret, timeoutSeconds, signHeaders);
}

std::string SignedHttpPost(const std::string& url, HeaderMap headers, const std::string& body,
                           const std::string& appKey, const std::string& appSecret, int timeoutSeconds,
                           const SignHeaderList& signHeaders) {
  // Added before Perform since Content-Type is part of the signed text; a type given by the caller
  // wins.
  headers.emplace("Content-Type", "application/x-www-form-urlencoded; charset=UTF-8");
  return Perform("POST", url, headers, &body, appKey, appSecret, timeoutSeconds, signHeaders);
}

HeaderMap BuildSignedHeaders(HeaderMap& headers, const std::string& appKey, const std::string& appSecret,
                             const std::string& method, const std::string& url, QueryMap& query,
                             const SignHeaderList& signHeaders) {
  // A time, nonce or key that the caller already set is kept and signed as it is.
  headers.emplace("x-ca-timestamp", MakeTimestamp());
  headers.emplace("x-ca-nonce", MakeNonce());
  headers.emplace("x-ca-key", appKey);
  // With a signature given by the caller nothing is computed, and x-ca-signature-headers is not
  // added either.
  if (headers.find("x-ca-signature") == headers.end()) {
    std::string signature = ComputeSignature(method, url, headers, query, appSecret, signHeaders);
    headers.emplace("x-ca-signature", signature);
  }
  return headers;
}

std::string ComputeSignature(const std::string& method, const std::string& url, HeaderMap& headers,
                             QueryMap& query, const std::string& appSecret, const SignHeaderList& signHeaders) {
  std::string text = BuildStringToSign(headers, url, query, method, signHeaders);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  if (HmacDigest("SHA256", appSecret, text, digest, length) != 0) return {};
  // A 32-byte digest needs 44 characters, a line end and the final zero, 46 in all. A 48-byte one
  // would need 66 and fail, so a longer digest calls for a larger buffer.
  char encoded[64];
  int n = Base64Encode(digest, static_cast<int>(length), encoded, sizeof encoded);
  if (n < 0) return {};
  std::string signature(encoded, static_cast<size_t>(n));
  // Base64Encode ends its text with a line end, which a header value must not hold.
  signature.erase(std::remove(signature.begin(), signature.end(), '\n'), signature.end());
  return signature;
}

std::string BuildStringToSign(HeaderMap& headers, const std::string& url, QueryMap& query,
                              const std::string& method, const SignHeaderList& signHeaders) {
  std::string text;
  for (char c : method) text += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  text += kLineEnd;
  // The order is fixed, and a missing header adds no line, not even an empty one.
  for (const char* name : {"Accept", "Content-MD5", "Content-Type", "Date"}) {
    auto it = headers.find(name);
    if (it != headers.end()) text += it->second + kLineEnd;
  }
  text += BuildSignedHeaderLines(headers, signHeaders);
  text += BuildResource(url, query);
  return text;
}

std::string BuildSignedHeaderLines(HeaderMap& headers, const SignHeaderList& signHeaders) {
  SignHeaderList prefixes;
  for (const auto& p : signHeaders) {
    // The signature cannot sign itself, and the other four already have their own places in the
    // text.
    if (p != "x-ca-signature" && p != "Accept" && p != "Content-MD5" && p != "Content-Type" && p != "Date") {
      prefixes.push_back(p);
    }
  }
  std::string lines, names;
  for (const auto& [name, value] : headers) {
    if (!IsHeaderToSign(name, prefixes)) continue;
    lines += name + ":" + value + kLineEnd;
    if (!names.empty()) names += ",";
    names += name;
  }
  // Added after the loop, so the list of names is not among the lines it describes; names and
  // lines share the map's order.
  headers.emplace("x-ca-signature-headers", names);
  return lines;
}

// Names match by prefix, and case counts: an entry "ab" also picks "abc", and an empty entry picks
// each name that is not empty.
bool IsHeaderToSign(const std::string& name, const SignHeaderList& signHeaders) {
  if (name.empty()) return false;
  if (name.compare(0, std::strlen(kSignPrefix), kSignPrefix) == 0) return true;
  for (const auto& prefix : signHeaders) {
    if (name.compare(0, prefix.size(), prefix) == 0) return true;
  }
  return false;
}

std::string BuildResource(const std::string& url, QueryMap& query) {
  std::string rest = url;
  size_t scheme = rest.find("://");
  if (scheme != std::string::npos) {
    rest = rest.substr(scheme + 3);
    size_t slash = rest.find('/');
    if (slash != std::string::npos) rest = rest.substr(slash);
  }
  std::string path = rest, queryText;
  size_t mark = rest.find('?');
  if (mark != std::string::npos) {
    path = rest.substr(0, mark);
    queryText = rest.substr(mark + 1);
  }
  if (!queryText.empty()) {
    std::vector<std::string> pieces;
    SplitByChars(queryText, "&", pieces);
    for (const auto& piece : pieces) {
      size_t eq = piece.find('=');
      // A piece without '=' is skipped. "t=a" gives key and value, while "t=a=b", with its second
      // '=', gives the key alone.
      if (eq == std::string::npos) continue;
      bool single = piece.find('=', eq + 1) == std::string::npos;
      // The gateway signs the query as it reads it, decoded.
      query.emplace(UrlDecode(piece.substr(0, eq)), single ? UrlDecode(piece.substr(eq + 1)) : std::string());
    }
  }
  std::string resource = path;
  if (!query.empty()) {
    resource += "?";
    bool first = true;
    // The parameters come out in the map's order, which need not be that of the URL, and an empty
    // value drops its '='.
    for (const auto& [key, value] : query) {
      if (!first) resource += "&";
      first = false;
      resource += key;
      if (!value.empty()) resource += "=" + value;
    }
  }
  return resource;
}

// Gives 0 on success and -1 for a null buffer, an unknown name or a failed HMAC. The size of out
// is not checked: it must hold the longest digest, EVP_MAX_MD_SIZE bytes.
int HmacDigest(const std::string& algorithm, const std::string& key, const std::string& data, unsigned char* out,
               unsigned& outLength) {
  if (out == nullptr) return -1;
  std::string name;
  for (char c : algorithm) name += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  const EVP_MD* md = nullptr;
  if (name == "SHA512") {
    md = EVP_sha512();
  } else if (name == "SHA256") {
    md = EVP_sha256();
  } else if (name == "SHA1") {
    md = EVP_sha1();
  } else if (name == "MD5") {
    md = EVP_md5();
  } else if (name == "SHA224") {
    md = EVP_sha224();
  } else if (name == "SHA384") {
    md = EVP_sha384();
  }
  // SHA-0 is gone from current OpenSSL; "SHA" finds no digest here.
  if (md == nullptr) return -1;
  if (HMAC(md, key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
           data.size(), out, &outLength) == nullptr) {
    return -1;
  }
  return 0;
}

int Base64Encode(const unsigned char* in, int length, char* out, int outSize) {
  if (in == nullptr || out == nullptr || length < 0) return -1;
  const int chars = 4 * ((length + 2) / 3);
  // One line end per 64 characters and one for a shorter last line: 32 bytes give 44 + 0 + 1 = 45,
  // 48 bytes give 64 + 1 + 0 = 65.
  const int needed = chars + chars / 64 + ((chars % 64) != 0 ? 1 : 0);
  if (needed + 1 > outSize) return -1;
  // EVP_EncodeBlock also writes a final zero, hence the extra character.
  std::string plain(static_cast<size_t>(chars) + 1, '\0');
  EVP_EncodeBlock(reinterpret_cast<unsigned char*>(plain.data()), in, length);
  int w = 0;
  for (int i = 0; i < chars; ++i) {
    out[w++] = plain[static_cast<size_t>(i)];
    if ((i + 1) % 64 == 0) out[w++] = '\n';
  }
  if (chars % 64 != 0) out[w++] = '\n';
  out[w] = '\0';
  return w;
}

std::string MakeTimestamp() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  return std::to_string(ms.count());
}

std::string MakeNonce() {
  unsigned char b[16];
  if (RAND_bytes(b, sizeof b) != 1) return {};
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  // Room for 32 hex digits, 4 dashes and the final zero.
  char text[37];
  std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0],
                b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return text;
}

void SplitByChars(const std::string& text, const std::string& separators, std::vector<std::string>& pieces) {
  size_t start = 0;
  // Empty pieces between separators are kept, one at the end is not: "a&&b&" gives "a", "" and
  // "b".
  for (size_t p; (p = text.find_first_of(separators, start)) != std::string::npos; start = p + 1) {
    pieces.push_back(text.substr(start, p - start));
  }
  if (start < text.size()) pieces.push_back(text.substr(start));
}
