// One HTTP(S) request of the web-form login over libcurl's easy interface.
//
// Redirects are followed (http and https only); the response text collects
// everything received: the status lines and headers too when asked, then
// the bodies. HTTPS peers are verified (chain and host name) against the
// trust-store settings of the SOAP clients.
#pragma once

#include <curl/curl.h>

#include <string>

namespace pellwick {

class SimpleHttpClient {
 public:
  // `method` is "GET" or "POST"; the time-out covers the whole transfer.
  // Throws std::runtime_error("initial http client error.") when the handle
  // or one of its options cannot be set up.
  SimpleHttpClient(const char* method, const std::string& url, long timeoutSeconds);
  ~SimpleHttpClient();
  SimpleHttpClient(const SimpleHttpClient&) = delete;
  SimpleHttpClient& operator=(const SimpleHttpClient&) = delete;

  void setCookie(const std::string& cookie);
  void setBody(const std::string& body);
  void addHeader(const std::string& name, const std::string& value);
  // Runs the transfer: true when libcurl succeeded and the final HTTP code
  // is below 301.
  bool perform(bool headerInBody);
  const std::string& response() const { return response_; }
  long httpCode() const { return httpCode_; }

 private:
  static size_t Append(char* data, size_t size, size_t count, void* self);
  void Check(CURLcode rc);

  CURL* curl_ = nullptr;
  curl_slist* headers_ = nullptr;
  std::string body_;
  std::string response_;
  long httpCode_ = 0;
};

}  // namespace pellwick
