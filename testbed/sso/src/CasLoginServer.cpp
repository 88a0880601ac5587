/*
 * Runs the login page on cpp-httplib, listening on a background thread. The handlers share the
 * page, the account, the counters and the last request with the test through mutex_. The page
 * request hands out the values in page_, and the login post is compared with the form that
 * ExpectedForm builds from those same values, so a client passes only if it read the page
 * properly. Start registers the routes before it listens; Stop, also called by the destructor,
 * ends the listening and joins the thread.
 */
#include "ssotestbed/CasLoginServer.h"

#include <httplib.h>
#include <openssl/evp.h>

#include <csignal>

#include "testbed/ListenInBackground.h"

namespace ssotestbed {

namespace {

// Computed here with OpenSSL directly, apart from the client's own layers.
std::string Hex(const char* algorithm, const std::string& input) {
  // Large enough for the longest digest OpenSSL has; length then says how many bytes were really
  // written.
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(input.data(), input.size(), digest, &length, EVP_get_digestbyname(algorithm), nullptr);
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 15];
  }
  return out;
}

// Escapes each byte that is not an ASCII letter or digit, with upper-case hex digits. Even a
// hyphen is escaped, so "LT-1024" becomes "LT%2D1024". The posted form is compared as text, so the
// client must escape in exactly this way.
std::string Encode(const std::string& value) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : value) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (keep) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// The value goes into the page unescaped, so it must not contain a double quote.
std::string Hidden(const char* name, const std::string& value) {
  return std::string("<input type=\"hidden\" name=\"") + name + "\" value=\"" + value + "\"/>\n";
}

}  // namespace

CasLoginServer::CasLoginServer() = default;

CasLoginServer::~CasLoginServer() { Stop(); }

void CasLoginServer::SetPage(const CasLoginPage& page) {
  std::lock_guard<std::mutex> lock(mutex_);
  page_ = page;
}

void CasLoginServer::SetAccount(const CasAccount& account) {
  std::lock_guard<std::mutex> lock(mutex_);
  account_ = account;
}

void CasLoginServer::SetTicket(const std::string& ticket) {
  std::lock_guard<std::mutex> lock(mutex_);
  ticket_ = ticket;
}

void CasLoginServer::RedirectNextPost(int status, const std::string& location) {
  std::lock_guard<std::mutex> lock(mutex_);
  redirectStatus_ = status;
  redirectLocation_ = location;
}

// Prefixes are tried in the order they were added and the first match wins, so a longer prefix
// must be added before a shorter one that covers it.
void CasLoginServer::PassOn(const std::string& pathPrefix, int port) {
  std::lock_guard<std::mutex> lock(mutex_);
  passOn_.emplace_back(pathPrefix, port);
}

void CasLoginServer::SetErrorText(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  errorText_ = text;
}

// Takes mutex_ itself, so it must not be called with the mutex held. The order of the fields
// matters as much as their values, since the post handler compares whole strings.
std::string CasLoginServer::ExpectedForm(bool newMode) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const CasAccount& a = account_;
  // The password is hashed twice: first alone, with SHA-256 for the newer page or MD5 for the
  // older, then as lower-case hex text joined with vcode, with SHA-256 in both cases.
  const std::string first = newMode ? Hex("sha256", a.password) : Hex("md5", a.password);
  std::string form = "username=" + Encode(a.user) + "&password=" + Hex("sha256", first + page_.vcode) +
                     "&codeId=" + Encode(page_.codeId) + "&lt=" + Encode(page_.lt) + "&execution=" +
                     Encode(page_.execution) + "&submit=%E7%99%BB%E5%BD%95&serviceIP=" + Encode(a.serviceIP) +
                     "&clientIP=" + Encode(a.clientIP) + "&clientMAC=" + Encode(a.clientMAC) +
                     "&imageCode=&imageCodeId=&loginType=3&_eventId=submit";
  if (newMode) {
    form += "&pwdStrength=" + a.grade + "&encryptType=sha256&pwdForceChange=1&pwdSalted=0&vcode=" + Encode(page_.vcode);
  }
  return form;
}

