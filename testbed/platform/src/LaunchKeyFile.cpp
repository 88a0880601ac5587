/*
 * Generates an RSA key pair, writes its modulus and private exponent as hex into a small XML file,
 * and encrypts strings with the public half. Make has to succeed first: it fills key_, which
 * Encrypt reads and the destructor frees. The holder of the written file can then decrypt what
 * Encrypt returns.
 */
#include "LaunchKeyFile.h"

#include <fcntl.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <unistd.h>

#include <vector>

namespace testbed {

// The high four bits come first, so the byte 0x1f becomes "1f"; a length of 0 gives an empty
// string.
std::string LowerHex(const unsigned char* data, size_t length) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (size_t i = 0; i < length; ++i) {
    hex += kDigits[data[i] >> 4];
    hex += kDigits[data[i] & 15];
  }
  return hex;
}

namespace {

// One component of the 2048-bit key as 512 hex digits.
std::string Component(EVP_PKEY* key, const char* name) {
  // Starting from null makes OpenSSL allocate the number, which then has to be freed here.
  BIGNUM* value = nullptr;
  if (EVP_PKEY_get_bn_param(key, name, &value) != 1) return std::string();
  std::vector<unsigned char> bytes(256);
  // Pads with zero bytes on the left, so a number with leading zeros still gives 512 digits.
  const bool ok = BN_bn2binpad(value, bytes.data(), static_cast<int>(bytes.size())) > 0;
  BN_clear_free(value);
  return ok ? LowerHex(bytes.data(), bytes.size()) : std::string();
}

}  // namespace

LaunchKeyFile::~LaunchKeyFile() { EVP_PKEY_free(key_); }

bool LaunchKeyFile::Make(const std::string& path) {
  key_ = EVP_RSA_gen(2048);
  if (key_ == nullptr) return false;
  const std::string text = "<LaunchKey><Modulus>" + Component(key_, OSSL_PKEY_PARAM_RSA_N) +
                           "</Modulus><PrivateExponent>" + Component(key_, OSSL_PKEY_PARAM_RSA_D) +
                           "</PrivateExponent></LaunchKey>\n";
  // Made for its owner alone before the private half is written.
  unlink(path.c_str());
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // A short write counts as failure, and close runs either way because it stands first in the
  // return expression.
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  return close(fd) == 0 && written;
}

std::string LaunchKeyFile::Encrypt(const std::string& plain) const {
  if (key_ == nullptr) return std::string();
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key_, nullptr);
  std::vector<unsigned char> block(static_cast<size_t>(EVP_PKEY_get_size(key_)));
  size_t length = block.size();
  // PKCS#1 v1.5 padding takes at least 11 bytes of the 256-byte block, so a plain text over 245
  // bytes fails and gives an empty string.
  const bool ok = ctx != nullptr && EVP_PKEY_encrypt_init(ctx) == 1 &&
                  EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) == 1 &&
                  EVP_PKEY_encrypt(ctx, block.data(), &length, reinterpret_cast<const unsigned char*>(plain.data()),
                                   plain.size()) == 1;
  EVP_PKEY_CTX_free(ctx);
  return ok ? LowerHex(block.data(), length) : std::string();
}

}  // namespace testbed
