// The session's time rules: the SDP range, progress reports and time-outs.
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "CRtpSession.h"
#include "PlugState.h"

namespace {

constexpr unsigned kRtcpTimeOutMs = 45000;
// 12 hours; a played time of this or more is not reported.
constexpr int kMaxPlayedSeconds = 43200;

// The 16 characters YYYYMMDD"T"HHMMSS"Z" after key, or "".
std::string FindSdpTime(const std::string& sdp, const char* key) {
  const size_t at = sdp.find(key);
  if (at == std::string::npos) return "";
  const size_t t = sdp.find('T', at);
  // Keeps t - 8 from falling before the key, so the index and substr below stay within the text.
  if (t == std::string::npos || t < at + 8) return "";
  const size_t z = sdp.find('Z', t);
  // Z must come 7 after T, leaving six characters for the clock; with the eight before T that
  // makes 8 + 1 + 6 + 1 = 16.
  if (z == std::string::npos || z - t != 7 || sdp[t - 8] != '2') return "";
  return sdp.substr(t - 8, 16);
}

time_t LocalTime(const std::string& text) {
  const long date = strtol(text.c_str(), nullptr, 10);
  // Offset 9 skips the date and the T, and strtol stops at the Z. A clock of 153045 splits into
  // 15, 30 and 45.
  const long clock = strtol(text.c_str() + 9, nullptr, 10);
  tm local{};
  local.tm_year = static_cast<int>(date / 10000) - 1900;
  local.tm_mon = static_cast<int>(date / 100 % 100) - 1;
  local.tm_mday = static_cast<int>(date % 100);
  local.tm_hour = static_cast<int>(clock / 10000);
  local.tm_min = static_cast<int>(clock / 100 % 100);
  local.tm_sec = static_cast<int>(clock % 100);
  // Lets mktime work out whether daylight saving applies.
  local.tm_isdst = -1;
  return mktime(&local);
}

}  // namespace

int CRtpSession::ParseSdpTime(const char* sdp) {
  if (sdp == nullptr) return -1;
  const std::string text(sdp);
  const std::string begin = FindSdpTime(text, "begintime:");
  const std::string end = FindSdpTime(text, "endtime:");
  if (begin.empty() || end.empty()) return -1;
  // One second less than the span: 60 s gives 59, and a span of 1 s gives 0, which is refused. The
  // value stays in range_ even then, so its users test for more than 0.
  range_ = static_cast<int>(LocalTime(end) - LocalTime(begin) - 1);
  if (range_ <= 0) return -1;
  QOR_INFO("playbak or downlownd time range, %s - %s, %d", begin.c_str(), end.c_str(), range_);
  return 0;
}

void CRtpSession::GetCrrentTime() {
  if (!firstDataSeen_ || m_iSessionOpenMode == 0 || m_pMsgCbf == nullptr) {
    QOR_LOG(4, "return GetCrrentTime m_nFirstDataTime[%d] m_iSessionOpenMode[%d].", static_cast<int>(m_nFirstDataTime),
            m_iSessionOpenMode);
    return;
  }
  if (m_iSessionOpenMode == 2) {
    // Unsigned subtraction holds when the tick count wraps: from 0xFFFFFF00 to 0x00000300 is
    // 0x400, 1024 ms, so 1 s.
    const int seconds = static_cast<int>((QorTick() - m_nFirstDataTime) / 1000);
    if (seconds < 1) return;
    CallMsg(7, seconds, "Download Time(s)");
    QOR_INFO("SessionId: %d, Download Time(s): %d", id_, seconds);
    // The end of the range is told once; the host decides when to stop.
    if (range_ > 0 && seconds >= range_ && !rangeOverReported_) {
      rangeOverReported_ = true;
      CallMsg(8, 0, "Download Over by time range");
      QOR_INFO("SessionId: %d, Download Over by time range, range: %d, %d", id_, range_, seconds);
      QOR_LOG(4, "SessionId: %d, Download Over by time range, range: %d, %d", id_, range_, seconds);
    }
    return;
  }
  const int played = PlayedTime();
  QOR_LOG(1, "get played time [%d].", played);
  // An unchanged time is not reported again at the next scan.
  if (played <= 0 || played >= kMaxPlayedSeconds || played == lastPlayedTime_) return;
  CallMsg(7, played, "PlayBack Time(s)");
  QOR_INFO("SessionId: %d, PlayBack Time(s): %d", id_, played);
  lastPlayedTime_ = played;
  if (range_ > 0 && played >= range_ && !rangeOverReported_) {
    rangeOverReported_ = true;
    CallMsg(8, 0, "PlayBack Over by time range");
    QOR_INFO("SessionId: %d, PlayBack Over by time range, range: %d, %d", id_, range_, played);
    QOR_LOG(4, "SessionId: %d, PlayBack Over by time range, range: %d, %d", id_, range_, played);
  }
}

bool CRtpSession::IsTimeOut() {
  // Progress goes first, so the last figures can reach the host even in the pass that closes the
  // session.
  GetCrrentTime();
  // exchange takes the count and clears it in one step, so a packet arriving meanwhile counts in
  // the next pass.
  if (m_pMsgCbf != nullptr) CallMsg(2, packetCount_.exchange(0), nullptr);
  int streamTimeOut = Plug().config.streamTimeOut;
  if (streamTimeOut < 1) streamTimeOut = 5;
  const unsigned now = QorTick();
  if (now - lastDataTime_ >= static_cast<unsigned>(streamTimeOut) * 1000u) {
    // A pause falls through to the RTCP test, which also leaves paused sessions open.
    if (m_bPause) {
      QOR_INFO("m_bPause == true, %d", id_);
      QOR_LOG(4, "m_bPause == true, %d", id_);
    } else if (m_pMsgCbf == nullptr) {
      QOR_INFO("m_pMsgCbf != NULL, %d", id_);
      QOR_LOG(4, "m_pMsgCbf != NULL, %d", id_);
      return true;
    } else {
      // The host is told before true is returned, since Stop, which Scan then calls, clears the
      // callback.
      if (m_iSessionOpenMode == 1 || m_iSessionOpenMode == 2) {
        CallMsg(8, 0, "PlayBack Over by time out");
        QOR_INFO("SessionId: %d, PlayBack Over by time out", id_);
      } else {
        CallMsg(1, 1, nullptr);
      }
      QOR_ERROR("SessionId: %d, time out", id_);
      QOR_LOG(4, "SessionId: %d, time out", id_);
      SetLastErr(SORRELIN_ERR_TIMEOUT);
      return true;
    }
  }
  // A second, separate limit, used only when timeOut is 1: with no RTCP for 45 s the session
  // closes even while data still arrives.
  if (Plug().config.timeOut == 1 && now - lastRtcpTime_ >= kRtcpTimeOutMs && !m_bPause) {
    if (m_pMsgCbf != nullptr) {
      CallMsg(1, 1, nullptr);
      QOR_ERROR("SessionId: %d, rtcp time out", id_);
      QOR_LOG(4, "SessionId: %d, rtcp time out", id_);
      SetLastErr(SORRELIN_ERR_TIMEOUT);
    }
    return true;
  }
  return false;
}
