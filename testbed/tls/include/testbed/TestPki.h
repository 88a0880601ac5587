// A throw-away PKI for TLS tests, made with the openssl tool in a fresh
// temporary folder (removed with the object).
#pragma once

#include <string>

namespace testbed {

class TestPki {
 public:
  TestPki();  // throws std::runtime_error when openssl fails
  ~TestPki();
  TestPki(const TestPki&) = delete;
  TestPki& operator=(const TestPki&) = delete;

  const std::string& Folder() const { return dir_; }
  std::string CaFile() const { return dir_ + "/ca.pem"; }
  // Certificate and key for localhost and 127.0.0.1, signed by the CA.
  std::string ServerCert() const { return dir_ + "/server.pem"; }
  std::string ServerKey() const { return dir_ + "/server.key"; }
  // Signed by the CA, but for the host name "other.invalid" only.
  std::string WrongHostCert() const { return dir_ + "/wronghost.pem"; }
  std::string WrongHostKey() const { return dir_ + "/wronghost.key"; }
  // For localhost and 127.0.0.1, signed by a second CA.
  std::string OtherCaServerCert() const { return dir_ + "/otherca-server.pem"; }
  std::string OtherCaServerKey() const { return dir_ + "/otherca-server.key"; }

 private:
  std::string dir_;
};

}  // namespace testbed
