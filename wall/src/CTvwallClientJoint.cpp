// Requests on joint windows and their sub-windows, each whole under the
// client's lock with the cache change it makes.
#include "pendrova/CTvwallClient.h"

#include "TvwallPaths.h"
#include "polvenna/Polvenna.h"

using tvwall::Format;
using tvwall::Rect;

namespace {

// The base for both joints and their sub-windows. Wall 1 and area 2 give
// "api/tvwall/1/dlp/2/jointwnd", to which callers add the joint and sub-window numbers.
std::string JointPath(int wall, int dlp) { return Format("api/tvwall/%d/dlp/%d/jointwnd", wall, dlp); }

}  // namespace

// Both forms of CreateJointWnd end here and differ only in their parameters. The server must
// answer 201, unlike the changes and deletions below, which expect 200. The joint enters the cache
// as the server describes it, and the result points to that cached entry.
vms::JointWnd* CTvwallClient::AddJoint(int wall, int dlp, const ploxen::Params& params, std::string& error) {
  std::lock_guard guard(lock_);
  vms::DlpInfo* area = GetDlp(wall, dlp);
  if (area == nullptr) {
    error = Polvenna_Text("LANTW_MSG_CONNENT_SERVER_FAILED");
    return nullptr;
  }
  vms::JointWnd answer;
  if (!Request(server_, "POST", JointPath(wall, dlp), params, 201, &answer, error)) return nullptr;
  return &(*area->add_joint_list() = answer);
}

// Describes the joint by its two end positions: 1 and 4 are sent as first_pos=1 and last_pos=4,
// and it is left to the server which monitors that covers.
vms::JointWnd* CTvwallClient::CreateJointWnd(int wall, int dlp, int first, int last, std::string& error) {
  return AddJoint(wall, dlp, {{"first_pos", std::to_string(first)}, {"last_pos", std::to_string(last)}}, error);
}

// Names each monitor instead of a range, so the grid's shape has to be sent along as row and col.
vms::JointWnd* CTvwallClient::CreateJointWnd(int wall, int dlp, std::vector<int>& positions, int row, int col,
                                             std::string& error) {
  return AddJoint(wall, dlp,
                  {{"monitor_pos", tvwall::IntList(positions)}, {"row", std::to_string(row)},
                   {"col", std::to_string(col)}},
                  error);
}

bool CTvwallClient::DelJointWnd(int wall, int dlp, int joint, std::string& error) {
  std::lock_guard guard(lock_);
  if (GetDlp(wall, dlp) == nullptr) {
    error = Polvenna_Text("LANTW_MSG_CONNENT_SERVER_FAILED");
    return false;
  }
  return Request(server_, "DELETE", JointPath(wall, dlp) + Format("/%d", joint), {}, 200, nullptr, error);
}

// The joint must already be cached, because the new window is attached to it. It goes into the
// joint's wnd_list, which is separate from the subwnd_list that GetJointSubWnd searches.
vms::Wnd* CTvwallClient::OpenWnd(int wall, int dlp, int joint, int left, int top, int width, int height,
                                 std::string& error) {
  std::lock_guard guard(lock_);
  vms::JointWnd* cached = GetJoint(wall, dlp, joint);
  vms::Wnd answer;
  if (cached == nullptr) {
    error = Polvenna_Text("LANTW_MSG_CONNENT_SERVER_FAILED");
    return nullptr;
  }
  if (!Request(server_, "POST", JointPath(wall, dlp) + Format("/%d/subwnd", joint),
               Rect(left, top, width, height), 201, &answer, error))
    return nullptr;
  return &(*cached->add_wnd_list() = answer);
}

// All changes to an existing sub-window pass through here, so they share the same check, error
// text and cache update. Wall 1, area 2, joint 3, sub-window 4 and the tail "/move/" give
// "api/tvwall/1/dlp/2/jointwnd/3/subwnd/4/move/". With an empty tail the request addresses the
// sub-window itself, and the parameters alone say what is to change.
vms::JointSubWnd* CTvwallClient::JointSubRequest(int wall, int dlp, int joint, int sub, const std::string& tail,
                                                 const ploxen::Params& params, std::string& error) {
  std::lock_guard guard(lock_);
  vms::JointSubWnd* cached = GetJointSubWnd(wall, dlp, joint, sub);
  if (cached == nullptr) {
    error = Polvenna_Text("LANTW_MSG_CONNENT_SERVER_FAILED");
    return nullptr;
  }
  vms::JointSubWnd answer;
  if (!Request(server_, "PUT", JointPath(wall, dlp) + Format("/%d/subwnd/%d", joint, sub) + tail, params, 200,
               &answer, error))
    return nullptr;
  // CopyFrom replaces the entry instead of merging into it, so a field absent from the answer does
  // not keep its old value. The entry itself stays in place, and the returned pointer is the one
  // found above.
  cached->CopyFrom(answer);
  return cached;
}

