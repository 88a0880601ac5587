// The library's calls: logins and streams by handle, each in a table of the
// process. A stream's media comes from the address the gateway answers and
// goes to the caller's stream callback with its RTP header removed, or, for
// a request that names a play window and no stream callback, to the
// player library that the worker draws with, which draws it there.
#include <cctype>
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
#include "gorsuth/gorsuth.h"
#include "stovrin/stovrin.h"

namespace {

// Given to Open, where it bounds the connect, each send and the wait for an answer.
constexpr int kAnswerWaitMs = 5000;
constexpr uint32_t kPlayerBuffer = 8u << 20;

// One live view or playback, kept under its handle in Library::streams. Functions copy it out to
// work without the lock; the copies share the recording, so its file closes when the last of them
// is gone.
struct Stream {
  int login = -1;
  int session = -1;
  std::string indexCode;
  bool playback = false;
  // Kept because a seek has to name the end of the span again.
  FENDROW_TIME end{};  // of a playback's span
  bool paused = false;
  float rate = 1.0F;
  int player = -1;  // the player library's port drawing into the request's window
  std::shared_ptr<std::FILE> record;  // local recording of the media payloads
  CASC_MSG_CALLBACK msgCallback = nullptr;
  CASC_STREAM_CALLBACK callback = nullptr;
  int user = 0;
};

struct Query {
  int login = -1;
  CASC_MSG_CALLBACK callback = nullptr;
  int user = 0;
};

// The process-wide state. No function below itself takes one of these locks while it holds
// another, so there is no lock order to keep.
struct Library {
  std::mutex lock;  // the tables below and the start count
  int starts = 0;
  // Logins, streams and queries draw from this one counter.
  int nextHandle = 0;
  std::map<int, std::shared_ptr<CCascConnection>> logins;
  std::shared_mutex streamLock;  // held by stream callbacks while they run
  std::map<int, Stream> streams;
  std::mutex queryLock;
  std::map<int, Query> queries;  // record queries waiting for answers
};

Library& Lib() {
  static Library lib;
  return lib;
}

// Returns a share of the connection, so it stays alive through a request even if a logout takes it
// out of the table meanwhile.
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
    // "OK 42" gives "42": three characters are skipped, the two letters and the space. A bare "OK"
    // gives an empty rest.
    if (rest != nullptr) *rest = answer.size() > 3 ? answer.substr(3) : std::string();
    return 0;
  }
  int code = CASC_ERR_REFUSED;
  // "ERR 0" and unreadable answers become a refusal, so that a failure cannot pass for the 0 of
  // success.
  if (std::sscanf(answer.c_str(), "ERR %d", &code) != 1 || code == 0) code = CASC_ERR_REFUSED;
  return code;
}

// Texts go into request lines as one word.
bool IsWord(const char* text) {
  // An empty text would vanish from the line and shift the words after it.
  if (*text == '\0') return false;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c <= ' ' || *c == 0x7F) return false;
  }
  return true;
}

// Finds the payload of an RTP packet from its header and trailing padding. A packet of 172 bytes
// that starts with 0x80 has neither extras nor padding: offset 12, size 160. False means too
// short, not version 2, or lengths that exceed the packet.
bool RtpPayload(const unsigned char* p, int length, int& offset, int& size) {
  if (length < 12 || (p[0] >> 6) != 2) return false;
  // The low four bits count contributing sources of 4 bytes each: 0x82 gives 12 + 8 = 20.
  offset = 12 + 4 * (p[0] & 0x0F);
  if ((p[0] & 0x10) != 0) {
    if (length < offset + 4) return false;
    // The extension's length counts 32-bit words after its own 4-byte header, so a length of 2
    // adds 4 + 8 = 12.
    offset += 4 + 4 * ((p[offset + 2] << 8) | p[offset + 3]);
  }
  // The last byte of a padded packet tells how many padding bytes there are, itself included.
  int padding = (p[0] & 0x20) != 0 && length > 0 ? p[length - 1] : 0;
  size = length - offset - padding;
  return size >= 0;
}

