// The library's calls: logins and streams by handle, each in a table of the
// process. A stream's media comes from the address the gateway answers and
// goes to the caller's stream callback with its RTP header removed.
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <sstream>
#include <string>
#include <vector>

#include "CCascConnection.h"
#include "CCascTalks.h"
#include "fendrow/fendrow.h"
#include "stovrin/stovrin.h"

namespace {

constexpr int kAnswerWaitMs = 5000;

// What a callback needs to reach the caller, and what a stop needs to undo the start: the owning
// login's handle, the Fendrow session and the index code that the STOP request names.
struct Stream {
  int login = -1;
  int session = -1;
  std::string indexCode;
  CASC_MSG_CALLBACK msgCallback = nullptr;
  CASC_STREAM_CALLBACK callback = nullptr;
  int user = 0;
};

struct Library {
  std::mutex lock;  // the tables below and the start count
  int starts = 0;
  int nextHandle = 0;
  std::map<int, std::shared_ptr<CCascConnection>> logins;
  // Guards the streams table: shared for lookups, exclusive for changes. Taking it exclusively
  // therefore waits until running callbacks have returned.
  std::shared_mutex streamLock;  // held by stream callbacks while they run
  std::map<int, Stream> streams;
};

Library& Lib() {
  static Library lib;
  return lib;
}

// Hands out a shared pointer, so the connection outlives a logout on another thread while a
// request still uses it. The table lock is released before any network wait. An unknown handle
// gives null.
std::shared_ptr<CCascConnection> LoginOf(int login) {
  std::lock_guard<std::mutex> hold(Lib().lock);
  auto it = Lib().logins.find(login);
  return it == Lib().logins.end() ? nullptr : it->second;
}

// The answer's code: "OK ..." gives 0 and the rest, "ERR <n>" gives n.
int Request(int login, const std::string& line, std::string* rest = nullptr) {
  auto connection = LoginOf(login);
  if (!connection) return CASC_ERR_HANDLE;
  std::string answer;
  if (!connection->Ask(line, answer)) return CASC_ERR_CONNECT;
  if (answer.rfind("OK", 0) == 0) {
    // Skips "OK" and the space: "OK 7" gives "7", a bare "OK" gives an empty text.
    if (rest != nullptr) *rest = answer.size() > 3 ? answer.substr(3) : std::string();
    return 0;
  }
  int code = CASC_ERR_REFUSED;
  // An answer without a number, or "ERR 0", becomes CASC_ERR_REFUSED, so that a failure cannot
  // come back as 0, which callers take for success.
  if (std::sscanf(answer.c_str(), "ERR %d", &code) != 1 || code == 0) code = CASC_ERR_REFUSED;
  return code;
}

// Texts go into request lines as one word.
bool IsWord(const char* text) {
  if (*text == '\0') return false;
  for (const char* c = text; *c != '\0'; ++c) {
    // A space would shift the words that follow in the request, and a line end would begin a
    // second request.
    if (*c <= ' ' || *c == 0x7F) return false;
  }
  return true;
}

// Finds the media inside an RTP version 2 packet. Example: a first byte of 0x92 means two CSRC
// entries and an extension, so offset is 12 + 8 = 20; an extension length of 3 words adds 4 + 12,
// giving 36. A packet of 200 bytes without padding then has 164 bytes of payload.
bool RtpPayload(const unsigned char* p, int length, int& offset, int& size) {
  if (length < 12 || (p[0] >> 6) != 2) return false;
  offset = 12 + 4 * (p[0] & 0x0F);
  if ((p[0] & 0x10) != 0) {
    if (length < offset + 4) return false;
    offset += 4 + 4 * ((p[offset + 2] << 8) | p[offset + 3]);
  }
  // With the padding bit set, the packet's last byte tells how many bytes at the end are padding,
  // itself included.
  int padding = (p[0] & 0x20) != 0 && length > 0 ? p[length - 1] : 0;
  size = length - offset - padding;
  // Header and padding lengths that add up to more than the packet make size negative, and the
  // packet is refused. Zero passes here, and OnMedia drops it.
  return size >= 0;
}

// The user value is the stream handle that CASC_StartRealStreamEx registered with the session, not
// the caller's own value, which is read from the table entry. The shared lock stays held during
// the caller's callback, so the entry cannot be erased under it.
void OnMedia(int32_t, int32_t user, int32_t type, const void* data, int32_t length) {
  std::shared_lock<std::shared_mutex> hold(Lib().streamLock);
  auto it = Lib().streams.find(user);
  if (it == Lib().streams.end() || it->second.callback == nullptr) return;
  const Stream& s = it->second;
  if (type == FENDROW_DATA_HEAD) {
    s.callback(user, CASC_STREAM_HEAD, data, length, s.user);
  } else if (type == FENDROW_DATA_MEDIA) {
    int offset = 0;
    int size = 0;
    if (RtpPayload(static_cast<const unsigned char*>(data), length, offset, size) && size > 0) {
      s.callback(user, CASC_STREAM_DATA, static_cast<const unsigned char*>(data) + offset, size, s.user);
    }
  } else if (type == FENDROW_DATA_NOTICE) {
    s.callback(user, CASC_STREAM_NOTICE, nullptr, 0, s.user);
  }
}

// A gateway message goes to every stream of the login that has a message
// callback.
void OnGatewayMessage(int login, int type, int code) {
  std::shared_lock<std::shared_mutex> hold(Lib().streamLock);
  for (const auto& [handle, stream] : Lib().streams) {
    if (stream.login == login && stream.msgCallback != nullptr) stream.msgCallback(handle, type, code, nullptr, stream.user);
  }
}

// Logins and streams draw from the same counter. After 0x7FFFFFFF it goes back to 0, because
// adding one would overflow; handles are thus never negative.
int NewHandle() {
  std::lock_guard<std::mutex> hold(Lib().lock);
  const int handle = Lib().nextHandle;
  Lib().nextHandle = handle == 0x7FFFFFFF ? 0 : handle + 1;
  return handle;
}

}  // namespace

