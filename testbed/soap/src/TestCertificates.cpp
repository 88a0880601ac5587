/*
 * Makes short-lived TLS certificates for tests by running the openssl command in a new temporary
 * directory, which the destructor removes. Two authorities are made first, then three server
 * certificates: a matching one, one for another host name, and one signed by the second authority.
 */
#include "soaptestbed/TestCertificates.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace soaptestbed {

namespace {

bool Run(const std::string& dir, const std::string& command) {
  // The output is thrown away, so the exit status is all that tells of a failure.
  const std::string line = "cd '" + dir + "' && (" + command + ") >/dev/null 2>&1";
  return std::system(line.c_str()) == 0;
}

// Elliptic-curve keys: quick to make, and every TLS stack here takes them.
const char* kKey = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";

bool MakeCa(const std::string& dir, const std::string& name) {
  return Run(dir, std::string("openssl req -x509 ") + kKey + " -keyout " + name + ".key -out " + name +
                      ".pem -days 2 -subj /CN=" + name + " -addext basicConstraints=critical,CA:TRUE");
}

bool MakeLeaf(const std::string& dir, const std::string& ca, const std::string& name, const std::string& san) {
  return Run(dir, std::string("openssl req -x509 ") + kKey + " -CA " + ca + ".pem -CAkey " + ca +
                      ".key -keyout " + name + ".key -out " + name + ".crt -days 2 -subj /CN=" + name +
                      " -addext subjectAltName=" + san + " -addext basicConstraints=CA:FALSE") &&
         Run(dir, "cat " + name + ".crt " + name + ".key > " + name + ".pem");
}

}  // namespace

TestCertificates::TestCertificates() {
  char pattern[] = "/tmp/kavrel-certs-XXXXXX";
  // Without a directory, dir_ stays empty, and the destructor then removes nothing.
  if (mkdtemp(pattern) == nullptr) return;
  dir_ = pattern;
  ok_ = Make();
}

TestCertificates::~TestCertificates() {
  std::error_code ec;
  if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
}

bool TestCertificates::Make() {
  // The order matters: each leaf is signed with authority files made before it, and the first
  // failure skips the rest.
  return MakeCa(dir_, "ca") && MakeCa(dir_, "otherca-root") &&
         MakeLeaf(dir_, "ca", "server", "IP:127.0.0.1,DNS:localhost") &&
         MakeLeaf(dir_, "ca", "wronghost", "DNS:other.example") &&
         MakeLeaf(dir_, "otherca-root", "otherca", "IP:127.0.0.1,DNS:localhost");
}

}  // namespace soaptestbed
