/*
 * Serves canned JSON under /pelmora/ and a few plain redirect and error pages for client tests. A
 * /pelmora/ request is copied into a GatewayRequest, its signature is recomputed and compared, and
 * the request is recorded before the answer or a 401 goes out. Handlers run on the server's
 * threads while the test calls the setters and Requests(), so lock_ guards the settings and the
 * record. It is not recursive, so each helper takes it for itself and no handler holds it while
 * calling one.
 */
#include "testbed/GatewayServer.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <sstream>

#include "testbed/ListenInBackground.h"

namespace testbed {
namespace {

// The copied headers sit in a plain multimap, so the name must match in case too. A missing header
// reads as an empty text.
std::string Header(const GatewayRequest& r, const std::string& name) {
  auto it = r.headers.find(name);
  return it == r.headers.end() ? std::string() : it->second;
}

// An empty text gives no pieces and a trailing separator adds none, but an empty piece in the
// middle is kept: "a,,b" gives three.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string piece;
  std::istringstream in(s);
  while (std::getline(in, piece, sep)) out.push_back(piece);
  return out;
}

// A query value as the gateway reads it: %XX is the byte, "+" a blank.
std::string Decoded(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      // A "%" without two hex digits after it is kept as it stands.
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
               std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

GatewayRequest FromHttp(const httplib::Request& req) {
  GatewayRequest r;
  r.method = req.method;
  r.target = req.target;
  r.body = req.body;
  for (const auto& [k, v] : req.headers) r.headers.emplace(k, v);
  r.host = Header(r, "Host");
  return r;
}

}  // namespace

// Builds the text in a fixed order: method, standard headers, the headers the client listed, then
// path and sorted query. The client must build the same bytes, or the signatures differ.
std::string GatewayServer::StringToSign(const GatewayRequest& r) {
  std::string text = r.method + "\n";
  for (const char* name : {"Accept", "Content-MD5", "Content-Type", "Date"}) {
    // An absent standard header adds no line at all, while an absent header from the client's list
    // below still adds "name:" with an empty value.
    if (r.headers.count(name) != 0) text += Header(r, name) + "\n";
  }
  for (const auto& name : Split(Header(r, "x-ca-signature-headers"), ',')) {
    text += name + ":" + Header(r, name) + "\n";
  }
  std::string path = r.target, query;
  if (auto q = path.find('?'); q != std::string::npos) {
    query = path.substr(q + 1);
    path = path.substr(0, q);
  }
  // The map sorts the parameters by name, and emplace keeps the first of a repeated name.
  // "/p?b=2&a=1&b=3&c=" becomes "/p?a=1&b=2&c": an empty value loses its "=", and a piece without
  // "=" is dropped.
  std::map<std::string, std::string> sorted;
  for (const auto& piece : Split(query, '&')) {
    auto eq = piece.find('=');
    if (eq == std::string::npos) continue;
    // A value that holds a further raw "=" is signed as empty, so only its name appears in the
    // text.
    sorted.emplace(Decoded(piece.substr(0, eq)),
                   piece.find('=', eq + 1) == std::string::npos ? Decoded(piece.substr(eq + 1)) : std::string());
  }
  text += path;
  std::string sep = "?";
  for (const auto& [k, v] : sorted) {
    text += sep + k + (v.empty() ? "" : "=" + v);
    sep = "&";
  }
  return text;
}

std::string GatewayServer::Sign(const std::string& secret, const std::string& text) {
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned len = 0;
  HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
       reinterpret_cast<const unsigned char*>(text.data()), text.size(), mac, &len);
  unsigned char b64[128];
  // SHA-256 gives 32 bytes, which become 44 base64 characters; with the closing zero that
  // EVP_EncodeBlock writes they fit into b64.
  int n = EVP_EncodeBlock(b64, mac, static_cast<int>(len));
  return std::string(reinterpret_cast<char*>(b64), static_cast<size_t>(n));
}

bool GatewayServer::Check(GatewayRequest& r) const {
  std::lock_guard<std::mutex> guard(lock_);
  // A missing signature fails before anything is computed. The result is stored in the request
  // too, so the test finds it in Requests().
  r.signatureOk = Header(r, "x-ca-key") == appKey_ && !Header(r, "x-ca-signature").empty() &&
                  Sign(appSecret_, StringToSign(r)) == Header(r, "x-ca-signature");
  return r.signatureOk;
}

