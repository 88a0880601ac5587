// The exported calls: a table from session number to session.
#include <gst/gst.h>

#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "FendrowSession.h"
#include "fendrow/fendrow.h"

namespace {

// Sessions are shared, so a call that has found one can finish on it after another thread has
// taken it out of the table.
struct Library {
  std::mutex mutex;
  int users = 0;
  // Only ever rises, even across Fendrow_FiniLib, so an old number cannot come to name a newer
  // session.
  int32_t lastSession = -1;
  std::map<int32_t, std::shared_ptr<FendrowSession>> sessions;
};

Library& Lib() {
  static Library library;
  return library;
}

// Hands out a shared reference and releases the lock before the session is used. A start that
// waits for its server thus does not block calls on other sessions.
std::shared_ptr<FendrowSession> Find(int32_t session) {
  std::lock_guard<std::mutex> lock(Lib().mutex);
  auto it = Lib().sessions.find(session);
  return it == Lib().sessions.end() ? nullptr : it->second;
}

// Local time of the record, or -1 when it is not a time.
time_t ToTime(const FENDROW_TIME* t) {
  if (t == nullptr) return -1;
  std::tm tm{};
  // tm counts years from 1900 and months from 0: March 2024 becomes 124 and 2.
  tm.tm_year = t->year - 1900;
  tm.tm_mon = t->month - 1;
  tm.tm_mday = t->day;
  tm.tm_hour = t->hour;
  tm.tm_min = t->minute;
  tm.tm_sec = t->second;
  // Leaves it to mktime to work out whether daylight saving time applies on that date.
  tm.tm_isdst = -1;
  // Fields out of range are carried over, not refused: 31 April becomes 1 May. The result is -1
  // only if the time cannot be represented or is the second before 1970 UTC.
  return std::mktime(&tm);
}

// The time 0 gives "19700101T000000Z".
std::string UtcText(time_t t) {
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &tm);
  return text;
}

// The server learns the span through the URL: npt ranges of the later
// requests are seconds from its start time.
std::string SpanUrl(const char* url, time_t from, time_t to) {
  std::string out = url;
  // "cam/1" gets a '?', while "cam/1?x=2" already has a query and gets an '&'. The url must not be
  // null; StartSpan checks that first.
  out += out.find('?') == std::string::npos ? '?' : '&';
  return out + "starttime=" + UtcText(from) + "&endtime=" + UtcText(to);
}

int32_t StartSpan(FendrowSession::Mode mode, int32_t session, const char* url, const char* clientName,
                  int32_t transport, const char* user, const char* password, const FENDROW_TIME* begin,
                  const FENDROW_TIME* end) {
  auto s = Find(session);
  const time_t from = ToTime(begin);
  const time_t to = ToTime(end);
  // A missing begin gives -1 and fails the first test; a missing end gives -1 and is then less
  // than begin. A span of zero length passes, a time before 1970 does not.
  if (s == nullptr || url == nullptr || from < 0 || to < from) return FENDROW_ERR_PARAM;
  // The temporary URL text lives only until Start returns.
  return s->Start(mode, SpanUrl(url, from, to).c_str(), clientName, transport, user, password, from, to);
}

}  // namespace

