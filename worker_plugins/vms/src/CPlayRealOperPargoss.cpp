/*
 * Plays a live view through a gateway login that is made on first use and outlives the single
 * stream. For one device type, the gateway must first grant the preview over a separate TCP
 * connection, which then stays open to carry the stop notice. An open m_noticeSocket therefore
 * means that a stop notice is still owed, and m_stream is -1 while no stream runs. Starting and
 * stopping both hold m_lock, so the two never overlap.
 */
#include "CPlayRealOperPargoss.h"

#include <sys/select.h>

#include <chrono>
#include <cstring>

#include "PreviewNotice.h"
#include "TarrowenLog.h"
#include "codepage/codepage.h"
#include "dovane/dovane.h"
#include "pargoss/pargoss_client.h"

using codepage::CopyField;

namespace {

constexpr int kNoticeDeviceType = 10060;
constexpr uint32_t kNoticeTimeoutMs = 5000;

// The length is bounded by the array's width, so a field filled to its last byte without a
// terminator is read correctly.
std::string Field(const char* text, size_t width) { return std::string(text, strnlen(text, width)); }

}  // namespace

// The order matters: stopping the stream still uses m_login, so the logout comes last.
CPlayRealOperPargoss::~CPlayRealOperPargoss() {
  StopRealStream();
  Logout();
}

// Maps the library's block types to the host's, for example 4 to PLUGIN_DATA_MEDIA. A type outside
// 1 to 5 goes on with its number unchanged.
void CPlayRealOperPargoss::OnStreamCallBack(int type, const void* data, int length, int user) {
  int hostType = type;
  if (type == 1) hostType = PLUGIN_DATA_HEADER;
  if (type == 2 || type == 4) hostType = PLUGIN_DATA_MEDIA;
  if (type == 3 || type == 5) hostType = PLUGIN_DATA_OTHER;
  COperTable::With(user, [&](CPlayRealOperBase& oper) {
    static_cast<CPlayRealOperPargoss&>(oper).OnStreamData(hostType, data, length);
  });
}

// The lock is recursive because StopRealStream takes it again within this call. The login comes
// before everything that touches a stream, since its handle is needed for both stopping and
// starting one.
int CPlayRealOperPargoss::StartRealStream(const VmsPlayRealParam& param) {
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  TakeCamera(param);
  m_deviceIndexCode = Field(param.deviceIndexCode, sizeof param.deviceIndexCode);
  if (!EnsureLogin("CPlayRealOperPargoss::StartRealStream")) return PLUGIN_ERR_GATEWAY_LOGIN;
  // A running stream ends before the new notice: its stop notice would
  // otherwise withdraw the preview just granted.
  StopRealStream();
  if (param.deviceType == kNoticeDeviceType) {
    // A refused or unanswered notice ends the start here with the notice's own result, and no
    // stream is requested.
    const int notice = CallForStartResponse();
    if (notice != 0) return notice;
  }
  PARGOSS_STREAM_INFO request{};
  CopyField(request.cameraIndexCode, m_cameraIndexCode);
  CopyField(request.clientName, "Fendrow");
  request.callback = OnStreamCallBack;
  request.user = Handle();
  request.transport = param.transport;
  // The library gets only 0 or 1: a stream number of 2, for example, also selects the sub stream.
  request.subStream = param.stream != 0 ? 1 : 0;
  m_stream = PARGOSS_StartStream(m_login, &request);
  if (m_stream < 0) {
    TARROWEN_LOG(5, "CPlayRealOperPargoss::StartRealStream", "camindexcode: %s PARGOSS_StartStream Fail, errorcode %d",
                 m_cameraIndexCode.c_str(), PARGOSS_GetLastError());
    // Any negative result is stored as -1. If a preview was granted, its socket stays open, and
    // the next StopRealStream sends the stop notice.
    m_stream = -1;
    return PLUGIN_ERR_GATEWAY_STREAM;
  }
  TARROWEN_LOG(3, "CPlayRealOperPargoss::StartRealStream", "camindexcode: %s PARGOSS_StartStream Sucess",
               m_cameraIndexCode.c_str());
  return PLUGIN_OK;
}

int CPlayRealOperPargoss::StopRealStream() {
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  // The stop notice's result is not looked at: the stream is stopped whether or not the notice
  // could be sent. With neither a socket nor a stream, the call does nothing and succeeds, so it
  // may be repeated.
  if (m_noticeSocket >= 0) CallForStop();
  if (m_stream >= 0) PARGOSS_StopStream(m_login, m_stream);
  m_stream = -1;
  return PLUGIN_OK;
}

