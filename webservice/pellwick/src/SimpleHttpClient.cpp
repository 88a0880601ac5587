#include "SimpleHttpClient.h"

#include <soapframe/SoapSettings.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace pellwick {

namespace {

constexpr const char* kInitError = "initial http client error.";
// A login page and its answers are a few kilobytes.
constexpr size_t kMaxResponseBytes = 1024 * 1024;
constexpr int kMaxRedirects = 10;

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Scheme, host and port of a URL (the port filled in from the scheme), or
// nothing when it is not an http or https URL.
std::string OriginOf(const char* url) {
  CURLU* parsed = curl_url();
  if (parsed == nullptr) return std::string();
  std::string origin;
  char* scheme = nullptr;
  char* host = nullptr;
  char* port = nullptr;
  if (curl_url_set(parsed, CURLUPART_URL, url, 0) == CURLUE_OK &&
      curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
      curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
      curl_url_get(parsed, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK &&
      (std::strcmp(scheme, "http") == 0 || std::strcmp(scheme, "https") == 0)) {
    origin = std::string(scheme) + "://" + host + ":" + port;
  }
  curl_free(scheme);
  curl_free(host);
  curl_free(port);
  curl_url_cleanup(parsed);
  return origin;
}

}  // namespace

SimpleHttpClient::SimpleHttpClient(const char* method, const std::string& url, long timeoutSeconds)
    : origin_(OriginOf(url.c_str())), timeout_(std::chrono::seconds(timeoutSeconds)) {
  GlobalInit();
  curl_ = curl_easy_init();
  if (curl_ == nullptr) throw std::runtime_error(kInitError);
  // The standard method options, so that a redirect after a POST turns
  // into a GET as a browser does.
  if (std::strcmp(method, "POST") == 0) {
    Check(curl_easy_setopt(curl_, CURLOPT_POST, 1L));
  } else if (std::strcmp(method, "GET") == 0) {
    Check(curl_easy_setopt(curl_, CURLOPT_HTTPGET, 1L));
  } else {
    Check(CURLE_BAD_FUNCTION_ARGUMENT);
  }
  Check(curl_easy_setopt(curl_, CURLOPT_URL, url.c_str()));
  Check(curl_easy_setopt(curl_, CURLOPT_ACCEPT_ENCODING, "gzip"));
}

SimpleHttpClient::~SimpleHttpClient() {
  curl_slist_free_all(headers_);
  if (curl_ != nullptr) curl_easy_cleanup(curl_);
}

void SimpleHttpClient::Check(CURLcode rc) {
  if (rc == CURLE_OK) return;
  curl_slist_free_all(headers_);
  headers_ = nullptr;
  curl_easy_cleanup(curl_);
  curl_ = nullptr;
  throw std::runtime_error(kInitError);
}

void SimpleHttpClient::setCookie(const std::string& cookie) {
  cookie_ = cookie;
  Check(curl_easy_setopt(curl_, CURLOPT_COOKIE, cookie_.c_str()));
}

void SimpleHttpClient::setBody(const std::string& body) {
  // libcurl keeps a pointer to the body: it lives as long as the client.
  body_ = body;
  Check(curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, body_.c_str()));
  Check(curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE, static_cast<long>(body_.size())));
}

void SimpleHttpClient::addHeader(const std::string& name, const std::string& value) {
  curl_slist* list = curl_slist_append(headers_, (name + ": " + value).c_str());
  if (list == nullptr) Check(CURLE_OUT_OF_MEMORY);
  headers_ = list;
  Check(curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers_));
}

size_t SimpleHttpClient::Append(char* data, size_t size, size_t count, void* self) {
  auto* me = static_cast<SimpleHttpClient*>(self);
  if (size * count > kMaxResponseBytes - me->response_.size()) {
    me->tooLong_ = true;
    return 0;
  }
  me->response_.append(data, size * count);
  return size * count;
}

void SimpleHttpClient::SetUp(bool headerInBody) {
  Check(curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L));
  Check(curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, 3L));
  Check(curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &SimpleHttpClient::Append));
  Check(curl_easy_setopt(curl_, CURLOPT_WRITEDATA, this));
  // Redirects are followed here, one at a time, so that what goes with a
  // request is decided for every place it goes to.
  Check(curl_easy_setopt(curl_, CURLOPT_FOLLOWLOCATION, 0L));
  Check(curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "http,https"));
  Check(curl_easy_setopt(curl_, CURLOPT_HEADER, headerInBody ? 1L : 0L));
  // Verified TLS in place of a relaxed check: chain and host name.
  Check(curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYPEER, 1L));
  Check(curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYHOST, 2L));
  const std::string caFile = soapframe::Setting(soapframe::kCaFileSetting, "");
  const std::string caPath = soapframe::Setting(soapframe::kCaPathSetting, "");
  if (!caFile.empty()) Check(curl_easy_setopt(curl_, CURLOPT_CAINFO, caFile.c_str()));
  if (!caPath.empty()) Check(curl_easy_setopt(curl_, CURLOPT_CAPATH, caPath.c_str()));
}

bool SimpleHttpClient::Redirect(const char* location) {
  const std::string to = OriginOf(location);
  if (to.empty()) return false;
  const bool sameOrigin = to == origin_;
  if (httpCode_ == 307 || httpCode_ == 308) {
    // These repeat the request, body and all: the user, the password
    // digest and the session cookie go to no other origin or scheme.
    if (!sameOrigin) return false;
  } else {
    Check(curl_easy_setopt(curl_, CURLOPT_HTTPGET, 1L));
  }
  if (!sameOrigin) {
    Check(curl_easy_setopt(curl_, CURLOPT_COOKIE, nullptr));
    Check(curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, nullptr));
    origin_ = to;
  }
  Check(curl_easy_setopt(curl_, CURLOPT_URL, location));
  return true;
}

bool SimpleHttpClient::perform(bool headerInBody) {
  SetUp(headerInBody);
  // One deadline for the request and every redirect it follows.
  const auto deadline = std::chrono::steady_clock::now() + timeout_;
  for (int redirects = 0;; ++redirects) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    Check(curl_easy_setopt(curl_, CURLOPT_TIMEOUT_MS, static_cast<long>(left)));
    const CURLcode rc = curl_easy_perform(curl_);
    curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &httpCode_);
    if (tooLong_ || (rc != CURLE_OK && rc != CURLE_WRITE_ERROR)) return false;
    char* location = nullptr;
    if (httpCode_ < 300 || httpCode_ > 399 || curl_easy_getinfo(curl_, CURLINFO_REDIRECT_URL, &location) != CURLE_OK ||
        location == nullptr) {
      break;
    }
    if (redirects == kMaxRedirects) return false;
    // libcurl hands out the next location inside the handle: copy it before
    // the handle is changed.
    const std::string next = location;
    if (!Redirect(next.c_str())) return false;
  }
  return httpCode_ < 301;
}

}  // namespace pellwick
