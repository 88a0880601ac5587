// One HTTP or HTTPS request over libcurl's easy interface; the answer body
// is collected as text.
//
// HTTPS peers are verified (chain and host name) against the CA file set
// with SetCaFile, or the system's trust store when none is set. Redirects
// are followed only to the same scheme, host and port, at most
// kMaxRedirects times, so headers given to this request never reach
// another server. The time limit covers the whole request, redirects
// included.
#pragma once

#include <string>

typedef void CURL;
struct curl_slist;

class SimpleHttpClient {
 public:
  static constexpr int kMaxRedirects = 5;

  // Throws std::runtime_error("initial http client error.") when an option
  // cannot be set; a handle that cannot be created makes every later call fail.
  SimpleHttpClient(const char* method, const char* url, int timeoutSeconds);
  virtual ~SimpleHttpClient();
  SimpleHttpClient(const SimpleHttpClient&) = delete;
  SimpleHttpClient& operator=(const SimpleHttpClient&) = delete;

  void Release();
  bool AddHeader(const std::string& name, const std::string& value);
  // The body is copied: it need not outlive Perform.
  bool SetBody(const std::string& body);
  // True only when the request completed with HTTP status 200. Whatever
  // arrived (an error page too) stays in the answer text.
  bool Perform(bool includeHeaders);
  std::string GetResponse() const;

  // Process-wide: the CA file HTTPS peers are checked against ("" = the
  // system's store). Starts from the environment variable KAVREL_CA_FILE.
  static void SetCaFile(const std::string& path);
  static std::string GetCaFile();

 private:
  bool RunOnce(const std::string& url, bool includeHeaders, long timeoutMs, long& status, std::string& redirect);

  std::string response_;
  CURL* curl_;
  curl_slist* headers_;
  std::string url_;
  int timeoutSeconds_;
};

// libcurl write callback: appends size * count bytes to the text.
size_t WriteToString(void* data, size_t size, size_t count, std::string* text);
// libcurl's global set-up, done once; the constructor calls it.
bool HttpGlobalInit();