// Receives a session's media; `user` is the stream's handle. The shared lock is held until the
// caller's callback returns, so that callback must not start or stop a stream or a recording:
// those take the lock exclusively and would wait for it.
void OnMedia(int32_t, int32_t user, int32_t type, const void* data, int32_t length) {
  std::shared_lock<std::shared_mutex> hold(Lib().streamLock);
  auto it = Lib().streams.find(user);
  if (it == Lib().streams.end()) return;
  const Stream& s = it->second;
  // Player and recording are fed apart from the caller's callback, so a recording also works for a
  // stream that has one.
  if ((s.player >= 0 || s.record) && type == FENDROW_DATA_MEDIA) {
    int offset = 0;
    int size = 0;
    if (RtpPayload(static_cast<const unsigned char*>(data), length, offset, size) && size > 0) {
      const auto* payload = static_cast<const uint8_t*>(data) + offset;
      if (s.player >= 0) DB33_Tuvesk_InputData(s.player, payload, static_cast<uint32_t>(size));
      // Payloads are written one after another, with no header or length between them.
      if (s.record) std::fwrite(payload, 1, static_cast<size_t>(size), s.record.get());
    }
  }
  if (s.callback == nullptr) return;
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
  // Runs on the login's reader thread with the lock held. A message callback must not send a
  // request, since its answer would have to come through this same thread.
  std::shared_lock<std::shared_mutex> hold(Lib().streamLock);
  for (const auto& [handle, stream] : Lib().streams) {
    if (stream.login == login && stream.msgCallback != nullptr) stream.msgCallback(handle, type, code, nullptr, stream.user);
  }
}

int NewHandle() {
  std::lock_guard<std::mutex> hold(Lib().lock);
  const int handle = Lib().nextHandle;
  // Wraps from the largest int to 0, so handles are never negative.
  Lib().nextHandle = handle == 0x7FFFFFFF ? 0 : handle + 1;
  return handle;
}

std::string Unhex(const std::string& hex) {
  std::string out;
  // Works in pairs and leaves out an odd last digit: "4a6" gives the one character 0x4a. A pair
  // that is not hex makes the whole result empty.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    const int high = std::isxdigit(static_cast<unsigned char>(hex[i])) ? std::stoi(hex.substr(i, 1), nullptr, 16) : -1;
    const int low = std::isxdigit(static_cast<unsigned char>(hex[i + 1])) ? std::stoi(hex.substr(i + 1, 1), nullptr, 16) : -1;
    if (high < 0 || low < 0) return std::string();
    out += static_cast<char>(high * 16 + low);
  }
  return out;
}

std::string Hex(const void* data, size_t length) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(length * 2);
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < length; ++i) {
    out += kHex[bytes[i] >> 4];
    out += kHex[bytes[i] & 0x0F];
  }
  return out;
}

// "HIST <query> <code> <document in hex, or ->": one answer of a record
// query, on the login's dispatch thread. A query is known until its login
// ends: the gateway may answer after a final answer without a document.
void OnHistoryAnswer(const std::string& line) {
  std::istringstream words(line);
  std::string verb;
  std::string hex;
  int handle = -1;
  int code = 0;
  if (!(words >> verb >> handle >> code >> hex)) return;
  Query query;
  {
    std::lock_guard<std::mutex> hold(Lib().queryLock);
    auto it = Lib().queries.find(handle);
    if (it == Lib().queries.end()) return;
    // Copied so that the callback runs without queryLock and may start another query, which takes
    // that lock.
    query = it->second;
  }
  if (query.callback == nullptr) return;
  const std::string document = hex == "-" ? std::string() : Unhex(hex);
  // "-" arrives as a null document, unreadable hex as an empty one. The text lives only until the
  // callback returns.
  query.callback(handle, 2, code, hex == "-" ? nullptr : document.c_str(), query.user);
}

