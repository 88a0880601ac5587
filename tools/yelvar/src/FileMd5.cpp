/*
 * Reads the file in blocks of 1024 bytes and feeds them to OpenSSL's digest, so memory use does
 * not grow with the file. An empty file still has a digest; "" means failure only.
 */
#include "FileMd5.h"

#include <openssl/evp.h>

#include <cstdio>
#include <memory>

std::string FileMd5(const std::string& path) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return "";
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1) return "";
  unsigned char block[1024];
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, file.get())) > 0) {
    if (EVP_DigestUpdate(context.get(), block, got) != 1) return "";
  }
  // fread returns 0 at the end and on an error alike; without this check a partly read file would
  // get a digest.
  if (std::ferror(file.get())) return "";
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) return "";
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned i = 0; i < length; ++i) {
    // High half first: the byte 0x3f becomes "3f".
    text += kHex[digest[i] >> 4];
    text += kHex[digest[i] & 15];
  }
  return text;
}