vms::JointSubWnd* CTvwallClient::ModifyJointSub(int wall, int dlp, int joint, int sub, int left, int top,
                                                int width, int height, std::string& error) {
  return JointSubRequest(wall, dlp, joint, sub, "/move/", Rect(left, top, width, height), error);
}

// Unlike SetLayerFloatWnd, this takes no layer from the caller and sends the fixed value 1.
vms::JointSubWnd* CTvwallClient::SetJointSubWndLayer(int wall, int dlp, int joint, int sub, std::string& error) {
  return JointSubRequest(wall, dlp, joint, sub, "/layer/", {{"layer_ctrl", "1"}}, error);
}

// An unknown sub-window is refused without a request. After a 200 answer the joint is fetched as
// well, because the removal works on the list that holds the entry.
bool CTvwallClient::DelJointSubWnd(int wall, int dlp, int joint, int sub, std::string& error) {
  std::lock_guard guard(lock_);
  if (GetJointSubWnd(wall, dlp, joint, sub) == nullptr) {
    error = Polvenna_Text("LANTW_MSG_CONNENT_SERVER_FAILED");
    return false;
  }
  if (!Request(server_, "DELETE", JointPath(wall, dlp) + Format("/%d/subwnd/%d", joint, sub), {}, 200, nullptr,
               error))
    return false;
  vms::JointWnd* cached = GetJoint(wall, dlp, joint);
  if (cached == nullptr) {
    error = Polvenna_Text("LANTW_MSG_CONNENT_SERVER_FAILED");
    return false;
  }
  // The lock has been held since the check at the top, so another thread cannot reload the model
  // between finding the entry and removing it.
  tvwall::RemoveLastTakingPlace(*cached->mutable_subwnd_list(), GetJointSubWnd(wall, dlp, joint, sub));
  return true;
}

// The name is sent only when there is one, so the server can tell a missing name from an empty
// one. The url is always sent.
vms::JointSubWnd* CTvwallClient::StartRealPlayOnJoint(int wall, int dlp, int joint, int sub, const std::string& url,
                                                      std::string& error, const std::string& name) {
  ploxen::Params params{{"url", url}};
  if (!name.empty()) params.emplace_back("name", name);
  return JointSubRequest(wall, dlp, joint, sub, "", params, error);
}

// Goes to the same path as StartRealPlayOnJoint; the lack of any parameter, above all of url, is
// what marks it as a stop.
vms::JointSubWnd* CTvwallClient::StoptRealPlayOnJoint(int wall, int dlp, int joint, int sub, std::string& error) {
  return JointSubRequest(wall, dlp, joint, sub, "", {}, error);
}

// Setting and clearing the alarm are the same request with alarm=1 or alarm=0, so clearing needs
// no call of its own.
vms::JointSubWnd* CTvwallClient::SetAlarmJointSubWnd(int wall, int dlp, int joint, int sub, bool alarm,
                                                     std::string& error) {
  return JointSubRequest(wall, dlp, joint, sub, "", {{"alarm", alarm ? "1" : "0"}}, error);
}

// Playback carries no url or time; the request only switches play_back to 1 for the sub-window.
vms::JointSubWnd* CTvwallClient::StartPlayBackOnJoint(int wall, int dlp, int joint, int sub, std::string& error) {
  return JointSubRequest(wall, dlp, joint, sub, "", {{"play_back", "1"}}, error);
}

// The counterpart sends play_back=0 explicitly, because a request without parameters already
// serves to stop real play.
vms::JointSubWnd* CTvwallClient::StoptPlayBackOnJoint(int wall, int dlp, int joint, int sub, std::string& error) {
  return JointSubRequest(wall, dlp, joint, sub, "", {{"play_back", "0"}}, error);
}