// A field filled to its last byte has no terminator, so the length is bounded by the field's size.
std::string Text(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// Local calendar fields of a gateway time text; false unless all six are there.
bool TimeOf(const std::string& text, FENDROW_TIME& time) {
  // The widths split digits that run together: 093015 after the T gives 9, 30 and 15. Only the six
  // numbers are counted, so a missing Z goes unnoticed.
  return std::sscanf(text.c_str(), "%4d%2d%2dT%2d%2d%2dZ", &time.year, &time.month, &time.day, &time.hour,
                     &time.minute, &time.second) == 6;
}

// What a start needs, filled by the live and playback calls and read by StartStream. The begin and
// end times matter for a playback only.
struct StreamStart {
  std::string line;  // the request to the gateway
  int playWnd = 0;   // drawn by the library when there is no stream callback
  std::string indexCode;
  CASC_MSG_CALLBACK msgCallback = nullptr;
  CASC_STREAM_CALLBACK streamCallback = nullptr;
  int user = 0;
  int transport = 0;
  bool playback = false;
  bool download = false;
  FENDROW_TIME begin{};
  FENDROW_TIME end{};
};

// The worker's player library decodes and draws the stream into the window.
int OpenPlayer(int window) {
  int32_t port = -1;
  if (DB33_Tuvesk_GetPort(&port) == 0) return -1;
  // The first step that fails stops the chain, and the port is given back before returning -1.
  if (DB33_Tuvesk_SetStreamOpenMode(port, DB33_TUVESK_STREAM_REALTIME) == 0 ||
      DB33_Tuvesk_OpenStream(port, nullptr, 0, kPlayerBuffer) == 0 ||
      DB33_Tuvesk_Play(port, static_cast<DB33_HWND>(window)) == 0) {
    DB33_Tuvesk_CloseStream(port);
    DB33_Tuvesk_FreePort(port);
    return -1;
  }
  return port;
}

void ClosePlayer(int port) {
  // Takes the -1 of a stream without a player, so callers need not test for it.
  if (port < 0) return;
  DB33_Tuvesk_Stop(port);
  DB33_Tuvesk_CloseStream(port);
  DB33_Tuvesk_FreePort(port);
}

// Starts a stream in a fixed order: the gateway's answer gives the media URL, then come player,
// session, table entry and media. A failure after the gateway agreed undoes the local steps and
// sends the matching stop, so the gateway does not keep a stream that nobody takes.
int StartStream(int login, const StreamStart& start) {
  std::string url;
  const int code = Request(login, start.line, &url);
  // The gateway's own codes are positive, as stream handles are.
  if (code != 0) return code > 0 ? CASC_ERR_REFUSED : code;
  const int handle = NewHandle();
  // With a stream callback the play window is ignored and no player is opened.
  const bool draws = start.playWnd != 0 && start.streamCallback == nullptr;
  const int player = draws ? OpenPlayer(start.playWnd) : -1;
  // A player that was wanted but failed to open skips the session and shares its failure path.
  const int session = draws && player < 0 ? -1 : Fendrow_CreateSession();
  if (session < 0) {
    ClosePlayer(player);
    Request(login, (start.playback ? "PBSTOP " : "STOP ") + start.indexCode);
    return CASC_ERR_STREAM;
  }
  {
    // The entry must stand before the callback is set and the media starts; OnMedia drops data for
    // a handle it does not find.
    std::unique_lock<std::shared_mutex> hold(Lib().streamLock);
    Stream& stream = Lib().streams[handle];
    stream.login = login;
    stream.session = session;
    stream.indexCode = start.indexCode;
    stream.playback = start.playback;
    stream.end = start.end;
    stream.msgCallback = start.msgCallback;
    stream.callback = start.streamCallback;
    stream.user = start.user;
    stream.player = player;
  }
  // The handle is passed rather than a pointer, so a callback after the erase finds no entry
  // instead of a dead stream.
  Fendrow_SetDataCallBack(session, OnMedia, handle);
  const int transport = start.transport == 1 ? FENDROW_TRANSPORT_TCP : FENDROW_TRANSPORT_UDP;
  int started;
  if (!start.playback) {
    started = Fendrow_Start(session, 0, url.c_str(), "Stovrin", transport, "", "");
  } else if (start.download) {
    started = Fendrow_DownLoad(session, 0, url.c_str(), "Stovrin", transport, "", "", &start.begin, &start.end);
  } else {
    started = Fendrow_PlayBackByTime(session, 0, url.c_str(), "Stovrin", transport, "", "", &start.begin, &start.end);
  }
  if (started != 0) {
    // The session goes before the player, so that no callback feeds a closed port. The lock is not
    // held here, as a callback still running needs it.
    Fendrow_DestroySession(session);
    ClosePlayer(player);
    {
      std::unique_lock<std::shared_mutex> hold(Lib().streamLock);
      Lib().streams.erase(handle);
    }
    Request(login, (start.playback ? "PBSTOP " : "STOP ") + start.indexCode);
    return CASC_ERR_STREAM;
  }
  return handle;
}

int StopStream(int login, int stream, bool playback) {
  Stream s;
  {
    std::shared_lock<std::shared_mutex> hold(Lib().streamLock);
    auto it = Lib().streams.find(stream);
    // The kind must match too. CASC_Logout relies on this when it tries the live stop first and
    // the playback stop after CASC_ERR_HANDLE.
    if (it == Lib().streams.end() || it->second.login != login || it->second.playback != playback) return CASC_ERR_HANDLE;
    // Copied so that the lock is free again before the session is destroyed, which waits for
    // callbacks that take the same lock.
    s = it->second;
  }
  // Returns after the stream's last callback, which holds the shared lock.
  Fendrow_DestroySession(s.session);
  ClosePlayer(s.player);
  {
    std::unique_lock<std::shared_mutex> hold(Lib().streamLock);
    // A recording still running stays open through the copy in `s` and closes when this function
    // returns.
    Lib().streams.erase(stream);
  }
  // The local side is gone by now whatever the gateway answers, so an error here does not mean
  // that the stream still runs.
  return Request(login, (playback ? "PBSTOP " : "STOP ") + s.indexCode);
}

// The media rate of a speed text: 1 normal, 2/4/8 fast, -2/-4/-8 slow.
bool RateOf(const std::string& speed, float& rate) {
  static const std::map<std::string, float> kRates = {{"0.125", -8.0F}, {"0.25", -4.0F}, {"0.5", -2.0F}, {"1", 1.0F},
                                                      {"2", 2.0F},      {"4", 4.0F},     {"8", 8.0F}};
  // The text must match a key exactly: "0.5" gives -2, while "1.0" is refused.
  auto it = kRates.find(speed);
  if (it == kRates.end()) return false;
  rate = it->second;
  return true;
}

}  // namespace

