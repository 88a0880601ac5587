/*
 * Keeps at most one link for the process and turns flat C calls into calls on it. Ondrevy_Init has
 * to come before Ondrevy_Start, which checks the URL before it builds a link; Ondrevy_Send answers
 * -1 while there is none. One mutex guards both the link pointer and the initialised flag.
 */
#include "ondrevy/Ondrevy.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "COndrevyLink.h"

namespace {

std::mutex g_mutex;
std::unique_ptr<COndrevyLink> g_link;
bool g_initialised = false;

// Only a plain WebSocket URL of this machine: the endpoint has no login.
bool IsLoopbackUrl(const std::string& url) {
  for (const char* prefix : {"ws://127.0.0.1:", "ws://127.0.0.1/", "ws://localhost:", "ws://localhost/", "ws://[::1]:",
                             "ws://[::1]/"}) {
    // With position 0, rfind tests only the start of the URL. The colon or slash that ends each
    // prefix keeps a longer host name such as localhostx from matching.
    if (url.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

}  // namespace

int32_t Ondrevy_Init(void) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_initialised = true;
  return 1;
}

int32_t Ondrevy_Start(const char* url, ONDREVY_CALLBACK callback) {
  if (url == nullptr || callback == nullptr || !IsLoopbackUrl(url)) return 0;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_initialised || g_link != nullptr) return 0;
  auto link = std::make_unique<COndrevyLink>(url, callback);
  // A link that fails to start is destroyed here without reaching g_link, so a later call can try
  // again.
  if (!link->Start()) return 0;
  g_link = std::move(link);
  return 1;
}

int32_t Ondrevy_Send(const char* text) {
  if (text == nullptr) return -1;
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_link != nullptr ? g_link->Send(text) : -1;
}

void Ondrevy_Stop(void) {
  std::unique_ptr<COndrevyLink> link;
  {
    // The link is taken out under the lock but stopped after its release, so a callback that calls
    // Ondrevy_Send meanwhile gets -1 instead of waiting for g_mutex.
    std::lock_guard<std::mutex> lock(g_mutex);
    link = std::move(g_link);
  }
  if (link != nullptr) link->Stop();
}

int32_t Ondrevy_LocalUrl(const char* path, char* out, int32_t size) {
  int port = ONDREVY_DEFAULT_PORT;
  if (const char* configured = std::getenv("KAVREL_WEBSOCKET_PORT"); configured != nullptr && *configured != '\0') {
    // atoi gives 0 for text that does not begin with a number, which keeps the default port, as
    // 99999 does.
    const int value = std::atoi(configured);
    if (value > 0 && value < 65536) port = value;
  }
  const std::string url = "ws://127.0.0.1:" + std::to_string(port) + (path != nullptr ? path : "");
  if (out != nullptr && size > 0) {
    // size includes the terminator: with size 10, at most 9 characters are copied.
    const size_t n = std::min(url.size(), static_cast<size_t>(size - 1));
    std::memcpy(out, url.data(), n);
    out[n] = '\0';
  }
  // The full length is returned even when out is null or too small, so a result of size or more
  // tells the caller that the text was cut.
  return static_cast<int32_t>(url.size());
}
