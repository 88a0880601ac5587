/*
 * Sends one HTTP request through a libcurl easy handle and collects the answer text. The
 * constructor sets up the handle, AddHeader and SetBody add to it, and Perform then drives RunOnce
 * once per hop, following redirects itself within one deadline and only on the first URL's server.
 * The text gathers in response_, which GetResponse returns. The CA file path is shared by all
 * clients under g_caLock and is read anew for each hop.
 */
#include "core/SimpleHttpClient.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <stdexcept>

#include "mirrel/mirrel.h"

namespace {

std::mutex g_caLock;
std::string& CaFile() {
  // The environment is read once, on the first call; after that only SetCaFile changes the path.
  // Callers hold g_caLock while they use the reference.
  static std::string ca = [] {
    const char* env = std::getenv("KAVREL_CA_FILE");
    return std::string(env != nullptr ? env : "");
  }();
  return ca;
}

struct Origin {
  std::string scheme, host, port;
  bool operator==(const Origin&) const = default;
};

// Scheme, host and port of a URL (the port filled in from the scheme).
bool OriginOf(const std::string& url, Origin& out) {
  CURLU* u = curl_url();
  if (u == nullptr) return false;
  bool ok = curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
  auto part = [&](CURLUPart p, std::string& dst, unsigned flags) {
    char* v = nullptr;
    if (ok && curl_url_get(u, p, &v, flags) == CURLUE_OK) {
      dst = v;
    } else {
      ok = false;
    }
    curl_free(v);
  };
  part(CURLUPART_SCHEME, out.scheme, 0);
  part(CURLUPART_HOST, out.host, 0);
  part(CURLUPART_PORT, out.port, CURLU_DEFAULT_PORT);
  curl_url_cleanup(u);
  return ok;
}

bool IsRedirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

size_t WriteToString(void* data, size_t size, size_t count, std::string* text) {
  // A count smaller than the one delivered makes libcurl abort the transfer, so a null target ends
  // it with an error.
  if (text == nullptr) return 0;
  text->append(static_cast<const char*>(data), size * count);
  return size * count;
}

bool HttpGlobalInit() {
  // The static makes libcurl's global setup run once, even when several threads build their first
  // client together.
  static const bool ok = curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK;
  return ok;
}

void SimpleHttpClient::SetCaFile(const std::string& path) {
  std::lock_guard<std::mutex> guard(g_caLock);
  CaFile() = path;
}

std::string SimpleHttpClient::GetCaFile() {
  std::lock_guard<std::mutex> guard(g_caLock);
  return CaFile();
}

SimpleHttpClient::SimpleHttpClient(const char* method, const char* url, int timeoutSeconds)
    : curl_(nullptr), headers_(nullptr), url_(url != nullptr ? url : ""), timeoutSeconds_(timeoutSeconds) {
  HttpGlobalInit();
  curl_ = curl_easy_init();
  if (curl_ == nullptr) return;
  if (curl_easy_setopt(curl_, CURLOPT_TIMEOUT, static_cast<long>(timeoutSeconds)) != CURLE_OK ||
      curl_easy_setopt(curl_, CURLOPT_CUSTOMREQUEST, method) != CURLE_OK ||
      curl_easy_setopt(curl_, CURLOPT_URL, url) != CURLE_OK) {
    // A constructor that throws gets no destructor call, so the handle has to be freed here.
    Release();
    throw std::runtime_error("initial http client error.");
  }
}

SimpleHttpClient::~SimpleHttpClient() { Release(); }

void SimpleHttpClient::Release() {
  if (headers_ != nullptr) curl_slist_free_all(headers_);
  if (curl_ != nullptr) curl_easy_cleanup(curl_);
  headers_ = nullptr;
  curl_ = nullptr;
}

bool SimpleHttpClient::AddHeader(const std::string& name, const std::string& value) {
  if (curl_ == nullptr) return false;
  // libcurl drops "Name:" with nothing behind it; "Name;" is its way to send an empty value.
  const std::string line = value.empty() ? name + ";" : name + ": " + value;
  // On failure curl_slist_append returns null and leaves the old list intact, so headers_ is
  // replaced only after the check and Release can still free it.
  curl_slist* list = curl_slist_append(headers_, line.c_str());
  if (list == nullptr) return false;
  headers_ = list;
  return curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers_) == CURLE_OK;
}

