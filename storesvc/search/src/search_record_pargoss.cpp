// Gateway searches of the record-search handle.
#include <tinyxml.h>

#include <cstring>
#include <memory>
#include <new>

#include "pargoss/pargoss_search.h"
#include "storesvc/LogMask.h"
#include "storesvc/PargossLogin.h"
#include "storesvc/SearchLog.h"
#include "storesvc/TimeHelpers.h"
#include "storesvc/XmlText.h"
#include "storesvc/search_record.h"
#include "storesvc/search_record_realize.h"

namespace storesvc {

namespace {

// Size of one read buffer, used for a search chunk and for the text of an image detection alike.
constexpr int kChunkBytes = 10240;

// The server text as a gateway entry; false after logging `line`, the input.
bool readServer(const char* serverXml, pargoss_server_info& server, const char* fn, const char* line) {
  // The input is logged as an argument of "%s", never as the format, so a percent sign in it does
  // no harm.
  if (search_record::_parsePargossInfoXml(serverXml, server)) return true;
  HALV_LOG_ERR(fn, -3, "%s", line);
  return false;
}

// Login of a one-login or chunked operation: the id, or the operation's code.
int loginCode(int login) { return login == kLoginRefusedInput ? -3 : -5; }

using SearchStart = int32_t (*)(int32_t, const char*, int32_t);
using SearchNext = int32_t (*)(int32_t, char*, int32_t, int32_t*);
using SearchClose = int32_t (*)(int32_t);

// Fetches one piece of an open search. 0 means result was replaced by a new chunk, 2001 that the
// data has ended, 2002 that it is not ready yet and can be asked for again, and -1 a failure;
// result changes only with 0. The search stays open in every case, so the caller must still close
// it.
int nextChunk(std::string& result, int search, SearchNext next, const char* fn, const char* finish) {
  if (search == -1) return -1;
  // The nothrow form turns a lack of memory into the -1 of this interface instead of an exception.
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[kChunkBytes]);
  if (buffer == nullptr) return -1;
  // Zeroed first so that a short text is followed by a NUL even if the library writes none.
  std::memset(buffer.get(), 0, kChunkBytes);
  int32_t length = 0;
  // -1 covers three different situations, and the last error tells them apart; it is read at once,
  // before another library call could change it.
  if (next(search, buffer.get(), kChunkBytes, &length) == -1) {
    const int error = PARGOSS_GetLastError();
    if (error == PARGOSS_ERR_NOT_READY) return 2002;
    if (error == PARGOSS_ERR_NO_MORE_DATA) {
      HALV_LOG(MIRREL_TRACE, fn, "%s Finish Get All", finish);
      return 2001;
    }
    // A failure in the middle of a search is no end of its data.
    HALV_LOG_ERR(fn, -1, "next chunk fail, search=%d, PARGOSS_GetLastError=%d", search, error);
    return -1;
  }
  // The reported length is used only when it lies between 1 and 10239; otherwise the whole buffer
  // is the limit. strnlen then stops at the first NUL, so a length of 500 with a NUL at 120 yields
  // 120 characters, and a full chunk without a NUL is never read past 10240.
  const size_t bound = length > 0 && length < kChunkBytes ? static_cast<size_t>(length) : kChunkBytes;
  result.assign(buffer.get(), strnlen(buffer.get(), bound));
  return 0;
}

}  // namespace

// Ends the searches the caller left open. Each search is closed before its login is dropped, as in
// closeChunked, and searches already closed there are gone from the map, so they are not ended
// twice.
search_record::~search_record() {
  for (const auto& [search, session] : pargossSessions) {
    session.close(search);
    pargossLogout(session.login, "search_record::~search_record");
  }
}

// The flag argument is the name of the first element, whose text is fixed to 1; it lets the smart
// search and the smart event answers share one layout.
bool search_record::_buildSmartSearchXml(const std::vector<smart_segment>& segments, const char* flag,
                                         Text& result) {
  TiXmlDocument doc;
  auto* root = new TiXmlElement("QueryResult");
  doc.LinkEndChild(root);
  auto add = [](TiXmlElement* parent, const char* name, const std::string& text) {
    auto* e = new TiXmlElement(name);
    e->LinkEndChild(new TiXmlText(text));
    parent->LinkEndChild(e);
  };
  add(root, flag, "1");
  add(root, "Number", std::to_string(segments.size()));
  // Linked before the loop, so an empty answer still carries a SegmentList next to its Number of
  // 0.
  auto* list = new TiXmlElement("SegmentList");
  root->LinkEndChild(list);
  for (const auto& s : segments) {
    auto* segment = new TiXmlElement("Segment");
    list->LinkEndChild(segment);
    // Each time is given twice: as the raw number and, below, as the text made by timeToText.
    add(segment, "BeginTime", std::to_string(s.BeginTime));
    add(segment, "EndTime", std::to_string(s.EndTime));
    add(segment, "BeginExactTime", timeToText(s.BeginTime));
    add(segment, "EndExactTime", timeToText(s.EndTime));
  }
  result = printResultDocument(doc);
  return true;
}

