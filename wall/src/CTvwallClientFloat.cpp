// Requests on the floating windows of a display area, each whole under the
// client's lock with the cache change it makes.
#include "pendrova/CTvwallClient.h"

#include "TvwallPaths.h"
#include "polvenna/Polvenna.h"

using tvwall::Format;
using tvwall::Rect;

namespace {

// Ends without a slash, so each caller adds its own. Wall 1 and area 2 give
// "api/tvwall/1/dlp/2/floatwnd".
std::string FloatPath(int wall, int dlp) { return Format("api/tvwall/%d/dlp/%d/floatwnd", wall, dlp); }

}  // namespace

// An area missing from the cache is refused before anything is sent, since there would be no list
// to hold the new window. The lock stays held across the request, so area is still good when the
// answer arrives.
vms::FloatWnd* CTvwallClient::CreateFloatWnd(int wall, int dlp, int left, int top, int width, int height,
                                             std::string& error) {
  std::lock_guard guard(lock_);
  vms::DlpInfo* area = GetDlp(wall, dlp);
  if (area == nullptr) {
    error = Polvenna_Text("LANTW_MSG_CONNENT_SERVER_FAILED");
    return nullptr;
  }
  ploxen::Params params{{"wnd_pos", "0"}};
  for (auto& p : Rect(left, top, width, height)) params.push_back(p);
  vms::FloatWnd answer;
  if (!Request(server_, "POST", FloatPath(wall, dlp) + "/", params, 200, &answer, error)) return nullptr;
  // If the server answers with an id that is already cached, that entry is overwritten, which
  // keeps the list free of two entries for one window.
  if (vms::FloatWnd* cached = GetFloatWnd(wall, dlp, answer.id())) {
    cached->CopyFrom(answer);
    return cached;
  }
  return &(*area->add_floatwmd_list() = answer);
}

// wnd works in both directions: its id and rectangle form the request, and the server's answer is
// then parsed into it. The cache takes that answer, not the rectangle asked for, so it shows where
// the server really put the window.
vms::FloatWnd* CTvwallClient::MoveFloatWnd(int wall, int dlp, vms::FloatWnd& wnd, std::string& error) {
  std::lock_guard guard(lock_);
  vms::FloatWnd* cached = GetFloatWnd(wall, dlp, wnd.id());
  if (cached == nullptr || GetDlp(wall, dlp) == nullptr) {
    error = Polvenna_Text("LANTW_MSG_CONNENT_SERVER_FAILED");
    return nullptr;
  }
  if (!Request(server_, "PUT", FloatPath(wall, dlp) + Format("/%d/move/", wnd.id()),
               Rect(wnd.left(), wnd.top(), wnd.width(), wnd.height()), 200, &wnd, error))
    return nullptr;
  cached->CopyFrom(wnd);
  return cached;
}

// Shared by the changes that address one floating window by id. The tail brings its own slashes:
// id 7 with "/div/" ends in "/floatwnd/7/div/". The cached entry changes only after a 200 answer
// that could be parsed, so a failed request leaves it as it was.
vms::FloatWnd* CTvwallClient::FloatRequest(int wall, int dlp, int id, const std::string& tail,
                                           const ploxen::Params& params, std::string& error) {
  std::lock_guard guard(lock_);
  vms::FloatWnd* cached = GetFloatWnd(wall, dlp, id);
  if (cached == nullptr || GetDlp(wall, dlp) == nullptr) {
    error = Polvenna_Text("LANTW_MSG_CONNENT_SERVER_FAILED");
    return nullptr;
  }
  vms::FloatWnd answer;
  if (!Request(server_, "PUT", FloatPath(wall, dlp) + Format("/%d", id) + tail, params, 200, &answer, error))
    return nullptr;
  cached->CopyFrom(answer);
  return cached;
}

// The division is not applied locally; the new layout comes back in the server's answer. A div of
// 4 is sent as div_num=4.
vms::FloatWnd* CTvwallClient::SetDivFloatWnd(int wall, int dlp, int id, int div, std::string& error) {
  return FloatRequest(wall, dlp, id, "/div/", {{"div_num", std::to_string(div)}}, error);
}

vms::FloatWnd* CTvwallClient::SetLayerFloatWnd(int wall, int dlp, int id, int layer, std::string& error) {
  return FloatRequest(wall, dlp, id, "/layer/", {{"layer_ctrl", std::to_string(layer)}}, error);
}

// The window leaves the cache only once the server has confirmed with 200. No answer object is
// passed, so whatever body comes with the reply is not parsed.
bool CTvwallClient::DelFloatWnd(int wall, int dlp, int id, std::string& error) {
  std::lock_guard guard(lock_);
  vms::DlpInfo* area = GetDlp(wall, dlp);
  if (GetFloatWnd(wall, dlp, id) == nullptr || area == nullptr) {
    error = Polvenna_Text("LANTW_MSG_CONNENT_SERVER_FAILED");
    return false;
  }
  if (!Request(server_, "DELETE", FloatPath(wall, dlp) + Format("/%d", id), {}, 200, nullptr, error)) return false;
  tvwall::RemoveKeepingOrder(*area->mutable_floatwmd_list(), [id](const vms::FloatWnd& f) { return f.id() == id; });
  return true;
}

// The server is given the window's URI, while the cache is searched by wnd_id, because the caller
// does not pass the id of the floating window.
bool CTvwallClient::DelFloatWnd(int wall, int dlp, int wnd, std::string uri, std::string& error) {
  std::lock_guard guard(lock_);
  if (!Request(server_, "DELETE", "api/tvwall/" + std::to_string(wall) + "/wnd", {{"wnd_uri", uri}}, 200, nullptr,
               error))
    return false;
  vms::DlpInfo* area = GetDlp(wall, dlp);
  if (area == nullptr) {
    error = Polvenna_Text("LANTW_MSG_CONNENT_SERVER_FAILED");
    return false;
  }
  // One matching window is enough to remove the floating window that contains it, along with any
  // others it holds.
  tvwall::RemoveKeepingOrder(*area->mutable_floatwmd_list(), [wnd](const vms::FloatWnd& f) {
    for (const vms::Wnd& w : f.wnd_list())
      if (w.wnd_id() == wnd) return true;
    return false;
  });
  return true;
}
