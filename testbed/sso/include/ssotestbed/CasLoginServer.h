// A single-sign-on login page on 127.0.0.1 (HTTP or HTTPS) for the web-form
// login: serves "/cas/login" (and "/cas/login?original=true") with a
// session cookie and the hidden form fields, checks a posted form byte for
// byte against the form it computes itself from the account it was given,
// and answers with the "CASTGC" cookie and a redirect, or with an error
// page. Other POSTs can be passed on to a server behind it (the
// single-sign-on service that shares the login page's address).
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace ssotestbed {

struct CasLoginPage {
  std::string cookieName = "JSESSIONID";  // or "ZUZARADORERE"
  std::string cookieValue = "9F2C1A77E0";
  std::string lt = "LT-1024-abcXYZ";
  std::string execution = "e1s1";
  std::string codeId = "code-5f3e";
  std::string vcode = "v0c1d2";
  bool withVcode = true;
};

// What the server expects of a login.
struct CasAccount {
  std::string user;      // UTF-8
  std::string password;  // clear text
  std::string clientIP;
  std::string clientMAC;
  std::string serviceIP;
  std::string grade;     // pwdStrength of the newer page
};

class CasLoginServer {
 public:
  CasLoginServer();
  ~CasLoginServer();
  CasLoginServer(const CasLoginServer&) = delete;
  CasLoginServer& operator=(const CasLoginServer&) = delete;

  void SetPage(const CasLoginPage& page);
  void SetAccount(const CasAccount& account);
  void SetTicket(const std::string& ticket);
  // The text of the error page's message (UTF-8).
  void SetErrorText(const std::string& text);
  // Answers the next POST with this redirect status and location in place
  // of looking at the form.
  void RedirectNextPost(int status, const std::string& location);
  // Before Start: POSTs whose path starts with `pathPrefix` go on to
  // 127.0.0.1:port and its answer comes back.
  void PassOn(const std::string& pathPrefix, int port);

  // Serves https with this PEM file (certificate and key) when given.
  bool Start(const std::string& pemFile = std::string(), int port = 0);
  void Stop();
  // "127.0.0.1:<port>"
  std::string Address() const;

  size_t PageRequests() const;
  size_t Posts() const;
  // For each post in order: whether it was answered with the granting ticket.
  std::vector<bool> PostsAccepted() const;
  std::string LastForm() const;
  // The Cookie header of the last request of either kind.
  std::string LastCookie() const;
  // The form the server expects for the newer or the older page.
  std::string ExpectedForm(bool newMode) const;

 private:
  void Routes();

  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  CasLoginPage page_;
  CasAccount account_;
  std::string ticket_ = "TGT-1-kavrel-test-ticket";
  std::string errorText_ = "\xE7\x94\xA8\xE6\x88\xB7\xE5\x90\x8D\xE6\x88\x96\xE5\xAF\x86\xE7\xA0\x81\xE9\x94\x99\xE8\xAF\xAF";
  int redirectStatus_ = 0;
  std::string redirectLocation_;
  size_t pageRequests_ = 0;
  size_t posts_ = 0;
  std::vector<bool> accepted_;
  std::vector<std::pair<std::string, int>> passOn_;
  std::string lastForm_;
  std::string lastCookie_;
};

}  // namespace ssotestbed
