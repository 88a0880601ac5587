/*
 * Turns each call into one HTTP transfer on a curl handle of its own and collects the answer in
 * the caller's string. The setters only store values, which Send reads when it builds a request.
 * Concurrent sends therefore share nothing but these settings, which have no lock, so they must be
 * set before other threads start sending.
 */
#include "ploxen/PloxenClient.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace ploxen {
namespace {

// curl may deliver an answer in several pieces, hence the append. Returning anything but the full
// byte count would make curl abort the transfer.
size_t Collect(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

std::string Escaped(CURL* curl, const std::string& text) {
  // The explicit length keeps zero bytes: "a\0b" of 3 bytes becomes "a%00b".
  char* escaped = curl_easy_escape(curl, text.data(), static_cast<int>(text.size()));
  std::string out = escaped != nullptr ? escaped : "";
  curl_free(escaped);
  return out;
}

// {a: 1, b: "x y"} gives "?a=1&b=x%20y"; no parameters give an empty string.
std::string Query(CURL* curl, const Params& params) {
  std::string query;
  for (const auto& [name, value] : params) {
    query += query.empty() ? '?' : '&';
    query += Escaped(curl, name) + '=' + Escaped(curl, value);
  }
  return query;
}

}  // namespace

PloxenClient::PloxenClient() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void PloxenClient::SetContentType(std::string contentType) { contentType_ = std::move(contentType); }

void PloxenClient::SetTimeout(unsigned seconds) { timeout_ = seconds; }

void PloxenClient::SetHttps(bool on, std::string caFile) {
  https_ = on;
  caFile_ = std::move(caFile);
}

int PloxenClient::Send(const std::string& host, unsigned port, const std::string& path,
                       const std::string& method, const Params& params, std::string& body) const {
  std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
  // Returns before body is cleared, so the caller's text stays as it was.
  if (!curl || host.empty() || port == 0) return 0;
  const std::string url = std::string(https_ ? "https://" : "http://") + host + ":" +
                          std::to_string(port) + "/" + path + Query(curl.get(), params);
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  // Keeps curl from using signals for time-outs, which does not work with several threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(timeout_));
  curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.c_str());
  if (method == "GET") curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  if (method == "POST" || method == "PUT") {
    // POST and PUT go out with an empty body of length 0, since the parameters are already in the
    // query.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, "");
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, 0L);
  }
  if (https_) {
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile_.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, caFile_.c_str());
  }
  // curl keeps only the pointer to this list, so it has to live until the transfer is over.
  std::unique_ptr<curl_slist, void (*)(curl_slist*)> headers(nullptr, curl_slist_free_all);
  if (!contentType_.empty()) {
    headers.reset(curl_slist_append(nullptr, ("Content-Type: " + contentType_).c_str()));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  }
  body.clear();
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
  // Only transfer failures end here; an HTTP error such as 404 is a completed transfer and returns
  // its status.
  if (curl_easy_perform(c) != CURLE_OK) return 0;
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  return static_cast<int>(status);
}

}  // namespace ploxen
