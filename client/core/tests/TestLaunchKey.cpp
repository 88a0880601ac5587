/*
 * Makes a fresh 2048-bit RSA key, writes its modulus and private exponent to a key file, and names
 * that file in the environment for the client. Texts encrypted with the public half can then be
 * decrypted by the client. The variable belongs to the whole process, so the object must exist
 * before the client looks for its key.
 */
#include "TestLaunchKey.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <vector>

#include "LaunchTestSupport.h"

namespace launchtest {

TestLaunchKey::TestLaunchKey(const std::filesystem::path& folder)
    : key_(EVP_RSA_gen(2048)), keyFile_(folder / "LaunchKey.xml") {
  WriteFile(keyFile_, "<LaunchKey><Modulus>" + Hex(OSSL_PKEY_PARAM_RSA_N) + "</Modulus><PrivateExponent>" +
                          Hex(OSSL_PKEY_PARAM_RSA_D) + "</PrivateExponent></LaunchKey>");
  chmod(keyFile_.c_str(), 0600);
  setenv("KAVREL_LAUNCH_KEY_FILE", keyFile_.c_str(), 1);
}

TestLaunchKey::~TestLaunchKey() {
  unsetenv("KAVREL_LAUNCH_KEY_FILE");
  EVP_PKEY_free(key_);
}

std::string TestLaunchKey::Hex(const char* param) const {
  BIGNUM* bn = nullptr;
  EVP_PKEY_get_bn_param(key_, param, &bn);
  char* upper = BN_bn2hex(bn);
  std::string hex(upper);
  OPENSSL_free(upper);
  BN_clear_free(bn);
  for (char& c : hex) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // BN_bn2hex drops leading zero bytes, while 2048 bits always need 512 digits. A 510-digit number
  // gets two zeros in front.
  return std::string(512 - hex.size(), '0') + hex;
}

std::string TestLaunchKey::Encrypt(const std::string& plain) const {
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key_, nullptr);
  EVP_PKEY_encrypt_init(ctx);
  // This padding takes at least 11 of the 256 bytes, so the plain text can be at most 245 bytes
  // long.
  EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING);
  std::vector<unsigned char> block(256);
  size_t length = block.size();
  EVP_PKEY_encrypt(ctx, block.data(), &length, reinterpret_cast<const unsigned char*>(plain.data()), plain.size());
  EVP_PKEY_CTX_free(ctx);
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (size_t i = 0; i < length; ++i) {
    hex.push_back(digits[block[i] >> 4]);
    hex.push_back(digits[block[i] & 15]);
  }
  return hex;
}

}  // namespace launchtest
