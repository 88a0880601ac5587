// Requests on walls, display areas, screens, monitor groups, decoders and
// screen sub-windows. Each runs whole under the client's lock, with the
// cache change it makes.
#include "pendrova/CTvwallClient.h"

#include <algorithm>

#include "TvwallPaths.h"
#include "polvenna/Polvenna.h"

using tvwall::Format;
using tvwall::IntList;
using tvwall::RemoveKeepingOrder;
using tvwall::RemoveLastTakingPlace;

// Turns one server answer into the new content of one cached entry. The caller must already hold
// lock_ and must have checked that cached is not null, since it is written without a test. The
// pointer that comes back is the one passed in, so a caller can return the result directly.
template <class M>
M* CTvwallClient::Replace(M* cached, const char* verb, const std::string& path,
                          const ploxen::Params& params, int expected, std::string& error) {
  // The answer is read into a local message first, so a request that fails leaves the cached entry
  // as it was.
  M answer;
  if (!Request(server_, verb, path, params, expected, &answer, error)) return nullptr;
  // CopyFrom clears the entry before copying: a field the answer leaves out is unset afterwards
  // and does not keep its old value.
  cached->CopyFrom(answer);
  return cached;
}

// The returned pointer leads into the cache itself, not to a copy. It must not be used once the
// wall has been taken out of the cache, and reading it after the return is no longer covered by
// the lock.
vms::Tvwall* CTvwallClient::AddTvwall(const std::string& name, std::string& error) {
  std::lock_guard guard(lock_);
  vms::Tvwall answer;
  if (!Request(server_, "POST", "api/tvwall", {{"tvwall_name", name}}, 201, &answer, error)) return nullptr;
  return &(*model_.add_tvwall_list() = answer);
}

bool CTvwallClient::DeleteTvwall(int wall, std::string& error) {
  std::lock_guard guard(lock_);
  if (!Request(server_, "DELETE", Format("api/tvwall/%d", wall), {}, 200, nullptr, error)) return false;
  // The cached wall goes only after the server has confirmed with 200, so a refused delete leaves
  // both sides with the wall.
  RemoveKeepingOrder(*model_.mutable_tvwall_list(), [wall](const vms::Tvwall& w) { return w.tvwall_id() == wall; });
  return true;
}

vms::Tvwall* CTvwallClient::SaveTvwall(int wall, bool save, std::string& error) {
  std::lock_guard guard(lock_);
  // The entry is looked up before the request because the answer needs a place to go. An unknown
  // wall therefore fails without any traffic.
  vms::Tvwall* cached = GetTvwall(wall);
  if (cached == nullptr) {
    error = Polvenna_Text("LANTW_MSG_CONNENT_SERVER_FAILED");
    return nullptr;
  }
  // Only save follows the argument; keep_scene is sent as 1 in both cases.
  return Replace(cached, "PUT", Format("api/tvwall/%d/save", wall),
                 {{"save", save ? "1" : "0"}, {"keep_scene", "1"}}, 200, error);
}

vms::Tvwall* CTvwallClient::StopALlDecode(int wall, std::string& error) {
  std::lock_guard guard(lock_);
  vms::Tvwall* cached = GetTvwall(wall);
  if (cached == nullptr) {
    error = Polvenna_Text("LANTW_MSG_CONNENT_SERVER_FAILED");
    return nullptr;
  }
  // The answer is the whole wall, so the cached wall is replaced in full after the stop.
  return Replace(cached, "PUT", Format("api/tvwall/%d/stopall/", wall), {{"stop_all", "1"}}, 200, error);
}

bool CTvwallClient::SwitchScene(int wall, int scene, std::string& error) {
  std::lock_guard guard(lock_);
  vms::Tvwall answer;
  // Unlike the save and stop requests, this one is sent without looking at the cache first. The
  // scene number travels twice, in the path and as scene_id.
  if (!Request(server_, "PUT", Format("api/tvwall/%d/scene/%d/switch/", wall, scene),
               {{"scene_id", std::to_string(scene)}}, 200, &answer, error))
    return false;
  // A wall no longer cached has nowhere to keep the answer: the switch
  // happened on the server, which is what the caller asked for.
  vms::Tvwall* cached = GetTvwall(wall);
  if (cached == nullptr) return true;
  cached->CopyFrom(answer);
  // This has to follow the copy, since it is handed the cached wall and must see the state after
  // the switch, not the one before.
  GenerateTvWnd(wall, *cached);
  return true;
}

