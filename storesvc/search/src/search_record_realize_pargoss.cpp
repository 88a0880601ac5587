// Smart and event record searches through the access gateway.
#include <tinyxml.h>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <thread>

#include "pargoss/pargoss_search.h"
#include "storesvc/LogMask.h"
#include "storesvc/PargossLogin.h"
#include "storesvc/SearchLog.h"
#include "storesvc/TimeHelpers.h"
#include "storesvc/XmlText.h"
#include "storesvc/search_record_realize.h"

namespace storesvc {

namespace {

// Size of the receive buffer for one chunk; the allocation error text in gatherSegments repeats it
// as 10KB.
constexpr int kChunkBytes = 10240;
constexpr int kNotReadyPauseMs = 5;
// How long a search waits in all for chunks the gateway has not made ready;
// KAVREL_GATEWAY_SEARCH_WAIT_MS moves it.
constexpr int kDefaultNotReadyWaitMs = 30000;

// Reads the wait limit from the environment. "250" gives 250, while an unset variable, "0", "-5"
// or "abc" gives 30000, since atoi turns text without leading digits into 0.
int notReadyWaitMs() {
  const char* value = std::getenv("KAVREL_GATEWAY_SEARCH_WAIT_MS");
  const int ms = value != nullptr ? std::atoi(value) : 0;
  return ms > 0 ? ms : kDefaultNotReadyWaitMs;
}

// What differs between the two searches, so that runGatewaySearch and gatherSegments can serve
// both. start returns a search handle or -1; next returns -1 for an error code to look up, 0 when
// more may follow, and another value with the last chunk.
struct GatewaySearch {
  const char* fn;      // log name of the method
  const char* method;  // its name in the log lines
  int32_t (*start)(int32_t, const char*, int32_t);
  int32_t (*next)(int32_t, char*, int32_t, int32_t*);
  int32_t (*close)(int32_t);
  bool (*parse)(const std::string&, smart_segment&);
};

// Shared by both result parsers; root is the one element name that differs. The text is masked
// once up front because each error line shows it.
bool parseSegment(const std::string& text, smart_segment& segment, const char* fn, const char* root) {
  const std::string shown = maskSecretsForLog(text);
  TiXmlDocument doc;
  if (!parseXmlDocument(doc, text)) {
    HALV_LOG_ERR(fn, -1, "%s could not parse the xml, inputXml=%s", fn, shown.c_str());
    return false;
  }
  const TiXmlElement* result = doc.FirstChildElement(root);
  if (result == nullptr) {
    HALV_LOG_ERR(fn, -1, "%s Fail, could not find the tag %s, inputXml=%s", fn, root, shown.c_str());
    return false;
  }
  // Both times are required and must begin with a text node, so an empty element is refused. The
  // first letter picks the target field: 'B' is BeginTime, the other name goes to EndTime.
  for (const char* name : {"BeginTime", "EndTime"}) {
    const TiXmlElement* e = result->FirstChildElement(name);
    if (e == nullptr || e->FirstChild() == nullptr || e->FirstChild()->ToText() == nullptr) {
      HALV_LOG_ERR(fn, -1, "%s Fail, could not find the tag %s, inputXml=%s", fn, name, shown.c_str());
      return false;
    }
    (name[0] == 'B' ? segment.BeginTime : segment.EndTime) = textToTime(elementText(e));
  }
  return true;
}

// Fetches chunks until the end of data; 0, or -1 after its error line.
int gatherSegments(const GatewaySearch& s, int search, const pargoss_server_info& server,
                   std::vector<smart_segment>& out) {
  // The nothrow form returns null instead of throwing, which is what makes the check below work.
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[kChunkBytes]);
  if (buffer == nullptr) {
    HALV_LOG_ERR(s.fn, -1, "%s new buf 10KB, Fail, not enough buffer", s.method);
    return -1;
  }
  // Set once for the whole search, so arriving chunks do not extend it. It is tested just when the
  // gateway is not ready, so a steady flow of chunks is not cut off. With the defaults, 30000 ms
  // at 5 ms a pause allows at most about 6000 polls.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(notReadyWaitMs());
  for (;;) {
    // The text is read up to its first zero byte, so leftovers of a longer earlier chunk must be
    // wiped before the next fetch.
    std::memset(buffer.get(), 0, kChunkBytes);
    int32_t length = 0;
    const int rc = s.next(search, buffer.get(), kChunkBytes, &length);
    if (rc == -1) {
      // Read straight after the failed call, before another gateway call can replace it.
      const int error = PARGOSS_GetLastError();
      if (error == PARGOSS_ERR_NO_MORE_DATA) return 0;
      if (error != PARGOSS_ERR_NOT_READY) {
        HALV_LOG_ERR(s.fn, -1, "%s next fail, pargossIp=%s, pargossPort=%d, PARGOSS_GetLastError=%d", s.method,
                     server.ip.c_str(), server.port, error);
        return -1;
      }
      if (std::chrono::steady_clock::now() >= deadline) {
        HALV_LOG_ERR(s.fn, -1, "%s gateway not ready within %d ms, pargossIp=%s, pargossPort=%d", s.method,
                     notReadyWaitMs(), server.ip.c_str(), server.port);
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(kNotReadyPauseMs));
      continue;
    }
    smart_segment segment;
    // strnlen stops at the buffer's end if a chunk fills it without a terminator. One chunk that
    // does not parse ends the search with -1, and segments found earlier stay in out.
    if (!s.parse(std::string(buffer.get(), strnlen(buffer.get(), kChunkBytes)), segment)) return -1;
    HALV_LOG(MIRREL_TRACE, s.fn, "pargossIp=%s, pargossPort=%d, find one seg BeginTime=%lld, EndTime=%lld",
             server.ip.c_str(), server.port, static_cast<long long>(segment.BeginTime),
             static_cast<long long>(segment.EndTime));
    out.push_back(segment);
    // A nonzero code other than -1 came with a segment, already stored above, and marks it as the
    // last one.
    if (rc != 0) return 0;
  }
}

// Runs login, start, gather, close and logout in that order. Returns 0, -3 for refused input, -5
// for a failed login and -1 for a failed search. A null query returns before out is cleared and so
// leaves it unchanged.
int runGatewaySearch(const GatewaySearch& s, const pargoss_server_info& server, std::vector<smart_segment>& out,
                     const char* queryXml) {
  if (queryXml == nullptr) {
    HALV_LOG_ERR(s.fn, -3, "%s Input Param error, queryXml == NULL", s.method);
    return -3;
  }
  HALV_LOG(MIRREL_TRACE, s.fn, "%s Enter, pargossIp=%s, pargossPort=%d", s.method, server.ip.c_str(), server.port);
  out.clear();
  const int login = pargossLogin(server, s.fn);
  // Tested ahead of the general negative check so that refused input keeps its own code.
  if (login == kLoginRefusedInput) return -3;
  if (login < 0) return -5;
  // The length counts the terminating zero: "abc" is passed as 4.
  const int32_t length = static_cast<int32_t>(std::strlen(queryXml) + 1);
  const int search = s.start(login, queryXml, length);
  if (search == -1) {
    HALV_LOG_ERR(s.fn, -1, "%s start fail, pargossIp=%s, pargossPort=%d, PARGOSS_GetLastError=%d", s.method,
                 server.ip.c_str(), server.port, PARGOSS_GetLastError());
    // Logout comes after the error line, since another gateway call could change the last error.
    // There is no search handle to close on this path.
    pargossLogout(login, s.fn);
    return -1;
  }
  const int rc = gatherSegments(s, search, server, out);
  // The search is closed before its login is given up, and both happen whether or not gathering
  // succeeded.
  s.close(search);
  pargossLogout(login, s.fn);
  if (rc != 0) return rc;
  HALV_LOG(MIRREL_TRACE, s.fn, "QuerySmartSearchByPargoss Success, pargossIp=%s, pargossPort=%d, total, queryResultTime.size=%d",
           server.ip.c_str(), server.port, static_cast<int>(out.size()));
  return 0;
}

// The initialisers follow the field order of GatewaySearch. start, next and close must come from
// the same family, because the handle from one is passed to the others.
const GatewaySearch kSmartSearch{"search_record_realize::QuerySmartSearchByPargoss", "QuerySmartSearchByPargoss",
                                 &PARGOSS_SmartSearchRecordFilesEx, &PARGOSS_SmartSearchNextRecordFileEx,
                                 &PARGOSS_CloseSmartSearchRecordEx,
                                 &search_record_realize::_ParseSmartRecordResultXml};
const GatewaySearch kEventSearch{"search_record_realize::QuerySmartEventSearchByPargoss",
                                 "QuerySmartEventSearchByPargoss", &PARGOSS_FindRecordFilesByEvent,
                                 &PARGOSS_FindNextRecordFilesByEvent, &PARGOSS_CloseFindRecordByEvent,
                                 &search_record_realize::_ParseSmartEventResultXml};

}  // namespace

bool search_record_realize::_ParseSmartRecordResultXml(const std::string& text, smart_segment& segment) {
  return parseSegment(text, segment, "_ParseSmartRecordResultXml", "SmartSearchResult");
}

bool search_record_realize::_ParseSmartEventResultXml(const std::string& text, smart_segment& segment) {
  return parseSegment(text, segment, "_ParseSmartEventResultXml", "EventSearchResult");
}

int search_record_realize::QuerySmartSearchByPargoss(const pargoss_server_info& server,
                                                     std::vector<smart_segment>& out, const char* queryXml) {
  return runGatewaySearch(kSmartSearch, server, out, queryXml);
}

int search_record_realize::QuerySmartEventSearchByPargoss(const pargoss_server_info& server,
                                                          std::vector<smart_segment>& out, const char* queryXml) {
  return runGatewaySearch(kEventSearch, server, out, queryXml);
}

}  // namespace storesvc
