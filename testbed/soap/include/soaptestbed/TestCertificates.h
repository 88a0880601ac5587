// Certificates made with openssl for one test run, in a fresh temporary
// folder (removed again by the destructor): a test CA, a server certificate
// from it for 127.0.0.1 and localhost, one from it for another host name,
// and a server certificate from a second, untrusted CA. Server PEM files
// hold certificate and key together.
#pragma once

#include <string>

namespace soaptestbed {

class TestCertificates {
 public:
  TestCertificates();
  ~TestCertificates();
  TestCertificates(const TestCertificates&) = delete;
  TestCertificates& operator=(const TestCertificates&) = delete;

  bool ok() const { return ok_; }
  std::string CaFile() const { return dir_ + "/ca.pem"; }
  std::string ServerPem() const { return dir_ + "/server.pem"; }
  std::string WrongHostPem() const { return dir_ + "/wronghost.pem"; }
  std::string OtherCaServerPem() const { return dir_ + "/otherca.pem"; }

 private:
  bool Make();
  std::string dir_;
  bool ok_ = false;
};

}  // namespace soaptestbed