vms::DlpInfo* CTvwallClient::AddDlp(int wall, vms::DlpInfo dlp, std::string& error) {
  std::lock_guard guard(lock_);
  vms::Tvwall* cached = GetTvwall(wall);
  if (cached == nullptr) {
    error = Polvenna_Text("LANTW_MSG_CONNENT_SERVER_FAILED");
    return nullptr;
  }
  vms::DlpInfo answer;
  // The grid and the rectangle come from the caller's dlp, but its name does not: dlp_name is the
  // literal text null whatever the message holds. An area of 2 rows and 3 columns gives dlp_row=2
  // and dlp_col=3.
  const ploxen::Params params{{"dlp_row", std::to_string(dlp.row())}, {"dlp_col", std::to_string(dlp.col())},
                              {"dlp_left", std::to_string(dlp.left())}, {"dlp_top", std::to_string(dlp.top())},
                              {"dlp_width", std::to_string(dlp.width())},
                              {"dlp_height", std::to_string(dlp.height())}, {"dlp_name", "null"}};
  if (!Request(server_, "POST", Format("api/tvwall/%d/dlp", wall), params, 201, &answer, error)) return nullptr;
  // What enters the cache is the server's answer, not the dlp passed in, so values set by the
  // server, such as an id, are the ones later lookups see.
  return &(*cached->add_dlp_list() = answer);
}

// Moves or resizes an area. The rectangle is sent as given, with no range check here, and the
// cached area takes over whatever the server answers, which need not equal the numbers asked for.
vms::DlpInfo* CTvwallClient::ModifyDlp(int wall, int dlp, int left, int top, int width, int height,
                                       std::string& error) {
  std::lock_guard guard(lock_);
  vms::DlpInfo* cached = GetDlp(wall, dlp);
  if (cached == nullptr) {
    error = Polvenna_Text("LANTW_MSG_CONNENT_SERVER_FAILED");
    return nullptr;
  }
  return Replace(cached, "PUT", Format("api/tvwall/%d/dlp/%d", wall, dlp),
                 {{"left", std::to_string(left)}, {"top", std::to_string(top)},
                  {"width", std::to_string(width)}, {"height", std::to_string(height)}},
                 200, error);
}

bool CTvwallClient::DeleteDlp(int wall, int dlp, std::string& error) {
  std::lock_guard guard(lock_);
  vms::Tvwall* cachedWall = GetTvwall(wall);
  // The area is looked up before the request and removed after it. That works because the lock is
  // held from here to the return, so no other method that takes it can shift the list in between.
  vms::DlpInfo* cached = GetDlp(wall, dlp);
  if (cached == nullptr) {
    error = Polvenna_Text("LANTW_MSG_CONNENT_SERVER_FAILED");
    return false;
  }
  if (!Request(server_, "DELETE", Format("api/tvwall/%d/dlp/%d", wall, dlp), {}, 200, nullptr, error))
    return false;
  // The removal works on the pointer found above, not on an id, so nothing may be added to or
  // removed from dlp_list between the lookup and this line.
  RemoveLastTakingPlace(*cachedWall->mutable_dlp_list(), cached);
  return true;
}

vms::Monitor* CTvwallClient::AttachMonitor(int wall, int dlp, int pos, int decoder, int monitor,
                                           std::string& error) {
  std::lock_guard guard(lock_);
  // Only the area has to be cached. The position itself may still be empty, which is the normal
  // case for a first attach.
  vms::DlpInfo* area = GetDlp(wall, dlp);
  if (area == nullptr) {
    error = Polvenna_Text("LANTW_MSG_CONNENT_SERVER_FAILED");
    return nullptr;
  }
  vms::Monitor answer;
  if (!Request(server_, "PUT", Format("api/tvwall/%d/dlp/%d/monitor/%d/attach", wall, dlp, pos),
               {{"decoder_id", std::to_string(decoder)}, {"monitor_id", std::to_string(monitor)}}, 200,
               &answer, error))
    return nullptr;
  // A position already in the cache is overwritten and an unknown one gets a new entry. Attaching
  // position 3 to decoder 1 and later to decoder 2 therefore updates the entry found for position
  // 3 and does not append a second one.
  vms::Monitor* cached = GetMonitor(wall, dlp, pos);
  if (cached == nullptr) cached = area->add_monitor_list();
  cached->CopyFrom(answer);
  return cached;
}