int32_t CASC_Init() {
  std::lock_guard<std::mutex> hold(Lib().lock);
  // Only the first start initialises Fendrow; later ones just raise the count, and the matching
  // last CASC_Destroy shuts it down.
  if (Lib().starts++ == 0) Fendrow_InitLib();
  return 0;
}

int32_t CASC_Destroy() {
  std::lock_guard<std::mutex> hold(Lib().lock);
  // A surplus call must not take the count below zero, or the next CASC_Init would not start
  // Fendrow.
  if (Lib().starts == 0) return 0;
  if (--Lib().starts == 0) Fendrow_FiniLib();
  return 0;
}

int32_t CASC_Login(const CASC_LOGIN_INFO* info) {
  if (info == nullptr) return CASC_ERR_ARGUMENT;
  // The fields are fixed arrays that may be filled to the last byte without a terminator, so
  // strnlen bounds the read.
  const std::string address(info->address, strnlen(info->address, sizeof info->address));
  const std::string clientId(info->clientId, strnlen(info->clientId, sizeof info->clientId));
  const std::string version(info->clientVersion, strnlen(info->clientVersion, sizeof info->clientVersion));
  const std::string fourth(info->fourth, strnlen(info->fourth, sizeof info->fourth));
  if (!IsWord(clientId.c_str()) || !IsWord(version.c_str()) || !IsWord(fourth.c_str())) return CASC_ERR_ARGUMENT;
  auto connection = std::make_shared<CCascConnection>();
  // Taken before connecting because both handlers capture it. A login that fails leaves its number
  // unused.
  const int handle = NewHandle();
  auto onMessage = [handle](int type, int code) { OnGatewayMessage(handle, type, code); };
  if (!connection->Open(address, info->port, kAnswerWaitMs, onMessage)) return CASC_ERR_CONNECT;
  connection->SetTalkHandler([handle](const std::string& line) { CCascTalks::Instance().OnLine(handle, line); });
  std::string answer;
  if (!connection->Ask("LOGIN " + clientId + " " + version + " " + fourth, answer)) return CASC_ERR_CONNECT;
  if (answer.rfind("OK", 0) != 0) return CASC_ERR_REFUSED;
  std::lock_guard<std::mutex> hold(Lib().lock);
  // Entered only after the gateway's OK. On the earlier returns the last shared pointer goes away
  // and the destructor closes the socket.
  Lib().logins[handle] = connection;
  return handle;
}

