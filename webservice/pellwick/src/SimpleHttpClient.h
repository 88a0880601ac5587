// One HTTP(S) request of the web-form login over libcurl's easy interface.
//
// Redirects are followed (http and https only, at most 10): 301, 302 and 303
// as a GET, 307 and 308 with the request repeated only on the same origin;
// the cookie and added headers never go to another origin. The response
// text collects everything received, at most 1 MiB: the status lines and
// headers too when asked, then the bodies. HTTPS peers are verified (chain
// and host name) against the trust-store settings of the SOAP clients.
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <string>

namespace pellwick {

class SimpleHttpClient {
 public:
  // `method` is "GET" or "POST"; the time-out covers the whole transfer,
  // every redirect it follows included.
  // Throws std::runtime_error("initial http client error.") when the handle
  // or one of its options cannot be set up.
  SimpleHttpClient(const char* method, const std::string& url, long timeoutSeconds);
  ~SimpleHttpClient();
  SimpleHttpClient(const SimpleHttpClient&) = delete;
  SimpleHttpClient& operator=(const SimpleHttpClient&) = delete;

  // Throw as the constructor does when the option cannot be set.
  void setCookie(const std::string& cookie);
  void setBody(const std::string& body);
  void addHeader(const std::string& name, const std::string& value);
  // Runs the transfer: true when libcurl succeeded, the response fits and
  // the final HTTP code is below 301. Throws as the constructor does when an
  // option cannot be set.
  bool perform(bool headerInBody);
  const std::string& response() const { return response_; }
  long httpCode() const { return httpCode_; }

 private:
  static size_t Append(char* data, size_t size, size_t count, void* self);
  void Check(CURLcode rc);
  void SetUp(bool headerInBody);
  // Points the handle at the location of the answer just received; false
  // when the request may not follow it there.
  bool Redirect(const char* location);

  CURL* curl_ = nullptr;
  curl_slist* headers_ = nullptr;
  std::string origin_;  // scheme://host:port the request goes to now
  std::string cookie_;
  std::string body_;
  std::string response_;
  std::chrono::steady_clock::duration timeout_;
  bool tooLong_ = false;
  long httpCode_ = 0;
};

}  // namespace pellwick
