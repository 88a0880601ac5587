// Signed REST calls to the platform's open-API gateway.
//
// A request is signed with HMAC-SHA256, keyed with the application secret,
// over a canonical text: the method, the standard headers Accept,
// Content-MD5, Content-Type and Date when present, every "x-ca-" header as
// "name:value", and the path with its query decoded (as the gateway reads
// it) and sorted by key. A request that names no Accept header signs and
// sends "Accept: */*", which libcurl would add unsigned. The request then
// carries "x-ca-key", "x-ca-nonce", "x-ca-timestamp",
// "x-ca-signature-headers" and "x-ca-signature". Nothing here logs a key,
// secret or signature.
#pragma once

#include <map>
#include <string>
#include <vector>

using HeaderMap = std::map<std::string, std::string>;  // byte-wise name order
using QueryMap = std::map<std::string, std::string>;
using SignHeaderList = std::vector<std::string>;

std::string SignedHttpGet(const std::string& url, HeaderMap headers, const std::string& appKey,
                          const std::string& appSecret, int timeoutSeconds, const SignHeaderList& signHeaders);
std::string SignedHttpPost(const std::string& url, HeaderMap headers, const std::string& body,
                           const std::string& appKey, const std::string& appSecret, int timeoutSeconds,
                           const SignHeaderList& signHeaders);

HeaderMap BuildSignedHeaders(HeaderMap& headers, const std::string& appKey, const std::string& appSecret,
                             const std::string& method, const std::string& url, QueryMap& query,
                             const SignHeaderList& signHeaders);
std::string ComputeSignature(const std::string& method, const std::string& url, HeaderMap& headers,
                             QueryMap& query, const std::string& appSecret, const SignHeaderList& signHeaders);
std::string BuildStringToSign(HeaderMap& headers, const std::string& url, QueryMap& query,
                              const std::string& method, const SignHeaderList& signHeaders);
std::string BuildSignedHeaderLines(HeaderMap& headers, const SignHeaderList& signHeaders);
bool IsHeaderToSign(const std::string& name, const SignHeaderList& signHeaders);
std::string BuildResource(const std::string& url, QueryMap& query);

// 0, or -1 for an unknown algorithm or a null output (out must hold 64 bytes).
int HmacDigest(const std::string& algorithm, const std::string& key, const std::string& data, unsigned char* out,
               unsigned& outLength);
// Base64 in line form (a line feed after every 64 characters and at the
// end) with a terminating zero; the count of characters written, or -1
// (nothing written) when outSize cannot hold them.
int Base64Encode(const unsigned char* in, int length, char* out, int outSize);
std::string MakeTimestamp();
std::string MakeNonce();
void SplitByChars(const std::string& text, const std::string& separators, std::vector<std::string>& pieces);