int32_t CASC_Init() {
  std::lock_guard<std::mutex> hold(Lib().lock);
  // Starts are counted, and just the first one sets up the media library; CASC_Destroy takes it
  // down when the count is back at 0.
  if (Lib().starts++ == 0) Fendrow_InitLib();
  return 0;
}

int32_t CASC_Destroy() {
  std::lock_guard<std::mutex> hold(Lib().lock);
  // A surplus call is ignored, which keeps the count from going below zero.
  if (Lib().starts == 0) return 0;
  if (--Lib().starts == 0) Fendrow_FiniLib();
  return 0;
}

int32_t CASC_Login(const CASC_LOGIN_INFO* info) {
  if (info == nullptr) return CASC_ERR_ARGUMENT;
  const std::string address(info->address, strnlen(info->address, sizeof info->address));
  const std::string clientId(info->clientId, strnlen(info->clientId, sizeof info->clientId));
  const std::string version(info->clientVersion, strnlen(info->clientVersion, sizeof info->clientVersion));
  const std::string fourth(info->fourth, strnlen(info->fourth, sizeof info->fourth));
  // These go unquoted into the LOGIN line, where a space or line break would change the request.
  if (!IsWord(clientId.c_str()) || !IsWord(version.c_str()) || !IsWord(fourth.c_str())) return CASC_ERR_ARGUMENT;
  auto connection = std::make_shared<CCascConnection>();
  const int handle = NewHandle();
  // Captures the handle and not the connection, which would otherwise own itself through its
  // handler and never be freed.
  auto onMessage = [handle](int type, int code) { OnGatewayMessage(handle, type, code); };
  if (!connection->Open(address, info->port, kAnswerWaitMs, onMessage)) return CASC_ERR_CONNECT;
  // Both handlers are set before the login is asked for, so lines that follow its answer at once
  // find them.
  connection->SetTalkHandler([handle](const std::string& line) { CCascTalks::Instance().OnLine(handle, line); });
  connection->SetHistoryHandler(OnHistoryAnswer);
  std::string answer;
  // On a failure from here on, the last share of the connection goes and its destructor closes it.
  if (!connection->Ask("LOGIN " + clientId + " " + version + " " + fourth, answer)) return CASC_ERR_CONNECT;
  if (answer.rfind("OK", 0) != 0) return CASC_ERR_REFUSED;
  std::lock_guard<std::mutex> hold(Lib().lock);
  Lib().logins[handle] = connection;
  return handle;
}

