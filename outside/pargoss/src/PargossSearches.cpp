/*
 * Runs searches that live on the gateway and are read chunk by chunk. Start sends the search and
 * stores the gateway's id under a local handle; Next and Close look that handle up and send the id
 * over the same login's connection. The lock guards just the map and is not held during a gateway
 * call.
 */
#include "PargossSearches.h"

#include <cstring>

#include "PargossLibrary.h"
#include "pargoss/PargossWire.h"
#include "pargoss/pargoss_search.h"

using namespace pargoss_wire;

bool ParamText(const char* param, int length, std::string& out) {
  if (param == nullptr || length < 1) return false;
  // The text ends at the first zero or at the length, whichever comes first: "abc" gives "abc"
  // with length 4 but "ab" with length 2.
  out.assign(param, strnlen(param, static_cast<size_t>(length)));
  return true;
}

PargossSearches& PargossSearches::Instance() {
  static PargossSearches searches;
  return searches;
}

int PargossSearches::Start(int login, Kind kind, const char* param, int length, int value1, int value2) {
  std::string text;
  if (!ParamText(param, length, text)) {
    PargossLibrary::SetLastError(PARGOSS_ERR_BAD_ARGUMENT);
    return -1;
  }
  // Three ints come before the text, so the text starts at byte 12 of the body for every kind.
  std::string body;
  PutInt(body, kind);
  PutInt(body, value1);
  PutInt(body, value2);
  body += text;
  std::string answer;
  if (PargossLibrary::Instance().Call(login, PGW_SEARCH_START, body, &answer) != 0) return -1;
  if (answer.size() < 4) {
    PargossLibrary::SetLastError(PARGOSS_ERR_TRANSPORT);
    return -1;
  }
  std::lock_guard<std::mutex> hold(m_lock);
  const int handle = m_nextHandle++;
  m_searches[handle] = SEARCH{login, kind, GetInt(answer, 0)};
  return handle;
}

// A handle of another kind counts as unknown, so a search can be used only through the calls of
// its own kind. The entry is copied out so that the caller can go on without the lock.
bool PargossSearches::Find(int search, Kind kind, SEARCH& out) {
  std::lock_guard<std::mutex> hold(m_lock);
  auto it = m_searches.find(search);
  if (it == m_searches.end() || it->second.kind != kind) {
    PargossLibrary::SetLastError(PARGOSS_ERR_BAD_HANDLE);
    return false;
  }
  out = it->second;
  return true;
}

int PargossSearches::Next(int search, Kind kind, char* buffer, int size, int* length) {
  if (buffer == nullptr || size < 1) {
    PargossLibrary::SetLastError(PARGOSS_ERR_BAD_ARGUMENT);
    return -1;
  }
  SEARCH found;
  if (!Find(search, kind, found)) return -1;
  std::string body;
  PutInt(body, found.gatewayId);
  std::string answer;
  if (PargossLibrary::Instance().Call(found.login, PGW_SEARCH_NEXT, body, &answer) != 0) return -1;
  if (answer.size() < 4) {
    PargossLibrary::SetLastError(PARGOSS_ERR_TRANSPORT);
    return -1;
  }
  const std::string text = answer.substr(4);
  // The terminating zero needs room too: a chunk of 99 bytes takes a buffer of 100. On failure
  // neither the buffer nor the length is touched.
  if (text.size() + 1 > static_cast<size_t>(size)) {
    PargossLibrary::SetLastError(PARGOSS_ERR_BUFFER_SMALL);
    return -1;
  }
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  if (length != nullptr) *length = static_cast<int>(text.size());
  return GetInt(answer, 0) != 0 ? 1 : 0;
}

int PargossSearches::Close(int search, Kind kind) {
  SEARCH found;
  if (!Find(search, kind, found)) return -1;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    // Erased before the gateway is told, so the handle is gone even if that call fails, and a
    // second Close reports a bad handle.
    m_searches.erase(search);
  }
  std::string body;
  PutInt(body, found.gatewayId);
  return PargossLibrary::Instance().Call(found.login, PGW_SEARCH_CLOSE, body, nullptr);
}