namespace {

using GatewayQuery = int (*)(const pargoss_server_info&, std::vector<smart_segment>&, const char*);

// Common path of the two segment queries. It does not log in itself: the parsed server entry goes
// to the query function, which returns the segments. Null or unreadable input gives -3, the
// query's own code is passed on, and result is written only after success.
int segmentQuery(search_record& h, const char* queryXml, const char* serverXml, std::string& result,
                 const char* fn, const char* name, const char* flag, GatewayQuery query) {
  if (queryXml == nullptr || serverXml == nullptr) {
    HALV_LOG_ERR(fn, -3, "%s Fail, input param error", name);
    return -3;
  }
  pargoss_server_info server;
  if (!readServer(serverXml, server, fn, "input pargossServerInfoXml parse Fail")) return -3;
  std::vector<smart_segment> segments;
  const int rc = query(server, segments, queryXml);
  if (rc != 0) {
    // A gateway call leaves no SOAP fault behind.
    h.errorText.clear();
    HALV_LOG_ERR(fn, rc, "%s fail, ret=%d", name, rc);
    return rc;
  }
  return search_record::_buildSmartSearchXml(segments, flag, result) ? 0 : -1;
}

}  // namespace

int search_record::QuerySmartSearchXmlByPargoss(const char* queryXml, const char* serverXml, Text& result) {
  return segmentQuery(*this, queryXml, serverXml, result, "search_record::QuerySmartSearchXmlByPargoss",
                      "QuerySmartSearchXmlByPargoss", "EnableSmartSearch",
                      &search_record_realize::QuerySmartSearchByPargoss);
}

int search_record::QuerySmartEventXmlByPargoss(const char* queryXml, const char* serverXml, Text& result) {
  return segmentQuery(*this, queryXml, serverXml, result, "search_record::QuerySmartEventXmlByPargoss",
                      "QuerySmartEventXmlByPargoss", "EnableSmartEvent",
                      &search_record_realize::QuerySmartEventSearchByPargoss);
}

// One complete operation: log in, detect, log out. Inputs are checked before the login so that a
// bad call costs no session, and every exit after a successful login must pass through
// pargossLogout.
int search_record::DetectImageByPargoss(Text& result, const void* param, const char* serverXml,
                                        const void* pictures) {
  const char* fn = "search_record::DetectImageByPargoss";
  if (param == nullptr || serverXml == nullptr || pictures == nullptr) {
    HALV_LOG_ERR(fn, -3, "some input param is NULL");
    return -3;
  }
  pargoss_server_info server;
  if (!readServer(serverXml, server, fn, "input pargossinfoXml Error, not fitable xml")) return -3;
  const int login = pargossLogin(server, fn);
  if (login < 0) return loginCode(login);
  // The caller passes an untyped block, which must hold at least sizeof block readable bytes.
  // Copying it also removes any demand on its alignment.
  PARGOSS_DETECT_PARAM block;
  std::memcpy(&block, param, sizeof block);
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[kChunkBytes]);
  if (buffer == nullptr) {
    HALV_LOG_ERR(fn, -1, "new bufResultXml 10KB Fail, not enough buffer");
    pargossLogout(login, fn);
    return -1;
  }
  // The library reports the text length through this pointer, so the variable must outlive the
  // call.
  int32_t returned = 0;
  PARGOSS_DETECT_RESULT detect{};
  detect.result = buffer.get();
  detect.resultSize = kChunkBytes;
  detect.resultLength = &returned;
  const auto* entries = static_cast<const unsigned char*>(pictures);
  // The pictures lie one after another, PARGOSS_DETECT_PICTURE_SIZE bytes apart, and the caller
  // must supply all PARGOSS_DETECT_PICTURES slots, as the loop has no count to stop it earlier.
  // Only the bytes that fit in value are taken from the start of each slot.
  for (int i = 0; i < PARGOSS_DETECT_PICTURES; ++i) {
    std::memcpy(detect.pictures[i].value, entries + i * PARGOSS_DETECT_PICTURE_SIZE, sizeof detect.pictures[i].value);
  }
  int rc = 0;
  if (PARGOSS_DetectImage(login, &block, &detect) == -1) {
    const int error = PARGOSS_GetLastError();
    // A buffer that is too small gets its own code, -6, so the caller can tell it from other
    // failures, which give -1.
    rc = error == PARGOSS_ERR_BUFFER_SMALL ? -6 : -1;
    HALV_LOG_ERR(fn, rc, "PARGOSS_DetectImage fail, pargossIp=%s, pargossPort=%d, PARGOSS_GetLastError=%d",
                 server.ip.c_str(), server.port, error);
  } else {
    // The text is taken by length alone, not up to a NUL, so a full 10240 bytes is accepted. A
    // length of zero, below zero or above the buffer gives an empty result, still with code 0.
    const size_t length = returned > 0 && returned <= kChunkBytes ? static_cast<size_t>(returned) : 0;
    result.assign(buffer.get(), length);
  }
  pargossLogout(login, fn);
  return rc;
}