int32_t CASC_Logout(int32_t login) {
  // The handles are collected first, because stopping a stream takes the lock exclusively and
  // erases from the map.
  std::vector<int> streams;
  {
    std::shared_lock<std::shared_mutex> hold(Lib().streamLock);
    for (const auto& [handle, stream] : Lib().streams) {
      if (stream.login == login) streams.push_back(handle);
    }
  }
  for (int stream : streams) {
    if (CASC_StopRealStreamEx(login, stream) == CASC_ERR_HANDLE) CASC_StopPlayBackEx(login, stream);
  }
  {
    std::lock_guard<std::mutex> hold(Lib().queryLock);
    // Answers that still arrive find no query and are dropped.
    std::erase_if(Lib().queries, [&](const auto& entry) { return entry.second.login == login; });
  }
  std::string rest;
  // Must come before the erase below, since Request finds the connection through the table.
  const int result = Request(login, "BYE", &rest);
  std::shared_ptr<CCascConnection> connection;
  {
    std::lock_guard<std::mutex> hold(Lib().lock);
    auto it = Lib().logins.find(login);
    // Of two logouts at the same time, the later one ends here, so the connection is closed once.
    if (it == Lib().logins.end()) return CASC_ERR_HANDLE;
    connection = it->second;
    Lib().logins.erase(it);
  }
  // Closed without Lib().lock: Close waits for the connection's threads, and a history handler may
  // need that lock to send a request.
  connection->Close();
  return result;
}

int32_t CASC_StartRealStreamEx(int32_t login, const CASC_REALSTREAM_REQ* request) {
  if (request == nullptr) return CASC_ERR_ARGUMENT;
  StreamStart start;
  start.indexCode = Text(request->indexCode, sizeof request->indexCode);
  if (!IsWord(start.indexCode.c_str())) return CASC_ERR_ARGUMENT;
  std::ostringstream line;
  line << "REAL " << start.indexCode << ' ' << request->subStream << ' ' << request->transport << ' '
       << request->receivePort;
  start.line = line.str();
  start.msgCallback = request->msgCallback;
  start.streamCallback = request->streamCallback;
  start.user = request->user;
  start.transport = request->transport;
  start.playWnd = request->playWnd;
  return StartStream(login, start);
}

int32_t CASC_StopRealStreamEx(int32_t login, int32_t stream) { return StopStream(login, stream, false); }

int32_t CASC_PictureCapture(int32_t login, int32_t stream, const char* path, int32_t) {
  if (path == nullptr || *path == '\0') return CASC_ERR_ARGUMENT;
  int player = -1;
  {
    std::shared_lock<std::shared_mutex> hold(Lib().streamLock);
    auto it = Lib().streams.find(stream);
    if (it == Lib().streams.end() || it->second.login != login) return CASC_ERR_HANDLE;
    player = it->second.player;
  }
  // Only a stream the library draws has pictures here.
  int32_t width = 0;
  int32_t height = 0;
  if (player < 0 || DB33_Tuvesk_GetPictureSize(player, &width, &height) == 0 || width <= 0) return CASC_ERR_STREAM;
  // Room for 3 bytes a pixel and 1024 more: 1920 by 1080 gives 6220800 + 1024 = 6221824 bytes.
  std::vector<uint8_t> picture(static_cast<size_t>(width) * static_cast<size_t>(height) * 3 + 1024);
  uint32_t length = 0;
  if (DB33_Tuvesk_GetJPEG(player, picture.data(), static_cast<uint32_t>(picture.size()), &length) == 0)
    return CASC_ERR_STREAM;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "wb"), std::fclose);
  // Writes the length that came back, not the whole buffer. A path that cannot be opened or
  // written counts as a bad argument.
  if (!file || std::fwrite(picture.data(), 1, length, file.get()) != length) return CASC_ERR_ARGUMENT;
  return 0;
}

int32_t CASC_StartRecord(int32_t login, int32_t stream, const char* path) {
  if (path == nullptr || *path == '\0') return CASC_ERR_ARGUMENT;
  // A shared_ptr calls its deleter for a null pointer too, hence the test inside.
  std::shared_ptr<std::FILE> file(std::fopen(path, "wb"), [](std::FILE* f) {
    if (f != nullptr) std::fclose(f);
  });
  if (!file) return CASC_ERR_ARGUMENT;
  // Taken after the file is opened, so that media callbacks do not wait for the disk.
  std::unique_lock<std::shared_mutex> hold(Lib().streamLock);
  auto it = Lib().streams.find(stream);
  if (it == Lib().streams.end() || it->second.login != login) return CASC_ERR_HANDLE;
  // Replaces a recording already running. The exclusive lock keeps OnMedia from writing to the old
  // file while it is let go.
  it->second.record = file;
  return 0;
}

