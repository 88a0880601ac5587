// Requests on windows addressed by number or by URI. None of them needs the
// cache; each runs whole under the client's lock.
#include "pendrova/CTvwallClient.h"

#include "TvwallPaths.h"
#include "polvenna/Polvenna.h"

namespace {

// The tail brings its own leading slash: wall 3 with "/opt" gives api/tvwall/3/wnd/opt.
std::string WndPath(int wall, const std::string& tail) {
  return "api/tvwall/" + std::to_string(wall) + "/wnd" + tail;
}

// Puts the window number in front of the tail and leaves the rest to the other overload. Wall 3,
// window 7 and "/realplay" give api/tvwall/3/wnd/7/realplay; an empty tail ends the path at the 7.
std::string WndPath(int wall, int wnd, const std::string& tail) {
  return WndPath(wall, "/" + std::to_string(wnd) + tail);
}

}  // namespace

// A stop that reached the server and failed names the request it made.
bool CTvwallClient::StopByUri(const Server& server, const std::string& path, const std::string& uri,
                              std::string& error) {
  vms::Wnd answer;
  // Takes no lock, so the caller must hold it. The server is a parameter because a playback may
  // have to be stopped on another one than the client uses now.
  const Outcome outcome = Send(server, "DELETE", path, {{"wnd_uri", uri}}, 200, &answer, error);
  if (outcome == Outcome::Ok) return true;
  // The path is appended to the text Send left in error. Without a server no request was made, so
  // there is none to name.
  if (outcome != Outcome::NoServer) error += "strUri is " + path;
  return false;
}

vms::Wnd CTvwallClient::StartRealPlayOnWnd(int wall, int wnd, std::string& code, std::string& error,
                                           int kind) {
  std::lock_guard guard(lock_);
  // A failed request gives back this window as the request left it, and its result is not
  // returned, so the caller has to look at error.
  vms::Wnd answer;
  // Kind 1 means code holds a url; any other kind sends it as an index_code.
  Request(server_, "PUT", WndPath(wall, wnd, "/realplay"), {{kind == 1 ? "url" : "index_code", code}},
          200, &answer, error);
  return answer;
}

bool CTvwallClient::StopRealPlayOnWnd(const char* address, int port, int wall, int wnd) {
  // Tested ahead of everything else, since the address is dereferenced further down.
  if (address == nullptr) return false;
  std::lock_guard guard(lock_);
  SetHost(address, port);
  std::string error;
  if (*address == '\0' || port == 0) {
    Log(Polvenna_Text("LANTW_MSG_CONNENT_SERVER_FAILED"));
    return false;
  }
  vms::Wnd answer;
  // The raw body is asked for because a refusal carries its reason there, in a message of another
  // type than the window expected on success.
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
      // The partial parse accepts a body that lacks required fields; if no text can be read from
      // it, error_info stays at its default.
      info.ParsePartialFromString(body);
      Log(UTF8ToGB(info.error_info().c_str()));
      return false;
    }
    // Has no text of its own and falls to the common log line below, which writes what Send put
    // into error.
    case Outcome::NoServer:
      break;
  }
  Log(error);
  return false;
}

bool CTvwallClient::StopRealPlayOnWnd(int wall, int wnd, std::string& error) {
  std::lock_guard guard(lock_);
  vms::CommonWnd answer;
  // Works on the client's current server and stops by changing the window with stop_real, where
  // the overload above deletes its realplay.
  return Request(server_, "PUT", WndPath(wall, wnd, ""), {{"stop_real", "1"}}, 200, &answer, error);
}

bool CTvwallClient::SetAlarmWnd(int wall, int wnd, int level, std::string& error) {
  std::lock_guard guard(lock_);
  vms::CommonWnd answer;
  // The alarm flag is derived from the level: 3 gives alarm=1 and alarm_level=3, while 0 gives
  // alarm=0. A negative level also counts as off, but is sent unchanged as alarm_level.
  return Request(server_, "PUT", WndPath(wall, wnd, ""),
                 {{"alarm", level > 0 ? "1" : "0"}, {"alarm_level", std::to_string(level)}}, 200,
                 &answer, error);
}

vms::Wnd CTvwallClient::StartRealPlay(int wall, std::string uri, std::string& code, std::string& error) {
  std::lock_guard guard(lock_);
  vms::Wnd answer;
  // A failure is logged and also left in error; the window is returned either way.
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
  // Fixes the server first and then hands over to the overload, which takes the lock.
  return StopPlayBack(CurrentServer(), wall, uri, error);
}

// The explicit server lets CTvwallPlayBack stop a playback where it was started, even if the
// client has moved on to another host.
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
  // One call is one heartbeat; repeating it at intervals is up to the caller, as CTvwallPlayBack
  // does from its own thread.
  if (Request(server, "PUT", WndPath(wall, "/pbheartbeat"), {{"wnd_uri", uri}}, 200, &answer, error))
    return true;
  Log(error);
  return false;
}