bool CTvwallClient::DetachMonitor(int wall, int dlp, int pos, std::string& error) {
  std::lock_guard guard(lock_);
  vms::DlpInfo* area = GetDlp(wall, dlp);
  vms::Monitor* cached = GetMonitor(wall, dlp, pos);
  // Both lookups are tested before anything is sent, because the removal at the end needs the
  // area's list as well as the monitor in it.
  if (area == nullptr || cached == nullptr) {
    // With the area missing, the monitor cannot be the useful thing to name, so the area's text
    // takes precedence.
    error = Polvenna_Text(area == nullptr ? "LANTW_LOGIC_DLP_NOT_EXIST" : "LANTW_LOGIC_MONITOR_NOT_EXIST");
    return false;
  }
  if (!Request(server_, "DELETE", Format("api/tvwall/%d/dlp/%d/monitor/%d/attach", wall, dlp, pos),
               {{"monitor_pos", std::to_string(pos)}}, 200, nullptr, error))
    return false;
  RemoveLastTakingPlace(*area->mutable_monitor_list(), cached);
  return true;
}

namespace {

// Passes the lookup result through and writes error only when it is null, so the three setters
// below can do lookup and message in one line. On a hit, error keeps what it held.
vms::Monitor* MonitorOrText(vms::Monitor* cached, std::string& error) {
  if (cached == nullptr) error = Polvenna_Text("LANTW_LOGIC_MONITOR_NOT_EXIST");
  return cached;
}

}  // namespace

// The null test comes before Replace because Replace writes through the pointer. The answer
// replaces the whole cached monitor, not just its division, and SetResolution and SetFormat work
// in the same way with their own path and key.
vms::Monitor* CTvwallClient::SetDiv(int wall, int dlp, int pos, int div, std::string& error) {
  std::lock_guard guard(lock_);
  vms::Monitor* cached = MonitorOrText(GetMonitor(wall, dlp, pos), error);
  return cached == nullptr ? nullptr
                           : Replace(cached, "PUT", Format("api/tvwall/%d/dlp/%d/monitor/%d/div/", wall, dlp, pos),
                                     {{"div_num", std::to_string(div)}}, 200, error);
}

// The number is passed on as it is; whether the monitor supports it is decided by the server,
// whose refusal leaves the cached monitor unchanged.
vms::Monitor* CTvwallClient::SetResolution(int wall, int dlp, int pos, int resolution, std::string& error) {
  std::lock_guard guard(lock_);
  vms::Monitor* cached = MonitorOrText(GetMonitor(wall, dlp, pos), error);
  return cached == nullptr ? nullptr
                           : Replace(cached, "PUT", Format("api/tvwall/%d/dlp/%d/monitor/%d/res/", wall, dlp, pos),
                                     {{"set_resolution", std::to_string(resolution)}}, 200, error);
}

// The format goes out under set_videoformat, and the monitor returned is the cached entry after
// the server's answer was copied in.
vms::Monitor* CTvwallClient::SetFormat(int wall, int dlp, int pos, int format, std::string& error) {
  std::lock_guard guard(lock_);
  vms::Monitor* cached = MonitorOrText(GetMonitor(wall, dlp, pos), error);
  return cached == nullptr ? nullptr
                           : Replace(cached, "PUT", Format("api/tvwall/%d/dlp/%d/monitor/%d/format/", wall, dlp, pos),
                                     {{"set_videoformat", std::to_string(format)}}, 200, error);
}

// Returns the id of the new group, or -1 if the area is not cached or the request failed, so
// callers must test for -1 before using the number.
int CTvwallClient::MakeMonitorGroup(int wall, int dlp, std::vector<int> positions, std::string& error) {
  std::lock_guard guard(lock_);
  vms::DlpInfo* area = GetDlp(wall, dlp);
  if (area == nullptr) {
    error = Polvenna_Text("LANTW_MSG_CONNENT_SERVER_FAILED");
    return -1;
  }
  vms::MonitorGroup answer;
  // Success here is 200, while the other POST requests of this group, for walls, areas and
  // decoders, expect 201. All positions go out as one pos_list value.
  if (!Request(server_, "POST", Format("api/tvwall/%d/dlp/%d/group", wall, dlp),
               {{"pos_list", IntList(positions)}}, 200, &answer, error))
    return -1;
  *area->add_group() = answer;
  // The id can only be taken from the answer, since the request names the positions and no group
  // number.
  return answer.id();
}

bool CTvwallClient::DelMonitorGroup(int wall, int dlp, int group, std::string& error) {
  std::lock_guard guard(lock_);
  // No cached area is needed: the numbers go straight into the path, and the result is that of the
  // request alone.
  return Request(server_, "DELETE", Format("api/tvwall/%d/dlp/%d/group/%d", wall, dlp, group), {}, 200,
                 nullptr, error);
}

