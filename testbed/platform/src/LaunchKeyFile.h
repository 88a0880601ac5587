// The local platform's launch key, made at each start: the private half in
// a key file the client is pointed at (KAVREL_LAUNCH_KEY_FILE, readable by
// its owner only), the public half encrypting the secrets the launch links
// carry, as a platform's page does.
#pragma once

#include <openssl/types.h>

#include <cstddef>
#include <string>

namespace testbed {

// Bytes as lower-case hex, two digits each.
std::string LowerHex(const unsigned char* data, size_t length);

class LaunchKeyFile {
 public:
  LaunchKeyFile() = default;
  ~LaunchKeyFile();
  LaunchKeyFile(const LaunchKeyFile&) = delete;
  LaunchKeyFile& operator=(const LaunchKeyFile&) = delete;

  // Makes the key and writes its file at `path`; false when either fails.
  bool Make(const std::string& path);
  // The RSA block (PKCS#1 v1.5) of `plain` as lower-case hex; empty on failure.
  std::string Encrypt(const std::string& plain) const;

 private:
  EVP_PKEY* key_ = nullptr;
};

}  // namespace testbed