void CasLoginServer::Routes() {
  server_->Get("/cas/login", [this](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++pageRequests_;
    lastCookie_ = req.get_header_value("Cookie");
    res.set_header("Set-Cookie", page_.cookieName + "=" + page_.cookieValue + "; Path=/cas; HttpOnly");
    std::string html = "<html><body><form id=\"fm1\" method=\"post\">\n" + Hidden("lt", page_.lt) +
                       Hidden("execution", page_.execution) + Hidden("codeId", page_.codeId);
    // Leaving the field out changes only the page: ExpectedForm still uses vcode.
    if (page_.withVcode) html += Hidden("vcode", page_.vcode);
    res.set_content(html + "</form></body></html>", "text/html;charset=UTF-8");
  });
  server_->Post("/cas/login", [this](const httplib::Request& req, httplib::Response& res) {
    // Only the presence of the parameter counts, not its value.
    const bool newMode = req.has_param("original");
    // Must come before the lock below: ExpectedForm locks the same mutex, which is not recursive,
    // so the other order would deadlock.
    const std::string expected = ExpectedForm(newMode);
    std::lock_guard<std::mutex> lock(mutex_);
    ++posts_;
    lastForm_ = req.body;
    lastCookie_ = req.get_header_value("Cookie");
    // Used once: clearing the status sends the next post back to the form check. The redirected
    // post still counts in posts_ and is noted as not accepted, which keeps accepted_ in step with
    // the posts.
    if (redirectStatus_ != 0) {
      accepted_.push_back(false);
      res.set_redirect(redirectLocation_, redirectStatus_);
      redirectStatus_ = 0;
      return;
    }
    // The Cookie header must be exactly the session cookie from the page; a further cookie beside
    // it makes the login fail.
    if (req.body == expected && lastCookie_ == page_.cookieName + "=" + page_.cookieValue) {
      accepted_.push_back(true);
      res.set_header("Set-Cookie", "CASTGC=" + ticket_ + "; Path=/cas; HttpOnly");
      res.set_redirect("/cas/welcome");
      return;
    }
    accepted_.push_back(false);
    res.set_content("<html><body><div id=\"msg\" class=\"error\">" + errorText_ + "</div></body></html>",
                    "text/html;charset=UTF-8");
  });
  server_->Get("/cas/welcome", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("<html><body>welcome</body></html>", "text/html");
  });
  // Matches every POST path, so it has to be registered after the login route, as httplib takes
  // the first pattern that fits.
  server_->Post(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
    int port = 0;
    {
      // The lock covers only the search, so a slow server behind this one does not block the other
      // handlers or the test.
      std::lock_guard<std::mutex> lock(mutex_);
      for (const auto& [prefix, to] : passOn_) {
        if (req.path.rfind(prefix, 0) == 0) {
          port = to;
          break;
        }
      }
    }
    if (port == 0) {
      res.status = 404;
      return;
    }
    httplib::Client behind("127.0.0.1", port);
    httplib::Headers headers;
    // Besides the body, only this header and the content type are passed on.
    if (req.has_header("SOAPAction")) headers.emplace("SOAPAction", req.get_header_value("SOAPAction"));
    const auto answer = behind.Post(req.target, headers, req.body, req.get_header_value("Content-Type"));
    if (!answer) {
      // No answer at all from the server behind becomes 502; an error status from it is passed
      // back as it is.
      res.status = 502;
      return;
    }
    res.status = answer->status;
    res.set_content(answer->body, answer->get_header_value("Content-Type"));
  });
}

bool CasLoginServer::Start(const std::string& pemFile, int port) {
  // Applies to the whole process: without it, writing to a connection the client has closed could
  // end the test program.
  std::signal(SIGPIPE, SIG_IGN);
  if (pemFile.empty()) {
    server_ = std::make_unique<httplib::Server>();
  } else {
    server_ = std::make_unique<httplib::SSLServer>(pemFile.c_str(), pemFile.c_str());
  }
  // Catches a PEM file that could not be loaded, before any port is bound.
  if (!server_->is_valid()) return false;
  Routes();
  port_ = testbed::BindLoopback(*server_, port);
  if (port_ <= 0) return false;
  thread_ = testbed::ListenInBackground(*server_);
  return true;
}

void CasLoginServer::Stop() {
  if (server_) server_->stop();
  // The check lets Stop run again, or without a successful Start, as happens when the destructor
  // follows an explicit Stop.
  if (thread_.joinable()) thread_.join();
}

std::string CasLoginServer::Address() const { return "127.0.0.1:" + std::to_string(port_); }

size_t CasLoginServer::PageRequests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return pageRequests_;
}

size_t CasLoginServer::Posts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return posts_;
}

std::vector<bool> CasLoginServer::PostsAccepted() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return accepted_;
}

std::string CasLoginServer::LastForm() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lastForm_;
}

std::string CasLoginServer::LastCookie() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lastCookie_;
}

}  // namespace ssotestbed
