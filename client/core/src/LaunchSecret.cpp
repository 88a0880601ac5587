/*
 * Decrypts a hexadecimal launch secret with an RSA private key kept in an XML file.
 * DecryptLaunchSecret loads the key anew for each call, turns the text into one key-sized block,
 * decrypts that and frees the key. A failure on the way is logged and gives an empty string.
 */
#include "core/LaunchSecret.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "LaunchLog.h"
#include "core/SystemHelpers.h"
#include "markup/Markup.h"

namespace {

const char kKeyFileName[] = "LaunchKey.xml";
const char kKeyFileVariable[] = "KAVREL_LAUNCH_KEY_FILE";
const unsigned long kPublicExponent = 65537;

// The environment variable wins when it is set and not empty. Otherwise the file name is appended
// directly to the program folder, which must therefore end in a separator.
std::string KeyFilePath() {
  const char* path = std::getenv(kKeyFileVariable);
  if (path != nullptr && *path != '\0') return path;
  return GetProgramFolder() + kKeyFileName;
}

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Forgets a key text once it has been turned into a number.
void Wipe(std::string& text) {
  if (!text.empty()) OPENSSL_cleanse(text.data(), text.size());
  text.clear();
}

// BN_hex2bn returns how many characters it read, so a count below the text's length means it
// stopped at something that is no hex digit. The caller owns the number returned.
BIGNUM* HexToBignum(const std::string& hex) {
  BIGNUM* bn = nullptr;
  if (hex.empty() || BN_hex2bn(&bn, hex.c_str()) != static_cast<int>(hex.size())) {
    BN_free(bn);
    return nullptr;
  }
  return bn;
}

// Makes a key pair from the modulus, the private exponent and the fixed public exponent. The &&
// chain stops at the first failing step, and the frees below accept null, so one clean-up serves
// success and failure. The caller owns the key and keeps n and d.
EVP_PKEY* BuildKey(const BIGNUM* n, const BIGNUM* d) {
  EVP_PKEY* key = nullptr;
  BIGNUM* e = BN_new();
  OSSL_PARAM_BLD* bld = OSSL_PARAM_BLD_new();
  OSSL_PARAM* params = nullptr;
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
  if (e != nullptr && bld != nullptr && ctx != nullptr && BN_set_word(e, kPublicExponent) == 1 &&
      OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_N, n) == 1 &&
      OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_E, e) == 1 &&
      OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_D, d) == 1 &&
      (params = OSSL_PARAM_BLD_to_param(bld)) != nullptr && EVP_PKEY_fromdata_init(ctx) == 1) {
    if (EVP_PKEY_fromdata(ctx, &key, EVP_PKEY_KEYPAIR, params) != 1) key = nullptr;
  }
  EVP_PKEY_CTX_free(ctx);
  OSSL_PARAM_free(params);
  OSSL_PARAM_BLD_free(bld);
  BN_free(e);
  return key;
}

// Decrypts one block with the key; false when the padding does not check.
bool DecryptBlock(EVP_PKEY* key, const std::vector<unsigned char>& block, std::string& plain) {
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key, nullptr);
  // Decrypted text is never longer than its block, so a buffer of the block's size is enough.
  std::vector<unsigned char> buffer(block.size(), 0);
  size_t length = buffer.size();
  bool ok = ctx != nullptr && EVP_PKEY_decrypt_init(ctx) == 1 &&
            EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) == 1;
  if (ok) {
    // Newer libraries hand back random bytes for a bad block unless told
    // not to; older ones do not know the switch and fail anyway.
    EVP_PKEY_CTX_ctrl_str(ctx, "rsa_pkcs1_implicit_rejection", "0");
    ok = EVP_PKEY_decrypt(ctx, buffer.data(), &length, block.data(), block.size()) == 1;
  }
  EVP_PKEY_CTX_free(ctx);
  if (ok) {
    const char* text = reinterpret_cast<const char*>(buffer.data());
    // The text ends at the first zero byte, or at the decrypted length when there is none.
    plain.assign(text, strnlen(text, length));
  }
  OPENSSL_cleanse(buffer.data(), buffer.size());
  return ok;
}

}  // namespace

// Any other character gives 0, the same as '0', so a caller that must tell them apart checks
// IsHexDigit as well.
int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

// Returns a key the caller must release with FreeLaunchKey, or null once the reason is logged.
EVP_PKEY* LoadLaunchKey() {
  const std::string path = KeyFilePath();
  CMarkup xml;
  if (!xml.Load(path) || !xml.FindElem("LaunchKey")) {
    LAUNCH_LOG(MIRREL_ERROR, "LoadLaunchKey", "launch key file not readable[%s]", path.c_str());
    return nullptr;
  }
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    LAUNCH_LOG(MIRREL_WARN, "LoadLaunchKey", "launch key file is open to other users[%s]", path.c_str());
  }
  xml.IntoElem();
  // An absent element becomes an empty text, which HexToBignum refuses, so a missing number and a
  // malformed one end in the same error.
  std::string modulus = xml.FindElem("Modulus") ? xml.GetData() : std::string();
  std::string exponent = xml.FindElem("PrivateExponent") ? xml.GetData() : std::string();
  BIGNUM* n = HexToBignum(modulus);
  BIGNUM* d = HexToBignum(exponent);
  Wipe(modulus);
  Wipe(exponent);
  EVP_PKEY* key = (n != nullptr && d != nullptr) ? BuildKey(n, d) : nullptr;
  BN_free(n);
  // The private exponent is zeroed before its memory is released; the modulus is public and is
  // just freed.
  BN_clear_free(d);
  if (key == nullptr) LAUNCH_LOG(MIRREL_ERROR, "LoadLaunchKey", "launch key file holds no valid key[%s]", path.c_str());
  return key;
}

void FreeLaunchKey(EVP_PKEY* key) { EVP_PKEY_free(key); }

std::string DecryptLaunchSecret(const std::string& hexText) {
  EVP_PKEY* key = LoadLaunchKey();
  if (key == nullptr) return std::string();
  const size_t k = static_cast<size_t>(EVP_PKEY_get_size(key));
  std::string plain;
  // Each byte takes two digits: a 2048-bit key has k = 256 and needs 512. Digits beyond 2 * k are
  // ignored.
  if (hexText.size() < 2 * k) {
    LAUNCH_LOG(MIRREL_ERROR, "DecryptLaunchSecret", "secret too short[%zu], %zu hex digits expected", hexText.size(), 2 * k);
  } else {
    std::vector<unsigned char> block(k);
    bool hex = true;
    for (size_t i = 0; i < k && hex; ++i) {
      const char high = hexText[2 * i];
      const char low = hexText[2 * i + 1];
      hex = IsHexDigit(high) && IsHexDigit(low);
      // "4F" gives 4 * 16 + 15 = 79. After a bad digit the loop ends and the block is never
      // decrypted.
      block[i] = static_cast<unsigned char>(HexDigitValue(high) * 16 + HexDigitValue(low));
    }
    if (!hex) {
      LAUNCH_LOG(MIRREL_ERROR, "DecryptLaunchSecret", "secret is not hexadecimal text");
    } else if (!DecryptBlock(key, block, plain)) {
      LAUNCH_LOG(MIRREL_ERROR, "DecryptLaunchSecret", "secret does not decrypt with the launch key");
    }
  }
  FreeLaunchKey(key);
  return plain;
}