extern "C" {

int32_t Fendrow_InitLib(void) {
  std::lock_guard<std::mutex> lock(Lib().mutex);
  // Counted under the lock, so only the first user initialises GStreamer here.
  if (Lib().users++ == 0) gst_init(nullptr, nullptr);
  return FENDROW_OK;
}

int32_t Fendrow_FiniLib(void) {
  // Declared outside the locked block so that the sessions it takes over are released after the
  // mutex.
  std::map<int32_t, std::shared_ptr<FendrowSession>> ended;
  {
    std::lock_guard<std::mutex> lock(Lib().mutex);
    // A call without a matching Fendrow_InitLib is refused, which keeps the count from going below
    // zero.
    if (Lib().users == 0) return FENDROW_ERR_STATE;
    if (--Lib().users == 0) ended.swap(Lib().sessions);
  }
  return FENDROW_OK;  // the sessions left stop here, outside the table's lock
}

int32_t Fendrow_CreateSession(void) {
  // Lets a session be created without Fendrow_InitLib; gst_init does nothing when already done.
  gst_init(nullptr, nullptr);
  std::lock_guard<std::mutex> lock(Lib().mutex);
  Library& lib = Lib();
  // Tested before the increment, as signed overflow is undefined. The first session is number 0.
  if (lib.lastSession == INT32_MAX) return FENDROW_ERR_RESOURCE;
  const int32_t id = ++lib.lastSession;
  lib.sessions.emplace(id, std::make_shared<FendrowSession>(id));
  return id;
}

int32_t Fendrow_DestroySession(int32_t session) {
  std::shared_ptr<FendrowSession> ended;
  {
    std::lock_guard<std::mutex> lock(Lib().mutex);
    auto it = Lib().sessions.find(session);
    if (it == Lib().sessions.end()) return FENDROW_ERR_PARAM;
    ended = std::move(it->second);
    Lib().sessions.erase(it);
  }
  // Stopped explicitly, since another thread may still hold a reference that delays the
  // destructor. The table lock is free by now, so a running callback can still call
  // Fendrow_ForceIFrame while this waits.
  ended->Stop();
  return FENDROW_OK;
}

int32_t Fendrow_SetMsgCallBack(int32_t session, FENDROW_MSG_CALLBACK callback, int32_t user) {
  auto s = Find(session);
  if (s == nullptr) return FENDROW_ERR_PARAM;
  s->SetMsgCallBack(callback, user);
  return FENDROW_OK;
}

int32_t Fendrow_SetDataCallBack(int32_t session, FENDROW_DATA_CALLBACK callback, int32_t user) {
  auto s = Find(session);
  if (s == nullptr) return FENDROW_ERR_PARAM;
  s->SetDataCallBack(callback, user);
  return FENDROW_OK;
}

int32_t Fendrow_SetPsDataCallBack(int32_t session, FENDROW_DATA_CALLBACK callback, int32_t user) {
  auto s = Find(session);
  if (s == nullptr) return FENDROW_ERR_PARAM;
  s->SetPsDataCallBack(callback, user);
  return FENDROW_OK;
}

int32_t Fendrow_SetRtspTimeout(int32_t session, int32_t seconds) {
  auto s = Find(session);
  // A wait of zero or less is refused and the earlier setting stays.
  if (s == nullptr || seconds <= 0) return FENDROW_ERR_PARAM;
  s->SetTimeout(seconds);
  return FENDROW_OK;
}

int32_t Fendrow_Start(int32_t session, int32_t, const char* url, const char* clientName, int32_t transport,
                      const char* user, const char* password) {
  auto s = Find(session);
  if (s == nullptr) return FENDROW_ERR_PARAM;
  // Live play has no span, so both times are passed as 0 and the URL goes on without added query
  // fields.
  return s->Start(FendrowSession::Mode::kLive, url, clientName, transport, user, password, 0, 0);
}

int32_t Fendrow_PlayBackByTime(int32_t session, int32_t, const char* url, const char* clientName, int32_t transport,
                               const char* user, const char* password, const FENDROW_TIME* begin,
                               const FENDROW_TIME* end) {
  return StartSpan(FendrowSession::Mode::kPlayback, session, url, clientName, transport, user, password, begin, end);
}

int32_t Fendrow_DownLoad(int32_t session, int32_t, const char* url, const char* clientName, int32_t transport,
                         const char* user, const char* password, const FENDROW_TIME* begin, const FENDROW_TIME* end) {
  return StartSpan(FendrowSession::Mode::kDownload, session, url, clientName, transport, user, password, begin, end);
}

int32_t Fendrow_RandomPlayByAbs(int32_t session, const FENDROW_TIME* begin, const FENDROW_TIME* end) {
  auto s = Find(session);
  const time_t from = ToTime(begin);
  const time_t to = ToTime(end);
  // The same test as in StartSpan, so a missing or reversed span does not reach the session.
  if (s == nullptr || from < 0 || to < from) return FENDROW_ERR_PARAM;
  return s->MoveTo(from, to);
}

int32_t Fendrow_ChangeRate(int32_t session, float rate) {
  auto s = Find(session);
  // The rate is not checked here; the session's own result is handed back.
  return s == nullptr ? FENDROW_ERR_PARAM : s->ChangeRate(rate);
}

int32_t Fendrow_Pause(int32_t session) {
  auto s = Find(session);
  return s == nullptr ? FENDROW_ERR_PARAM : s->Pause();
}

int32_t Fendrow_Resume(int32_t session) {
  auto s = Find(session);
  return s == nullptr ? FENDROW_ERR_PARAM : s->Resume();
}

int32_t Fendrow_Stop(int32_t session) {
  auto s = Find(session);
  if (s == nullptr) return FENDROW_ERR_PARAM;
  // The session stays in the table with its number, unlike after Fendrow_DestroySession, so it can
  // be started again.
  s->Stop();
  return FENDROW_OK;
}

int32_t Fendrow_ForceIFrame(int32_t session) {
  // Find holds the table lock for the lookup only, and no other call here keeps it while waiting
  // on a session.
  auto s = Find(session);
  return s == nullptr ? FENDROW_ERR_PARAM : s->ForceIFrame();
}

}  // extern "C"
