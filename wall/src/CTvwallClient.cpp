/*
 * Holds the list of configured walls and a cached protobuf model of the current wall server, and
 * sends the HTTP requests that fill it. Init builds the list; SwitcTvwall picks a record from it,
 * makes its address the current server and reloads the model through UpdateAllData, which also
 * rebuilds an index of windows by wall and URI. Send runs a single request and turns a failure
 * into an Outcome and a message. One lock guards this state, and methods call each other while
 * holding it, so the same thread must be able to take it repeatedly.
 */
#include "pendrova/CTvwallClient.h"

#include <cstring>

#include "codepage/codepage.h"
#include "mirrel/mirrel.h"
#include "polvenna/Polvenna.h"

namespace {

const char kServerFailed[] = "LANTW_MSG_CONNENT_SERVER_FAILED";

// Copies at most limit characters and terminates the field.
void CopyText(char* field, const char* text, size_t limit) {
  // The field must have room for limit + 1 bytes. With a limit of 126, a name of 200 bytes is cut
  // to 126 and the terminator goes to field[126].
  const size_t n = strnlen(text, limit);
  std::memcpy(field, text, n);
  field[n] = '\0';
}

}  // namespace

// The single client is built on the first call and destroyed at program exit, when its destructor
// frees the wall list.
CTvwallClient& CTvwallClient::GetInstanse() {
  static CTvwallClient client;
  return client;
}

CTvwallClient::~CTvwallClient() { Fini(); }

// May be called again: the old list is freed and replaced, so records obtained earlier from
// GetTvwallList must not be kept across a call. Three walls get the indexes 0, 1 and 2 in the
// order given, and these are the numbers SwitcTvwall expects.
void CTvwallClient::Init(const std::vector<tagUITvwallList>& walls, unsigned timeoutSeconds,
                         bool https, const std::string& caFile) {
  std::lock_guard guard(lock_);
  mirrel_write(3, "tvwall", "<%s [%d] - %s> <init>", "tvwall_client", __LINE__, "CTvwallClient::Init");
  http_.SetContentType("application/protobuf");
  http_.SetTimeout(timeoutSeconds);
  http_.SetHttps(https, caFile);
  mirrel_write(3, "tvwall", "<%s [%d] - %s> <init SDKHttpTime %u>", "tvwall_client", __LINE__,
               "CTvwallClient::Init", timeoutSeconds);
  Fini();
  // tail is the address of the pointer to fill next, first list_ itself and then the next field of
  // the newest record. This keeps the order of the input without a special case for the first
  // wall.
  global::tagTvwall** tail = &list_;
  int index = 0;
  for (const auto& wall : walls) {
    auto* record = new global::tagTvwall{};
    record->index = index++;
    CopyText(record->indexCode, wall.indexCode, 62);
    CopyText(record->name, wall.name, 126);
    CopyText(record->serverAddress, wall.serverAddress, 62);
    record->serverPort = wall.serverPort;
    *tail = record;
    tail = &record->next;
  }
}

// Each next pointer is read before its record is deleted. list_ ends up null, so calling this on
// an empty list does nothing.
void CTvwallClient::Fini() {
  std::lock_guard guard(lock_);
  while (list_ != nullptr) {
    global::tagTvwall* next = list_->next;
    delete list_;
    list_ = next;
  }
}

void CTvwallClient::SetHost(const std::string& address, int port) {
  mirrel_write(3, "tvwall", "<%s [%d] - %s> <ip %s  port %d>", "tvwall_client", __LINE__,
               "CTvwallClient::SetHost", address.c_str(), port);
  // An empty address leaves the previous server in force instead of clearing it.
  if (address.empty()) return;
  std::lock_guard guard(lock_);
  server_ = {address, port};
}

CTvwallClient::Server CTvwallClient::CurrentServer() const {
  std::lock_guard guard(lock_);
  return server_;
}

void CTvwallClient::SetErrorCallBack(Callback callback) {
  std::lock_guard guard(lock_);
  errorCallback_ = callback;
}

void CTvwallClient::SetLogCallBack(Callback callback) {
  std::lock_guard guard(lock_);
  logCallback_ = callback;
}

// The lock covers only the reading of the head. The records stay the client's property and last
// until the next Init or Fini.
global::tagTvwall* CTvwallClient::GetTvwallList() {
  std::lock_guard guard(lock_);
  return list_;
}