int32_t CASC_Logout(int32_t login) {
  // The handles are gathered first because CASC_StopRealStreamEx takes the lock exclusively and
  // erases from the table being walked.
  std::vector<int> streams;
  {
    std::shared_lock<std::shared_mutex> hold(Lib().streamLock);
    for (const auto& [handle, stream] : Lib().streams) {
      if (stream.login == login) streams.push_back(handle);
    }
  }
  for (int stream : streams) CASC_StopRealStreamEx(login, stream);
  std::string rest;
  // The result is kept for the return value only: the login is removed and closed even when the
  // gateway does not answer.
  const int result = Request(login, "BYE", &rest);
  std::shared_ptr<CCascConnection> connection;
  {
    std::lock_guard<std::mutex> hold(Lib().lock);
    auto it = Lib().logins.find(login);
    // Another thread may have logged out the same handle since the request; only the one that
    // finds the entry closes the connection.
    if (it == Lib().logins.end()) return CASC_ERR_HANDLE;
    connection = it->second;
    Lib().logins.erase(it);
  }
  connection->Close();
  return result;
}

int32_t CASC_StartRealStreamEx(int32_t login, const CASC_REALSTREAM_REQ* request) {
  if (request == nullptr) return CASC_ERR_ARGUMENT;
  const std::string index(request->indexCode, strnlen(request->indexCode, sizeof request->indexCode));
  if (!IsWord(index.c_str())) return CASC_ERR_ARGUMENT;
  std::ostringstream line;
  line << "REAL " << index << ' ' << request->subStream << ' ' << request->transport << ' ' << request->receivePort;
  std::string url;
  const int code = Request(login, line.str(), &url);
  if (code != 0) return code;
  const int handle = NewHandle();
  const int session = Fendrow_CreateSession();
  if (session < 0) return CASC_ERR_STREAM;
  {
    std::unique_lock<std::shared_mutex> hold(Lib().streamLock);
    // The entry must exist before the session starts, since OnMedia drops data whose handle it
    // cannot find.
    Lib().streams[handle] = Stream{login, session, index, request->msgCallback, request->streamCallback, request->user};
  }
  Fendrow_SetDataCallBack(session, OnMedia, handle);
  const int transport = request->transport == 1 ? FENDROW_TRANSPORT_TCP : FENDROW_TRANSPORT_UDP;
  if (Fendrow_Start(session, 0, url.c_str(), "Stovrin", transport, "", "") != 0) {
    // Undoes the start in order: the session ends first, outside the lock that its callbacks need,
    // then the entry goes, and then the gateway is told to stop.
    Fendrow_DestroySession(session);
    std::unique_lock<std::shared_mutex> hold(Lib().streamLock);
    Lib().streams.erase(handle);
    Request(login, "STOP " + index);
    return CASC_ERR_STREAM;
  }
  return handle;
}

int32_t CASC_StopRealStreamEx(int32_t login, int32_t stream) {
  // A copy, so that the lock can be released before the session is destroyed. Waiting there with
  // the lock held exclusively would block the callbacks being waited for.
  Stream s;
  {
    std::shared_lock<std::shared_mutex> hold(Lib().streamLock);
    auto it = Lib().streams.find(stream);
    // A stream can be stopped only through the login that started it.
    if (it == Lib().streams.end() || it->second.login != login) return CASC_ERR_HANDLE;
    s = it->second;
  }
  // Returns after the stream's last callback, which holds the shared lock.
  Fendrow_DestroySession(s.session);
  {
    std::unique_lock<std::shared_mutex> hold(Lib().streamLock);
    Lib().streams.erase(stream);
  }
  return Request(login, "STOP " + s.indexCode);
}