void GatewayServer::Record(GatewayRequest r) {
  std::lock_guard<std::mutex> guard(lock_);
  requests_.push_back(std::move(r));
}

GatewayServer::GatewayServer(const std::string& certFile, const std::string& keyFile, int port) {
  if (certFile.empty()) {
    server_ = std::make_unique<httplib::Server>();
  } else {
    server_ = std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str());
  }
  // Makes a handler for one answer. It keeps a pointer to the member and not a copy of the text,
  // so a body set later applies to the next request; null selects the fixed success answer.
  auto answer = [this](const std::string* body) {
    return [this, body](const httplib::Request& req, httplib::Response& res) {
      GatewayRequest r = FromHttp(req);
      bool ok = Check(r);
      std::string text;
      {
        std::lock_guard<std::mutex> guard(lock_);
        text = body != nullptr ? *body : std::string(R"({"code":"0","msg":"success","data":null})");
      }
      // Recorded before the delay, so a test can see a request whose answer is still waiting. The
      // move empties r, which is why `ok` was taken earlier.
      Record(std::move(r));
      SleepDelay();
      if (!ok) {
        res.status = 401;
        res.set_content(R"({"code":"0x02401003","msg":"signature mismatch"})", "application/json");
        return;
      }
      res.set_content(text, "application/json");
    };
  };
  server_->Get("/pelmora/validation/kavrel/agreement", answer(&agreement_));
  server_->Get("/pelmora/api/common/v1/userAuthRestService/findUserAndAppByUserName", answer(&userAndApp_));
  server_->Post(R"(/pelmora/.*)", answer(nullptr));
  // Redirects for the client's redirect rules: /hop/<n> goes on to
  // /hop/<n-1> on the same server, /hop/0 answers; /away/<host:port> sends
  // the client to another server, /downgrade to plain http.
  server_->Get(R"(/hop/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
    Record(FromHttp(req));
    SleepDelay();
    int n = std::stoi(req.matches[1]);
    if (n == 0) {
      res.set_content("arrived", "text/plain");
    } else {
      res.set_redirect("/hop/" + std::to_string(n - 1));
    }
  });
  server_->Get(R"(/away/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
    Record(FromHttp(req));
    res.set_redirect("https://" + std::string(req.matches[1]) + "/hop/0");
  });
  server_->Get("/downgrade", [this](const httplib::Request& req, httplib::Response& res) {
    Record(FromHttp(req));
    // port_ is read when the request arrives, by which time the constructor has set it.
    res.set_redirect("http://127.0.0.1:" + std::to_string(port_) + "/hop/0");
  });
  server_->Get("/missing", [this](const httplib::Request& req, httplib::Response& res) {
    Record(FromHttp(req));
    res.status = 404;
    res.set_content("<html><body>not here</body></html>", "text/html");
  });
  // Binding comes after the routes and before the thread starts, so port_ is known and the
  // handlers are in place when the first request comes in.
  port_ = testbed::BindLoopback(*server_, port);
  thread_ = testbed::ListenInBackground(*server_);
}

GatewayServer::~GatewayServer() {
  // stop() ends the listening loop so that join can return. The join must come before the members
  // go, since the handlers use them.
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

void GatewayServer::SetApp(const std::string& appKey, const std::string& appSecret) {
  std::lock_guard<std::mutex> guard(lock_);
  appKey_ = appKey;
  appSecret_ = appSecret;
}

void GatewayServer::SetAgreementAnswer(const std::string& body) {
  std::lock_guard<std::mutex> guard(lock_);
  agreement_ = body;
}

void GatewayServer::SetUserAndAppAnswer(const std::string& body) {
  std::lock_guard<std::mutex> guard(lock_);
  userAndApp_ = body;
}

void GatewayServer::SetDelay(int seconds) { SetDelayMs(seconds * 1000); }

void GatewayServer::SetDelayMs(int milliseconds) {
  std::lock_guard<std::mutex> guard(lock_);
  delay_ = milliseconds;
}

void GatewayServer::SleepDelay() const {
  // The delay is copied out so that the sleep runs without the lock; otherwise one waiting answer
  // would hold up the setters and the other requests.
  int delay;
  {
    std::lock_guard<std::mutex> guard(lock_);
    delay = delay_;
  }
  if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
}

std::vector<GatewayRequest> GatewayServer::Requests() const {
  std::lock_guard<std::mutex> guard(lock_);
  // Returns a copy, so the caller can read it while new requests are being recorded.
  return requests_;
}

}  // namespace testbed
