// The launch key of the demo, made at run time: its private half goes into
// a key file that the client reads (KAVREL_LAUNCH_KEY_FILE, 0600), its
// public half encrypts the application secret as the web page would.
#pragma once

#include <openssl/types.h>

#include <filesystem>
#include <string>

class DemoLaunchKey {
 public:
  explicit DemoLaunchKey(const std::filesystem::path& folder);  // throws DemoFailure
  ~DemoLaunchKey();
  DemoLaunchKey(const DemoLaunchKey&) = delete;
  DemoLaunchKey& operator=(const DemoLaunchKey&) = delete;

  // The RSA block (PKCS#1 v1.5) of `plain` in lower-case hex.
  std::string Encrypt(const std::string& plain) const;

 private:
  std::string ComponentHex(const char* param) const;

  EVP_PKEY* key_ = nullptr;
  std::filesystem::path keyFile_;
};