// The picture goes straight into the caller's buffer, so size must be its true capacity. The login
// lasts for this one call and is dropped after success and failure alike.
int search_record::GetPictureByNameByPargoss(const char* param, const char* serverXml, char* buffer, int size,
                                             int* returned) {
  const char* fn = "search_record::GetPictureByNameByPargoss";
  if (param == nullptr || serverXml == nullptr || buffer == nullptr || returned == nullptr) {
    HALV_LOG_ERR(fn, -3, "some input param is NULL");
    return -3;
  }
  pargoss_server_info server;
  if (!readServer(serverXml, server, fn, "input pargossinfoXml Error, not fitable xml")) return -3;
  const int login = pargossLogin(server, fn);
  if (login < 0) return loginCode(login);
  int rc = 0;
  // The terminating NUL is counted: a text of 5 characters is passed with length 6.
  const int32_t length = static_cast<int32_t>(std::strlen(param) + 1);
  if (PARGOSS_GetPictureByName(login, param, length, buffer, size, returned) == -1) {
    const int error = PARGOSS_GetLastError();
    rc = error == PARGOSS_ERR_BUFFER_SMALL ? -6 : -1;
    HALV_LOG_ERR(fn, rc, "PARGOSS_GetPictureByName fail, pargossIp=%s, pargossPort=%d, PARGOSS_GetLastError=%d",
                 server.ip.c_str(), server.port, error);
  }
  pargossLogout(login, fn);
  return rc;
}

