#include "SimpleHttpClient.h"

#include <soapframe/SoapSettings.h>

#include <cstring>
#include <mutex>
#include <stdexcept>

namespace pellwick {

namespace {

constexpr const char* kInitError = "initial http client error.";

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

SimpleHttpClient::SimpleHttpClient(const char* method, const std::string& url, long timeoutSeconds) {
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
  Check(curl_easy_setopt(curl_, CURLOPT_TIMEOUT, timeoutSeconds));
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

void SimpleHttpClient::setCookie(const std::string& cookie) { curl_easy_setopt(curl_, CURLOPT_COOKIE, cookie.c_str()); }

void SimpleHttpClient::setBody(const std::string& body) {
  // libcurl keeps a pointer to the body: it lives as long as the client.
  body_ = body;
  curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, body_.c_str());
  curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE, static_cast<long>(body_.size()));
}

void SimpleHttpClient::addHeader(const std::string& name, const std::string& value) {
  curl_slist* list = curl_slist_append(headers_, (name + ": " + value).c_str());
  if (list != nullptr) headers_ = list;
  curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers_);
}

size_t SimpleHttpClient::Append(char* data, size_t size, size_t count, void* self) {
  static_cast<SimpleHttpClient*>(self)->response_.append(data, size * count);
  return size * count;
}

bool SimpleHttpClient::perform(bool headerInBody) {
  curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, 3L);
  curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &SimpleHttpClient::Append);
  curl_easy_setopt(curl_, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(curl_, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl_, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(curl_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl_, CURLOPT_HEADER, headerInBody ? 1L : 0L);
  // Verified TLS in place of a relaxed check: chain and host name.
  curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYHOST, 2L);
  const std::string caFile = soapframe::Setting(soapframe::kCaFileSetting, "");
  const std::string caPath = soapframe::Setting(soapframe::kCaPathSetting, "");
  if (!caFile.empty()) curl_easy_setopt(curl_, CURLOPT_CAINFO, caFile.c_str());
  if (!caPath.empty()) curl_easy_setopt(curl_, CURLOPT_CAPATH, caPath.c_str());
  const CURLcode rc = curl_easy_perform(curl_);
  curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &httpCode_);
  return (rc == CURLE_OK || rc == CURLE_WRITE_ERROR) && httpCode_ < 301;
}

}  // namespace pellwick
