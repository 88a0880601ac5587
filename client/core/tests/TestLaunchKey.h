// A launch key pair made for a test: the private half goes into a key file
// that the client reads (KAVREL_LAUNCH_KEY_FILE), the public half encrypts
// as the web page does.
#pragma once

#include <openssl/types.h>

#include <filesystem>
#include <string>

namespace launchtest {

class TestLaunchKey {
 public:
  explicit TestLaunchKey(const std::filesystem::path& folder);
  ~TestLaunchKey();
  TestLaunchKey(const TestLaunchKey&) = delete;
  TestLaunchKey& operator=(const TestLaunchKey&) = delete;

  // 512 lower-case hex digits of the RSA block (PKCS#1 v1.5).
  std::string Encrypt(const std::string& plain) const;
  // A key component as 512 lower-case, zero-padded hex digits.
  std::string Hex(const char* param) const;
  const std::filesystem::path& KeyFile() const { return keyFile_; }

 private:
  EVP_PKEY* key_ = nullptr;
  std::filesystem::path keyFile_;
};

}  // namespace launchtest
