/*
 * Makes a fresh RSA key pair for the demo and hands it over through a file and an environment
 * variable. The constructor writes modulus and private exponent as fixed-width hex and then
 * publishes the path, so the object must exist before a client looks the key up and stay alive
 * while it is in use. Encrypt uses the public half of the same key, so its result can be opened
 * with what the file holds. The destructor withdraws the variable, the file and the key.
 */
#include "DemoLaunchKey.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "DemoRunner.h"

namespace {

const char kHexDigits[] = "0123456789abcdef";
// Hex digits of one 2048-bit component, as the key file holds it.
const size_t kComponentDigits = 512;

std::string ToHex(const unsigned char* data, size_t length) {
  std::string hex;
  for (size_t i = 0; i < length; ++i) {
    hex.push_back(kHexDigits[data[i] >> 4]);
    hex.push_back(kHexDigits[data[i] & 15]);
  }
  return hex;
}

}  // namespace

DemoLaunchKey::DemoLaunchKey(const std::filesystem::path& folder)
    : key_(EVP_RSA_gen(2048)), keyFile_(folder / "LaunchKey.xml") {
  DemoExpect(key_ != nullptr, "no RSA key could be made");
  {
    std::ofstream out(keyFile_, std::ios::binary | std::ios::trunc);
    out << "<LaunchKey><Modulus>" << ComponentHex(OSSL_PKEY_PARAM_RSA_N) << "</Modulus><PrivateExponent>"
        << ComponentHex(OSSL_PKEY_PARAM_RSA_D) << "</PrivateExponent></LaunchKey>";
    DemoExpect(static_cast<bool>(out), "the launch key file could not be written");
  }
  chmod(keyFile_.c_str(), 0600);
  setenv("KAVREL_LAUNCH_KEY_FILE", keyFile_.c_str(), 1);
}

DemoLaunchKey::~DemoLaunchKey() {
  unsetenv("KAVREL_LAUNCH_KEY_FILE");
  std::error_code ignored;
  // The error_code overload reports a failure instead of throwing, which a destructor must not do.
  std::filesystem::remove(keyFile_, ignored);
  EVP_PKEY_free(key_);
}

std::string DemoLaunchKey::ComponentHex(const char* param) const {
  BIGNUM* bn = nullptr;
  if (EVP_PKEY_get_bn_param(key_, param, &bn) != 1) return std::string();
  std::vector<unsigned char> bytes(kComponentDigits / 2);
  // Pads with zero bytes on the left, so a number of only 255 bytes still gives 512 digits, the
  // first two being "00".
  const int written = BN_bn2binpad(bn, bytes.data(), static_cast<int>(bytes.size()));
  // Wipes the number before freeing it, as it may be the private exponent.
  BN_clear_free(bn);
  if (written < 0) return std::string();
  return ToHex(bytes.data(), bytes.size());
}

// The padding needs at least 11 bytes of the 256-byte block, so `plain` may have up to 245 bytes;
// a longer one throws DemoFailure. The padding is random, so the same text gives a different block
// each time.
std::string DemoLaunchKey::Encrypt(const std::string& plain) const {
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key_, nullptr);
  std::vector<unsigned char> block(EVP_PKEY_get_size(key_));
  size_t length = block.size();
  const bool ok = ctx != nullptr && EVP_PKEY_encrypt_init(ctx) == 1 &&
                  EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) == 1 &&
                  EVP_PKEY_encrypt(ctx, block.data(), &length,
                                   reinterpret_cast<const unsigned char*>(plain.data()), plain.size()) == 1;
  // Freed before the check below, which may throw; a null context is accepted.
  EVP_PKEY_CTX_free(ctx);
  DemoExpect(ok, "the application secret could not be encrypted");
  return ToHex(block.data(), length);
}