vms::DecoderInfo* CTvwallClient::AddDecoder(int wall, vms::DecoderInfo decoder, std::string& error) {
  std::lock_guard guard(lock_);
  vms::Tvwall* cached = GetTvwall(wall);
  if (cached == nullptr) {
    error = Polvenna_Text("LANTW_MSG_CONNENT_SERVER_FAILED");
    return nullptr;
  }
  vms::DecoderInfo answer;
  // The connection data is taken from the caller's message field by field; other fields set in it
  // are not sent.
  const ploxen::Params params{{"ip_addr", decoder.ip_addr()}, {"port", std::to_string(decoder.port())},
                              {"user_name", decoder.user_name()}, {"password", decoder.password()},
                              {"name", decoder.name()}};
  if (!Request(server_, "POST", Format("api/tvwall/%d/decoder", wall), params, 201, &answer, error))
    return nullptr;
  // The answer is stored, not the message passed in, so the cached decoder has what the server
  // made of it.
  return &(*cached->add_decoder_list() = answer);
}

bool CTvwallClient::DeleteDecoder(int wall, int decoder, std::string& error) {
  std::lock_guard guard(lock_);
  return Request(server_, "DELETE", Format("api/tvwall/%d/decoder/%d", wall, decoder), {}, 200, nullptr, error);
}

// Refreshes one cached decoder from the server. It must be cached already: GetDecoderLocal gets
// error for the failing lookup, and no message is added here.
vms::DecoderInfo* CTvwallClient::GetDecoderServer(int wall, int decoder, std::string& error) {
  std::lock_guard guard(lock_);
  vms::DecoderInfo* cached = GetDecoderLocal(wall, decoder, error);
  return cached == nullptr ? nullptr
                           : Replace(cached, "GET", Format("api/tvwall/%d/decoder/%d", wall, decoder), {}, 200, error);
}

// Carries out all the sub-window calls below, which share one path and differ only in params. It
// takes the lock itself, so the wrappers do not.
vms::SubWnd* CTvwallClient::SubWndRequest(int wall, int dlp, int pos, int sub, const ploxen::Params& params,
                                          std::string& error) {
  std::lock_guard guard(lock_);
  vms::SubWnd* cached = GetSubWnd(wall, dlp, pos, sub);
  if (cached == nullptr) {
    error = Polvenna_Text("LANTW_MSG_CONNENT_SERVER_FAILED");
    return nullptr;
  }
  return Replace(cached, "PUT", Format("api/tvwall/%d/dlp/%d/monitor/%d/subwnd/%d", wall, dlp, pos, sub),
                 params, 200, error);
}

vms::SubWnd* CTvwallClient::StartRealPlayOnSubWnd(int wall, int dlp, int pos, int sub, const std::string& url,
                                                  std::string& error, const std::string& name) {
  ploxen::Params params{{"url", url}};
  // An empty name is left out altogether, so the server can tell no name given from a name.
  if (!name.empty()) params.emplace_back("name", name);
  return SubWndRequest(wall, dlp, pos, sub, params, error);
}

vms::SubWnd* CTvwallClient::StopRealPlayOnSubWnd(int wall, int dlp, int pos, int sub, std::string& error) {
  // No parameters at all means stop: the same path with a url starts the live picture.
  return SubWndRequest(wall, dlp, pos, sub, {}, error);
}

vms::SubWnd* CTvwallClient::SetAlarmSubWnd(int wall, int dlp, int pos, int sub, bool alarm, std::string& error) {
  // The flag is sent as text, 1 to raise the alarm and 0 to clear it.
  return SubWndRequest(wall, dlp, pos, sub, {{"alarm", alarm ? "1" : "0"}}, error);
}

vms::SubWnd* CTvwallClient::StartPlayBackOnSubWnd(int wall, int dlp, int pos, int sub, std::string& error) {
  // Start and stop of playback are one request with play_back 1 or 0; no uri is involved on this
  // path.
  return SubWndRequest(wall, dlp, pos, sub, {{"play_back", "1"}}, error);
}

vms::SubWnd* CTvwallClient::StopPlayBackOnSubWnd(int wall, int dlp, int pos, int sub, std::string& error) {
  // The cached sub-window is replaced by the answer here too, so the returned entry shows the
  // state after the stop.
  return SubWndRequest(wall, dlp, pos, sub, {{"play_back", "0"}}, error);
}