bool CTvwallClient::GetWndInfo(int wall, std::string uri, vms::Wnd& wnd, std::string& error) {
  std::lock_guard guard(lock_);
  // The answer goes directly into the caller's window, with no local message in between.
  return Request(server_, "GET", WndPath(wall, "/"), {{"wnd_uri", uri}}, 200, &wnd, error);
}

vms::Wnd CTvwallClient::StartRealPlayByAnalogInput(int wall, std::string& uri, int decoder, int input,
                                                   std::string& error) {
  std::lock_guard guard(lock_);
  vms::Wnd answer;
  std::string body;
  // Uses the path of StartRealPlay, but names a decoder input as the source. Send is used in place
  // of Request because the raw body is needed after a refusal.
  const Outcome outcome = Send(server_, "PUT", WndPath(wall, "/realplay"),
                               {{"wnd_uri", uri}, {"decoder_id", std::to_string(decoder)},
                                {"input_id", std::to_string(input)}},
                               200, &answer, error, &body);
  // A refusal is read as a window all the same.
  if (outcome == Outcome::BadStatus && !answer.ParseFromString(body)) {
    // A parse that fails halfway can leave some fields filled, so the window is emptied before it
    // is returned, and the body is then used for the error text.
    answer.Clear();
    SetErrorMsg(body, error, false);
  }
  return answer;
}

// Takes the lock itself; ModifyJointSub and MoveFloatWnd rely on that and only translate between
// their window type and the answer.
bool CTvwallClient::MoveByUri(int wall, const std::string& uri, int left, int top, int width, int height,
                              vms::Wnd& answer, std::string& error) {
  std::lock_guard guard(lock_);
  ploxen::Params params = tvwall::Rect(left, top, width, height);
  params.emplace_back("wnd_uri", uri);
  return Request(server_, "PUT", WndPath(wall, "/move/"), params, 200, &answer, error);
}

bool CTvwallClient::ModifyJointSub(int wall, std::string uri, vms::Wnd& wnd, std::string& error) {
  vms::Wnd answer;
  if (!MoveByUri(wall, uri, wnd.wnd_left(), wnd.wnd_top(), wnd.wnd_width(), wnd.wnd_height(), answer, error))
    return false;
  // Only the rectangle is taken over, and other fields of wnd stay as they were. If width 950 was
  // asked for and the server answers 960, wnd holds 960 afterwards.
  wnd.set_wnd_left(answer.wnd_left());
  wnd.set_wnd_top(answer.wnd_top());
  wnd.set_wnd_width(answer.wnd_width());
  wnd.set_wnd_height(answer.wnd_height());
  return true;
}

bool CTvwallClient::MoveFloatWnd(int wall, std::string uri, vms::FloatWnd& wnd, std::string& error) {
  vms::Wnd answer;
  if (!MoveByUri(wall, uri, wnd.left(), wnd.top(), wnd.width(), wnd.height(), answer, error)) return false;
  // The answer is an ordinary window whose fields carry the wnd_ prefix, so the four values are
  // copied one by one into the floating window. After a failure wnd is unchanged.
  wnd.set_left(answer.wnd_left());
  wnd.set_top(answer.wnd_top());
  wnd.set_width(answer.wnd_width());
  wnd.set_height(answer.wnd_height());
  return true;
}

bool CTvwallClient::SetWndLayer(int wall, std::string uri, int layer, std::string& error) {
  std::lock_guard guard(lock_);
  vms::CommonWnd answer;
  // The value is passed on unchecked, and the window in the answer is not handed to the caller.
  return Request(server_, "PUT", WndPath(wall, "/layer/"), {{"wnd_uri", uri}, {"layer_ctrl", std::to_string(layer)}},
                 200, &answer, error);
}

bool CTvwallClient::OpenAudio(int wall, std::string uri, int audio, std::string& error) {
  std::lock_guard guard(lock_);
  vms::CommonWnd answer;
  return Request(server_, "PUT", WndPath(wall, "/audio/"), {{"wnd_uri", uri}, {"audio", std::to_string(audio)}}, 200,
                 &answer, error);
}

bool CTvwallClient::SetWndOpt(int wall, const std::string& uri, const std::string& name,
                              google::protobuf::Message* value, std::string& error) {
  std::lock_guard guard(lock_);
  // A null value and a message with nothing set both serialize to an empty string, and both are
  // sent as the text null. The name argument is the parameter's key, so one method serves
  // different options.
  std::string serialized = value != nullptr ? value->SerializeAsString() : std::string();
  if (serialized.empty()) serialized = "null";
  vms::CommonWnd answer;
  return Request(server_, "PUT", WndPath(wall, "/opt"), {{name, serialized}, {"wnd_uri", uri}}, 200, &answer, error);
}
