/*
 * Computes a digest with OpenSSL and writes it as hexadecimal text, two digits per byte.
 */
#include "kiphar/kiphar.h"

#include <openssl/evp.h>

#include <cstring>

int SSL_Digest(const char* algorithm, const char* input, char* out, int outSize) {
  // Done before the checks, so the failures below leave an empty text.
  if (out != nullptr && outSize > 0) out[0] = '\0';
  if (algorithm == nullptr || input == nullptr || out == nullptr) return -1;
  const EVP_MD* md = EVP_get_digestbyname(algorithm);
  if (md == nullptr) return -1;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(input, std::strlen(input), digest, &length, md, nullptr) != 1) return -1;
  // An MD5 digest has 16 bytes and needs 33: 32 digits and the terminator.
  if (outSize < static_cast<int>(2 * length + 1)) return -1;
  static const char kHex[] = "0123456789abcdef";
  for (unsigned int i = 0; i < length; ++i) {
    // The high half comes first: 0x9c becomes '9', then 'c'.
    out[2 * i] = kHex[digest[i] >> 4];
    out[2 * i + 1] = kHex[digest[i] & 0x0f];
  }
  out[2 * length] = '\0';
  return 0;
}