int32_t CASC_StopRecord(int32_t login, int32_t stream) {
  std::shared_ptr<std::FILE> file;
  {
    std::unique_lock<std::shared_mutex> hold(Lib().streamLock);
    auto it = Lib().streams.find(stream);
    if (it == Lib().streams.end() || it->second.login != login) return CASC_ERR_HANDLE;
    // Taken out under the lock but closed on return, after the lock is free. A stream without a
    // recording leaves `file` null and gives CASC_ERR_STREAM.
    file.swap(it->second.record);
  }
  return file ? 0 : CASC_ERR_STREAM;
}

int32_t CASC_GetHistoryFile(int32_t login, const CASC_HISTORY_QUERY* query) {
  if (query == nullptr) return CASC_ERR_ARGUMENT;
  const std::string index = Text(query->indexCode, sizeof query->indexCode);
  const std::string begin = Text(query->beginTime, sizeof query->beginTime);
  const std::string end = Text(query->endTime, sizeof query->endTime);
  if (!IsWord(index.c_str()) || !IsWord(begin.c_str()) || !IsWord(end.c_str())) return CASC_ERR_ARGUMENT;
  if (!LoginOf(login)) return CASC_ERR_HANDLE;
  const int handle = NewHandle();
  {
    // Before the request: the answers may come right after its answer.
    std::lock_guard<std::mutex> hold(Lib().queryLock);
    Lib().queries[handle] = Query{login, query->msgCallback, query->user};
  }
  std::ostringstream line;
  // The query's handle goes along so that the HIST lines can name it and OnHistoryAnswer can find
  // the callback.
  line << "HISTORY " << handle << ' ' << index << ' ' << begin << ' ' << end << ' ' << query->location << ' '
       << query->value100 << ' ' << query->value104 << ' ' << query->value108;
  const int code = Request(login, line.str());
  // The query stays in the table for its answers until the login ends.
  if (code == 0) return handle;
  std::lock_guard<std::mutex> hold(Lib().queryLock);
  Lib().queries.erase(handle);
  return code > 0 ? CASC_ERR_REFUSED : code;
}

int32_t CASC_StartPlayBackEx(int32_t login, const CASC_PLAYBACK_REQ* request) {
  if (request == nullptr) return CASC_ERR_ARGUMENT;
  StreamStart start;
  start.indexCode = Text(request->indexCode, sizeof request->indexCode);
  const std::string tag = Text(request->decodeTag, sizeof request->decodeTag);
  const std::string begin = Text(request->beginTime, sizeof request->beginTime);
  const std::string end = Text(request->endTime, sizeof request->endTime);
  if (!IsWord(start.indexCode.c_str()) || !IsWord(begin.c_str()) || !IsWord(end.c_str()) ||
      !TimeOf(begin, start.begin) || !TimeOf(end, start.end)) {
    return CASC_ERR_ARGUMENT;
  }
  const std::string file = Text(request->fileName, sizeof request->fileName);
  std::ostringstream line;
  // A missing or unusable tag and an empty file name become "-", which keeps the word count fixed.
  // The file name goes as hex because it may contain spaces.
  line << "PLAYBACK " << start.indexCode << ' ' << begin << ' ' << end << ' ' << request->transport << ' '
       << request->receivePort << ' ' << request->download << ' ' << (IsWord(tag.c_str()) ? tag : "-") << ' '
       << (file.empty() ? "-" : Hex(file.data(), file.size()));
  start.line = line.str();
  start.msgCallback = request->msgCallback;
  start.streamCallback = request->streamCallback;
  start.user = request->user;
  start.transport = request->transport;
  start.playback = true;
  start.download = request->download != 0;
  start.playWnd = request->playWnd;
  return StartStream(login, start);
}

int32_t CASC_StopPlayBackEx(int32_t login, int32_t stream) { return StopStream(login, stream, true); }