int32_t CASC_PTZCtrl(int32_t login, const CASC_PTZ_CTRL* command) {
  if (command == nullptr) return CASC_ERR_ARGUMENT;
  static const char kHex[] = "0123456789abcdef";
  std::string line = "PTZ ";
  const auto* bytes = reinterpret_cast<const unsigned char*>(command);
  // Sends the whole structure as it lies in memory, two digits a byte, high half first: 0x2F
  // becomes "2f". Changing the structure's layout changes the request.
  for (size_t i = 0; i < sizeof *command; ++i) {
    line += kHex[bytes[i] >> 4];
    line += kHex[bytes[i] & 0x0F];
  }
  return Request(login, line);
}

namespace {

// Needs a length that is not negative; CASC_SendYSVoiceTalk checks this before calling.
std::string Hex(const void* data, int32_t length) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(static_cast<size_t>(length) * 2);
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (int32_t i = 0; i < length; ++i) {
    out += kHex[bytes[i] >> 4];
    out += kHex[bytes[i] & 0x0F];
  }
  return out;
}

}  // namespace

int32_t CASC_StartYSVoiceTalk(int32_t login, const CASC_TALK_REQ* request) {
  if (request == nullptr) return CASC_ERR_ARGUMENT;
  const std::string camera(request->cameraCode, strnlen(request->cameraCode, sizeof request->cameraCode));
  const std::string local(request->localAddress, strnlen(request->localAddress, sizeof request->localAddress));
  const std::string vendor(request->vendor, strnlen(request->vendor, sizeof request->vendor));
  if (!IsWord(camera.c_str()) || !IsWord(local.c_str()) || !IsWord(vendor.c_str())) return CASC_ERR_ARGUMENT;
  std::ostringstream line;
  line << "TALK " << camera << ' ' << local << ' ' << vendor << ' ' << request->timeoutMs;
  // The talk's first lines may follow its answer at once: they wait for the
  // entry. A login carries one talk request at a time.
  std::unique_lock<std::shared_mutex> hold(CCascTalks::Instance().Lock());
  std::string rest;
  // Sent with the talks' lock held, so the wait for the gateway's answer also holds up whoever
  // else needs that lock.
  const int code = Request(login, line.str(), &rest);
  // The gateway's own codes are positive, as sessions are.
  if (code != 0) return code > 0 ? CASC_ERR_REFUSED : code;
  int session = 0;
  // The answer must begin with a positive number: "OK 7" yields session 7, while "OK" alone or "OK
  // 0" counts as refused.
  if (std::sscanf(rest.c_str(), "%d", &session) != 1 || session <= 0) return CASC_ERR_REFUSED;
  // The lock taken above is still held here and is released on return.
  CCascTalks::Instance().AddLocked(login, session, *request);
  return session;
}

int32_t CASC_SendYSVoiceTalk(int32_t login, int32_t session, const CASC_TALK_DATA* audio) {
  if (audio == nullptr || audio->data == nullptr || audio->length <= 0) return CASC_ERR_ARGUMENT;
  if (!CCascTalks::Instance().Has(login, session)) return CASC_ERR_HANDLE;
  // Hex keeps the audio free of spaces and line ends, at twice the size: 160 bytes become 320
  // digits. The call returns once the gateway has answered or the connection has failed.
  return Request(login, "VOICE " + std::to_string(session) + " " + Hex(audio->data, audio->length));
}

int32_t CASC_StopYSVoiceTalk(int32_t login, int32_t session) {
  // The entry is removed before the gateway is told, so a failed TALKSTOP request does not bring
  // it back.
  if (!CCascTalks::Instance().Remove(login, session)) return CASC_ERR_HANDLE;
  return Request(login, "TALKSTOP " + std::to_string(session));
}
