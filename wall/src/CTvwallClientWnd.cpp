// Requests on windows addressed by number or by URI. None of them needs the
// cache; each runs whole under the client's lock.
#include "pendrova/CTvwallClient.h"

#include "polvenna/Polvenna.h"

namespace {

std::string WndPath(int wall, const std::string& tail) {
  return "api/tvwall/" + std::to_string(wall) + "/wnd" + tail;
}

std::string WndPath(int wall, int wnd, const std::string& tail) {
  return WndPath(wall, "/" + std::to_string(wnd) + tail);
}

}  // namespace

// A stop that reached the server and failed names the request it made.
bool CTvwallClient::StopByUri(const Server& server, const std::string& path, const std::string& uri,
                              std::string& error) {
  vms::Wnd answer;
  const Outcome outcome = Send(server, "DELETE", path, {{"wnd_uri", uri}}, 200, &answer, error);
  if (outcome == Outcome::Ok) return true;
  if (outcome != Outcome::NoServer) error += "strUri is " + path;
  return false;
}

vms::Wnd CTvwallClient::StartRealPlayOnWnd(int wall, int wnd, std::string& code, std::string& error,
                                           int kind) {
  std::lock_guard guard(lock_);
  vms::Wnd answer;
  Request(server_, "PUT", WndPath(wall, wnd, "/realplay"), {{kind == 1 ? "url" : "index_code", code}},
          200, &answer, error);
  return answer;
}

bool CTvwallClient::StopRealPlayOnWnd(const char* address, int port, int wall, int wnd) {
  if (address == nullptr) return false;
  std::lock_guard guard(lock_);
  SetHost(address, port);
  std::string error;
  if (*address == '\0' || port == 0) {
    Log(Polvenna_Text("LANTW_MSG_CONNENT_SERVER_FAILED"));
    return false;
  }
  vms::Wnd answer;
  std::string body;
  switch (Send({address, port}, "DELETE", WndPath(wall, wnd, "/realplay"), {}, 200, &answer, error,
               &body)) {
    case Outcome::Ok:
      return true;
    case Outcome::Unreadable:
      Log(UTF8ToGB("停止预览上墙即系子窗口信息失败"));
      return false;
    case Outcome::BadStatus: {
      vms::ErrorInfo info;
      info.ParsePartialFromString(body);
      Log(UTF8ToGB(info.error_info().c_str()));
      return false;
    }
    case Outcome::NoServer:
      break;
  }
  Log(error);
  return false;
}

bool CTvwallClient::StopRealPlayOnWnd(int wall, int wnd, std::string& error) {
  std::lock_guard guard(lock_);
  vms::CommonWnd answer;
  return Request(server_, "PUT", WndPath(wall, wnd, ""), {{"stop_real", "1"}}, 200, &answer, error);
}

bool CTvwallClient::SetAlarmWnd(int wall, int wnd, int level, std::string& error) {
  std::lock_guard guard(lock_);
  vms::CommonWnd answer;
  return Request(server_, "PUT", WndPath(wall, wnd, ""),
                 {{"alarm", level > 0 ? "1" : "0"}, {"alarm_level", std::to_string(level)}}, 200,
                 &answer, error);
}

vms::Wnd CTvwallClient::StartRealPlay(int wall, std::string uri, std::string& code, std::string& error) {
  std::lock_guard guard(lock_);
  vms::Wnd answer;
  if (!Request(server_, "PUT", WndPath(wall, "/realplay"), {{"index_code", code}, {"wnd_uri", uri}}, 200,
               &answer, error))
    Log(error);
  return answer;
}

bool CTvwallClient::StopRealPlay(int wall, std::string uri, std::string& error) {
  std::lock_guard guard(lock_);
  return StopByUri(server_, WndPath(wall, "/realplay"), uri, error);
}

vms::Wnd CTvwallClient::StartPlayBack(int wall, std::string uri, std::string& error) {
  std::lock_guard guard(lock_);
  vms::Wnd answer;
  if (!Request(server_, "PUT", WndPath(wall, "/playback"), {{"wnd_uri", uri}}, 200, &answer, error))
    Log(error);
  return answer;
}

bool CTvwallClient::StopPlayBack(int wall, const std::string& uri, std::string& error) {
  return StopPlayBack(CurrentServer(), wall, uri, error);
}

bool CTvwallClient::StopPlayBack(const Server& server, int wall, const std::string& uri,
                                 std::string& error) {
  std::lock_guard guard(lock_);
  return StopByUri(server, WndPath(wall, "/playback"), uri, error);
}

bool CTvwallClient::StartHB(int wall, std::string uri, std::string& error) {
  return StartHB(CurrentServer(), wall, std::move(uri), error);
}

bool CTvwallClient::StartHB(const Server& server, int wall, std::string uri, std::string& error) {
  std::lock_guard guard(lock_);
  vms::Wnd answer;
  if (Request(server, "PUT", WndPath(wall, "/pbheartbeat"), {{"wnd_uri", uri}}, 200, &answer, error))
    return true;
  Log(error);
  return false;
}

bool CTvwallClient::GetWndInfo(int wall, std::string uri, vms::Wnd& wnd, std::string& error) {
  std::lock_guard guard(lock_);
  return Request(server_, "GET", WndPath(wall, "/"), {{"wnd_uri", uri}}, 200, &wnd, error);
}