bool SimpleHttpClient::SetBody(const std::string& body) {
  if (curl_ == nullptr) return false;
  // The size must be set before COPYPOSTFIELDS: libcurl copies that many bytes, so a body with
  // zero bytes inside goes out whole instead of ending at the first one.
  return curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size())) == CURLE_OK &&
         curl_easy_setopt(curl_, CURLOPT_COPYPOSTFIELDS, body.c_str()) == CURLE_OK;
}

bool SimpleHttpClient::RunOnce(const std::string& url, bool includeHeaders, long timeoutMs, long& status,
                               std::string& redirect) {
  status = -1;
  redirect.clear();
  std::string hop;
  const std::string ca = GetCaFile();
  // Redirects are left to Perform, which checks the target before anything is sent there. NOSIGNAL
  // keeps libcurl's timeouts from using signals, which matters in a program with threads.
  if (curl_easy_setopt(curl_, CURLOPT_URL, url.c_str()) != CURLE_OK ||
      curl_easy_setopt(curl_, CURLOPT_TIMEOUT_MS, timeoutMs) != CURLE_OK ||
      curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, WriteToString) != CURLE_OK ||
      curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &hop) != CURLE_OK ||
      curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L) != CURLE_OK ||
      curl_easy_setopt(curl_, CURLOPT_FOLLOWLOCATION, 0L) != CURLE_OK ||
      curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "http,https") != CURLE_OK ||
      curl_easy_setopt(curl_, CURLOPT_HEADER, includeHeaders ? 1L : 0L) != CURLE_OK ||
      (!ca.empty() && curl_easy_setopt(curl_, CURLOPT_CAINFO, ca.c_str()) != CURLE_OK)) {
    return false;
  }
  CURLcode rc = curl_easy_perform(curl_);
  curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
  if (rc == CURLE_OK && IsRedirect(status)) {
    char* location = nullptr;
    // libcurl gives the target as an absolute URL even when the Location header was relative, so
    // it can be used directly for the next hop.
    if (curl_easy_getinfo(curl_, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location != nullptr) {
      redirect = location;
    }
  }
  // The body of a redirect answer is not part of the answer text.
  if (redirect.empty() || includeHeaders) response_ += hop;
  if (rc != CURLE_OK) {
    mirrel_write(MIRREL_ERROR, "MainUI", "<%d>\t<%s>,http request failed: %s", __LINE__,
                 "SimpleHttpClient::Perform", curl_easy_strerror(rc));
    return false;
  }
  return true;
}

bool SimpleHttpClient::Perform(bool includeHeaders) {
  if (curl_ == nullptr) return false;
  Origin origin;
  if (!OriginOf(url_, origin)) return false;
  std::string url = url_;
  // One deadline for the request and all its redirects; 0 is no limit, as for libcurl.
  using Clock = std::chrono::steady_clock;
  // For example, with a 10 second limit and a first hop of 4 seconds, the second hop gets about
  // 6000 ms.
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(timeoutSeconds_);
  for (int hop = 0;; ++hop) {
    long timeoutMs = 0;
    if (timeoutSeconds_ > 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      timeoutMs = static_cast<long>(left.count());
      // A rest of 0 must not reach libcurl, which would take it as no limit.
      if (timeoutMs <= 0) {
        mirrel_write(MIRREL_ERROR, "MainUI", "<%d>\t<%s>,http request timed out after %d redirects", __LINE__,
                     "SimpleHttpClient::Perform", hop);
        return false;
      }
    }
    long status = -1;
    std::string redirect;
    if (!RunOnce(url, includeHeaders, timeoutMs, status, redirect)) return false;
    // A redirect status without a target also ends here, and it fails because the status is not
    // 200.
    if (redirect.empty()) return status == 200;
    Origin next;
    // The handle sends its method, headers and body again on each hop, so the target must match
    // the first origin in scheme, host and port; even http to https on the same host is refused.
    if (hop >= kMaxRedirects || !OriginOf(redirect, next) || !(next == origin)) {
      mirrel_write(MIRREL_ERROR, "MainUI", "<%d>\t<%s>,redirect refused (%s after %d redirects)", __LINE__,
                   "SimpleHttpClient::Perform", hop >= kMaxRedirects ? "too many" : "other server", hop);
      return false;
    }
    url = redirect;
  }
}

std::string SimpleHttpClient::GetResponse() const { return response_; }