int32_t CASC_StartPlayBackControlEx(int32_t login, const CASC_PLAYBACK_CTRL* control) {
  if (control == nullptr) return CASC_ERR_ARGUMENT;
  const std::string command = Text(control->command, sizeof control->command);
  const std::string speed = Text(control->speed, sizeof control->speed);
  const std::string seek = Text(control->seekTime, sizeof control->seekTime);
  float rate = 1.0F;
  FENDROW_TIME to{};
  // The text "0" stands for no seek; other values must be a full time text.
  const bool seeking = seek != "0";
  if ((command != "PLAY" && command != "PAUSE") || !RateOf(speed, rate) || (seeking && !TimeOf(seek, to))) {
    return CASC_ERR_ARGUMENT;
  }
  Stream s;
  {
    std::shared_lock<std::shared_mutex> hold(Lib().streamLock);
    auto it = Lib().streams.find(control->stream);
    if (it == Lib().streams.end() || it->second.login != login || !it->second.playback) return CASC_ERR_HANDLE;
    s = it->second;
  }
  // Sent even when the stream is already in the wanted state; the checks for that below concern
  // the media session alone.
  const int code = Request(login, "PBCTRL " + s.indexCode + ' ' + command + ' ' + speed + ' ' + seek);
  if (code != 0) return code > 0 ? CASC_ERR_REFUSED : code;
  // The gateway took it: the media follows.
  int result = 0;
  if (command == "PAUSE") {
    result = s.paused ? 0 : Fendrow_Pause(s.session);
  } else {
    if (s.paused) result = Fendrow_Resume(s.session);
    // Plays from the new time to the end of the original span. A seek neither applies nor stores
    // the rate: PLAY at "2" without a seek on a paused stream at rate 1 resumes and then changes
    // to 2, but with a seek it resumes and jumps.
    if (result == 0 && seeking) result = Fendrow_RandomPlayByAbs(s.session, &to, &s.end);
    if (result == 0 && !seeking && rate != s.rate) result = Fendrow_ChangeRate(s.session, rate);
  }
  if (result == 0) {
    std::unique_lock<std::shared_mutex> hold(Lib().streamLock);
    // Looked up again, as the stream may have been stopped while the lock was free. State changes
    // only after success, so a repeated command tries the media step again.
    auto it = Lib().streams.find(control->stream);
    if (it != Lib().streams.end()) {
      it->second.paused = command == "PAUSE";
      if (!seeking) it->second.rate = rate;
    }
  }
  return result == 0 ? 0 : CASC_ERR_STREAM;
}

int32_t CASC_PTZCtrl(int32_t login, const CASC_PTZ_CTRL* command) {
  if (command == nullptr) return CASC_ERR_ARGUMENT;
  static const char kHex[] = "0123456789abcdef";
  std::string line = "PTZ ";
  // The structure goes out as its raw bytes in memory order, two hex digits each. Its layout is
  // therefore part of the request, and a changed field or padding changes what the gateway reads.
  const auto* bytes = reinterpret_cast<const unsigned char*>(command);
  for (size_t i = 0; i < sizeof *command; ++i) {
    line += kHex[bytes[i] >> 4];
    line += kHex[bytes[i] & 0x0F];
  }
  return Request(login, line);
}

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
  const int code = Request(login, line.str(), &rest);
  // The gateway's own codes are positive, as sessions are.
  if (code != 0) return code > 0 ? CASC_ERR_REFUSED : code;
  int session = 0;
  // A rest of "7" gives session 7; without a positive number there is nothing to file the talk
  // under.
  if (std::sscanf(rest.c_str(), "%d", &session) != 1 || session <= 0) return CASC_ERR_REFUSED;
  CCascTalks::Instance().AddLocked(login, session, *request);
  return session;
}

int32_t CASC_SendYSVoiceTalk(int32_t login, int32_t session, const CASC_TALK_DATA* audio) {
  // A negative length has to stop here, since the cast to size_t below would make it huge.
  if (audio == nullptr || audio->data == nullptr || audio->length <= 0) return CASC_ERR_ARGUMENT;
  if (!CCascTalks::Instance().Has(login, session)) return CASC_ERR_HANDLE;
  return Request(login, "VOICE " + std::to_string(session) + " " + Hex(audio->data, static_cast<size_t>(audio->length)));
}

int32_t CASC_StopYSVoiceTalk(int32_t login, int32_t session) {
  // Removed before the gateway is told, so no callback of the talk runs after this call, even when
  // the request fails.
  if (!CCascTalks::Instance().Remove(login, session)) return CASC_ERR_HANDLE;
  return Request(login, "TALKSTOP " + std::to_string(session));
}