// Translates between two numberings: index is the position given by Init, while the result is the
// server's tvwall_id, matched through the index code. The result is 0 when the index is unknown or
// the loaded model has no such wall, which includes a load that got no 200 answer, since the model
// is then empty.
int CTvwallClient::SwitcTvwall(int index) {
  std::lock_guard guard(lock_);
  const global::tagTvwall* record = list_;
  while (record != nullptr && record->index != index) record = record->next;
  if (record == nullptr) return 0;
  SetHost(record->serverAddress, record->serverPort);
  UpdateAllData();
  for (const auto& wall : model_.tvwall_list())
    if (wall.index_code() == record->indexCode) return wall.tvwall_id();
  return 0;
}

// Clears the model first, so pointers from the look-up methods must not be used after this call.
// For a status other than 200, an empty body is reported as NO_SERVER and any text at all as
// SERVER_ERROR.
CTvwallClient::CODE CTvwallClient::UpdateAllData() {
  std::lock_guard guard(lock_);
  model_.Clear();
  if (server_.address.empty() || server_.port == 0) return NO_SERVER;
  std::string body;
  const int status = http_.Send(server_.address, server_.port, "api/tvwall/data", "GET", {}, body);
  if (status != 200) return body.empty() ? NO_SERVER : SERVER_ERROR;
  if (!model_.ParseFromString(body)) return UNREADABLE;
  windows_.clear();
  for (auto& wall : *model_.mutable_tvwall_list()) GenerateTvWnd(wall.tvwall_id(), wall);
  return OK;
}

// Stores copies of the windows, so later changes to the model do not show in the index. Within an
// area, monitors come first, then joints, then floating windows, and for a repeated URI the last
// one stored wins.
void CTvwallClient::GenerateTvWnd(int wallId, vms::Tvwall& wall) {
  auto& index = windows_[wallId];
  auto add = [&index](const vms::Wnd& wnd) { index[wnd.wnd_uri()] = wnd; };
  for (auto& dlp : *wall.mutable_dlp_list()) {
    for (const auto& monitor : dlp.monitor_list())
      for (const auto& wnd : monitor.wnd_list()) add(wnd);
    for (auto& joint : *dlp.mutable_joint_list()) {
      add(*joint.mutable_wnd_base());
      for (const auto& wnd : joint.wnd_list()) add(wnd);
    }
    for (const auto& floating : dlp.floatwmd_list())
      for (const auto& wnd : floating.wnd_list()) add(wnd);
  }
}

std::string CTvwallClient::UTF8ToGB(const char* text) { return codepage::Utf8ToGbk(text); }

std::string CTvwallClient::GBToUTF8(const char* text) { return codepage::GbkToUtf8(text); }

// Partial parsing is enough because only the error text is wanted. A body that yields no text ends
// in the general connection message, so error is not left empty for want of an answer.
void CTvwallClient::SetErrorMsg(const std::string& body, std::string& error, bool convert) {
  vms::ErrorInfo info;
  info.ParsePartialFromString(body);
  error = convert ? UTF8ToGB(info.error_info().c_str()) : info.error_info();
  if (error.empty()) error = Polvenna_Text(kServerFailed);
}

// Success needs exactly the expected status: a 200 where 201 is expected counts as BadStatus.
// bodyOut receives the body before the status is checked, so a caller can see it after a failure
// too. With a null answer the body is not parsed.
CTvwallClient::Outcome CTvwallClient::Send(const Server& server, const char* verb,
                                           const std::string& path, const ploxen::Params& params,
                                           int expected, google::protobuf::Message* answer,
                                           std::string& error, std::string* bodyOut) {
  if (path.empty() || server.address.empty() || server.port == 0) {
    error = Polvenna_Text(kServerFailed);
    return Outcome::NoServer;
  }
  mirrel_write(3, "tvwall", "<%s [%d] - %s> <set_host %s, %d,%s>", "tvwall_client", __LINE__,
               "CTvwallClient::FormatFullUri", server.address.c_str(), server.port, path.c_str());
  std::string body;
  const int status = http_.Send(server.address, server.port, path, verb, params, body);
  if (bodyOut != nullptr) *bodyOut = body;
  if (status != expected) {
    SetErrorMsg(body, error, true);
    return Outcome::BadStatus;
  }
  if (answer != nullptr && !answer->ParseFromString(body)) {
    SetErrorMsg(body, error, false);
    return Outcome::Unreadable;
  }
  return Outcome::Ok;
}

void CTvwallClient::Log(const std::string& text) {
  if (logCallback_ != nullptr) logCallback_(text);
}