namespace {

// What differs between the kinds of chunked search. start is null for the picture search, whose
// start function takes two more values and is handed to startChunked separately; close is also
// kept with each open search for the destructor.
struct ChunkedSearch {
  const char* fn;
  SearchStart start;
  SearchClose close;
};

// Opens a search and leaves its login open, because the later chunks and the close depend on it.
// On any failure after the pointer check *search is -1, which nextChunk and closeChunked both
// refuse.
int startChunked(search_record& h, const ChunkedSearch& s, const char* serverXml, const char* param,
                        int* search, int32_t (*startPicture)(int32_t, const char*, int32_t, int32_t, int32_t),
                        int value1, int value2) {
  if (serverXml == nullptr || param == nullptr || search == nullptr) {
    HALV_LOG_ERR(s.fn, -3, "some input param is NULL");
    return -3;
  }
  *search = -1;
  pargoss_server_info server;
  if (!readServer(serverXml, server, s.fn, "input pargossinfoXml Error, not fitable xml")) return -3;
  const int login = pargossLogin(server, s.fn);
  // Stored before the check, so after a failed login it holds the negative code. It tracks the
  // latest start only; the login of each open search is kept in pargossSessions.
  h.pargossLoginId = login;
  if (login < 0) return loginCode(login);
  const int32_t length = static_cast<int32_t>(std::strlen(param) + 1);
  // Exactly one of the two start functions is expected: a search type with a null start must come
  // with startPicture, or a null pointer would be called.
  const int handle = startPicture != nullptr ? startPicture(login, param, length, value1, value2)
                                             : s.start(login, param, length);
  if (handle == -1) {
    HALV_LOG_ERR(s.fn, -1, "start fail, pargossIp=%s, pargossPort=%d, PARGOSS_GetLastError=%d", server.ip.c_str(),
                 server.port, PARGOSS_GetLastError());
    // No search exists to own this login, so it is given back here.
    pargossLogout(login, s.fn);
    h.pargossLoginId = -1;
    return -1;
  }
  // Ties the handle to its login and close function, which is what closeChunked and the destructor
  // later work from.
  h.pargossSessions[handle] = search_record::PargossSession{login, s.close};
  *search = handle;
  return 0;
}

// Closes the search first, then logs out the session it ran on, then forgets both. If the close
// fails, the login and the map entry stay, so the caller can try again or leave it to the
// destructor.
int closeChunked(search_record& h, const ChunkedSearch& s, int search) {
  if (search == -1) return -1;
  if (s.close(search) == -1) {
    HALV_LOG_ERR(s.fn, -1, "close fail, search=%d, PARGOSS_GetLastError=%d", search, PARGOSS_GetLastError());
    return -1;
  }
  // Each search has its own login. With searches started on logins 3 and 4, closing the first logs
  // out 3 from its entry while pargossLoginId stays 4. A handle not in the map falls back to the
  // latest login.
  auto it = h.pargossSessions.find(search);
  const int login = it != h.pargossSessions.end() ? it->second.login : h.pargossLoginId;
  if (!pargossLogout(login, s.fn)) return -1;
  if (it != h.pargossSessions.end()) h.pargossSessions.erase(it);
  // Compares the local copy of the login, since the entry it came from has just been erased.
  if (login == h.pargossLoginId) h.pargossLoginId = -1;
  return 0;
}

// The names are those of the start methods, so a failed close is logged under the start method's
// name too.
const ChunkedSearch kPicture{"search_record::SmartSearchPictureByPargoss", nullptr, &PARGOSS_CloseSmartSearchPicture};
const ChunkedSearch kTrafficData{"search_record::FindTrafficDataByPargoss", &PARGOSS_FindTrafficData,
                                 &PARGOSS_CloseFindTrafficData};
const ChunkedSearch kTrafficFlow{"search_record::FindTrafficFlowByPargoss", &PARGOSS_FindTrafficFlow,
                                 &PARGOSS_CloseFindTrafficFlow};

}  // namespace

int search_record::SmartSearchPictureByPargoss(const char* serverXml, const char* param, int value1, int value2,
                                               int* search) {
  return startChunked(*this, kPicture, serverXml, param, search, &PARGOSS_SmartSearchPicture, value1, value2);
}

// result receives this chunk alone, replacing what it held; a caller gathering the whole answer
// must append each chunk before asking for the next.
int search_record::FindNextSmartPictureByPargoss(Text& result, int search) {
  return nextChunk(result, search, &PARGOSS_SmartSearchNextPicture, "search_record::FindNextSmartPictureByPargoss",
                   "FindNextSmartPictureByPargoss");
}

int search_record::CloseSmartSearchPictureByPargoss(int search) { return closeChunked(*this, kPicture, search); }

// The null start function selects the one in kTrafficData, and the two zeros are then unused.
int search_record::FindTrafficDataByPargoss(const char* serverXml, const char* param, int* search) {
  return startChunked(*this, kTrafficData, serverXml, param, search, nullptr, 0, 0);
}

int search_record::FindNextTrafficDataByPargoss(Text& result, int search) {
  return nextChunk(result, search, &PARGOSS_FindNextTrafficData, "search_record::FindNextTrafficDataByPargoss",
                   "FindNextTrafficDataByPargoss");
}

// The handle must come from the matching start method, because the library close function is taken
// from kTrafficData and not from the stored session.
int search_record::CloseFindTrafficDataByPargoss(int search) { return closeChunked(*this, kTrafficData, search); }

int search_record::FindTrafficFlowByPargoss(const char* serverXml, const char* param, int* search) {
  return startChunked(*this, kTrafficFlow, serverXml, param, search, nullptr, 0, 0);
}

// Follows the same codes as the other two chunk readers; only the library function and the logged
// names differ.
int search_record::FindNextTrafficFlowByPargoss(Text& result, int search) {
  return nextChunk(result, search, &PARGOSS_FindNextTrafficFlow, "search_record::FindNextTrafficFlowByPargoss",
                   "FindNextTrafficFlowByPargoss");
}

int search_record::CloseFindTrafficFlowByPargoss(int search) { return closeChunked(*this, kTrafficFlow, search); }

}  // namespace storesvc
