/*
 * Builds two certificate authorities and three server certificates by running the openssl command
 * once or twice for each. The constructor makes a fresh folder, then the CAs, then the leaves,
 * because signing a leaf reads its CA's key and certificate from that folder. Files are tied
 * together by base name, so the names given here must match the paths the header returns. A
 * failing step throws.
 */
#include "testbed/TestPki.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace testbed {
namespace {

// Runs a command found through PATH and waits for it. `args` needs at least two entries, since the
// error text quotes the second, as in "openssl failed: req".
void Run(const std::vector<std::string>& args) {
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    freopen("/dev/null", "w", stdout);
    freopen("/dev/null", "w", stderr);
    execvp(argv[0], argv.data());
    // Reached only when execvp fails. _exit skips the exit handlers and stdio buffers copied from
    // the parent, and 127 makes the parent throw.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("openssl failed: " + args[1]);
}

// `name` becomes both the subject and the file names; -nodes leaves the key unencrypted, so no
// pass phrase is asked for.
void MakeCa(const std::string& dir, const std::string& name) {
  // Elliptic-curve keys: made in milliseconds, where RSA keys take seconds.
  Run({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2",
       "-subj", "/CN=" + name,
       "-keyout", dir + "/" + name + ".key", "-out", dir + "/" + name + ".pem"});
}

void MakeLeaf(const std::string& dir, const std::string& ca, const std::string& leaf, const std::string& san) {
  const std::string ext = dir + "/" + leaf + ".ext";
  // The temporary stream closes at the end of this statement, so the file is whole before openssl
  // reads it.
  std::ofstream(ext) << "subjectAltName=" << san << "\n";
  Run({"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-subj", "/CN=" + leaf,
       "-keyout",
       dir + "/" + leaf + ".key", "-out", dir + "/" + leaf + ".csr"});
  // The host names are added at signing, from the extension file; the request carries only the
  // subject.
  Run({"openssl", "x509", "-req", "-in", dir + "/" + leaf + ".csr", "-CA", dir + "/" + ca + ".pem", "-CAkey",
       dir + "/" + ca + ".key", "-CAcreateserial", "-days", "2", "-extfile", ext, "-out",
       dir + "/" + leaf + ".pem"});
}

}  // namespace

TestPki::TestPki() {
  // A writable array, because mkdtemp puts the chosen name in place of the X's.
  char tmpl[] = "/tmp/testpki-XXXXXX";
  if (mkdtemp(tmpl) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = tmpl;
  MakeCa(dir_, "ca");
  MakeCa(dir_, "otherca");
  MakeLeaf(dir_, "ca", "server", "DNS:localhost,IP:127.0.0.1");
  MakeLeaf(dir_, "ca", "wronghost", "DNS:other.invalid");
  MakeLeaf(dir_, "otherca", "otherca-server", "DNS:localhost,IP:127.0.0.1");
}

TestPki::~TestPki() {
  // With an error code remove_all reports failure instead of throwing out of a destructor.
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

}  // namespace testbed