// Connects, sends the start notice and waits for the answer, returning 0 only when the preview is
// granted. On every other path the socket is closed and set back to -1, so that CallForStop has
// nothing to send.
int CPlayRealOperPargoss::CallForStartResponse() {
  const char* method = "CPlayRealOperPargoss::CallForStartResponse";
  // A socket can be left over from a stop notice that could not be sent, because CallForStop keeps
  // it in that case.
  if (m_noticeSocket >= 0) {
    DOVANE_CloseSocket(m_noticeSocket, 0);
    m_noticeSocket = -1;
  }
  m_noticeSocket = DOVANE_CreateSocket(DOVANE_AF_INET, DOVANE_SOCK_STREAM, 0);
  if (m_noticeSocket < 0) {
    TARROWEN_LOG(5, method, "Conn Pargoss DOVANE_CreateSocket Fail");
    m_noticeSocket = -1;
    return PLUGIN_ERR_NOTICE_CONNECT;
  }
  DOVANE_ADDR address{};
  DOVANE_MakeAddrByString(DOVANE_AF_INET, m_gatewayAddress.c_str(), static_cast<uint16_t>(m_gatewayPort), &address);
  if (DOVANE_ConnectWithTimeOut(m_noticeSocket, &address, kNoticeTimeoutMs) != 0) {
    TARROWEN_LOG(5, method, "Conn Pargoss %s:%d DOVANE_ConnectWithTimeOut Fail", m_gatewayAddress.c_str(),
                 m_gatewayPort);
    DOVANE_CloseSocket(m_noticeSocket, 0);
    m_noticeSocket = -1;
    return PLUGIN_ERR_NOTICE_CONNECT;
  }
  int result = SendNotice(1);
  if (result == 0) result = WaitForAnswer();
  // A preview the gateway did not grant needs no stop notice.
  if (result != 0) {
    DOVANE_CloseSocket(m_noticeSocket, 0);
    m_noticeSocket = -1;
  }
  return result;
}

// Sends over the connection that the start notice opened and waits for no answer. If sending
// fails, the socket is kept, so a later stop tries again.
int CPlayRealOperPargoss::CallForStop() {
  if (m_noticeSocket < 0) return PLUGIN_OK;
  const int sent = SendNotice(0);
  if (sent != 0) return sent;
  DOVANE_CloseSocket(m_noticeSocket, 0);
  m_noticeSocket = -1;
  return PLUGIN_OK;
}

int CPlayRealOperPargoss::SendNotice(int isEnable) {
  const std::string xml = PreviewNotice::BuildXml(m_deviceIndexCode, m_sequence, isEnable);
  const std::string frame = PreviewNotice::BuildFrame(xml, m_sequence);
  // The text and the frame carry the same number, so it is raised only after both are built. It
  // rises even when sending fails: the first start notice has 1 and its stop notice 2.
  ++m_sequence;
  // Only the log gets the GBK text; the frame is built from the UTF-8 original.
  const std::string logged = codepage::Utf8ToGbk(xml);
  if (frame.empty() ||
      DOVANE_Sendn(m_noticeSocket, frame.data(), static_cast<int32_t>(frame.size()), kNoticeTimeoutMs) < 1) {
    TARROWEN_LOG(5, "CPlayRealOperPargoss::SendNotice", "Pargoss Send Fail: %s ", logged.c_str());
    return PLUGIN_ERR_NOTICE_SEND;
  }
  TARROWEN_LOG(3, "CPlayRealOperPargoss::SendNotice", "Pargoss Send Sucess: %s", logged.c_str());
  return PLUGIN_OK;
}

// Waits up to noticeWaitMs for the answer, in rounds of at most 5.005 seconds. With 8000 ms, the
// first select waits 5.005 seconds and the second the remaining 2.995, as timeval{2, 995000}. The
// steady clock keeps the limit unaffected by changes to the system time.
int CPlayRealOperPargoss::WaitForAnswer() {
  const auto begin = std::chrono::steady_clock::now();
  const auto limit = std::chrono::milliseconds(m_settings.noticeWaitMs);
  char answer[PreviewNotice::kFrameSize];
  int received = 0;
  while (std::chrono::steady_clock::now() - begin < limit) {
    // select overwrites the set with its result, so it is filled anew in each round.
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(m_noticeSocket, &readable);
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(limit - (std::chrono::steady_clock::now() - begin));
    timeval wait{5, 5000};
    if (left.count() < 5005000) wait = timeval{static_cast<time_t>(left.count() / 1000000),
                                               static_cast<suseconds_t>(left.count() % 1000000)};
    const int ready = select(m_noticeSocket + 1, &readable, nullptr, nullptr, &wait);
    if (ready < 0) return PLUGIN_ERR_NOTICE_SEND;
    if (ready == 0) continue;
    std::memset(answer, 0, sizeof answer);
    received = DOVANE_Recv(m_noticeSocket, answer, sizeof answer);
    // A gateway that closed the connection will not answer any more.
    if (received <= 0) return PLUGIN_ERR_NOTICE_SEND;
    break;
  }
  // Reached without data only when the time ran out; this gets a different error from a broken
  // connection.
  if (received <= 0) return PLUGIN_ERR_SESSION;
  std::string xml;
  const int result = PreviewNotice::ReadAnswer(answer, received, xml);
  TARROWEN_LOG(3, "CPlayRealOperPargoss::WaitForAnswer", "%s%s", codepage::Utf8ToGbk("PARGOSS Call Response：").c_str(),
               xml.c_str());
  return result;
}
