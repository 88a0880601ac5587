// Requests on scenes and cycle plans, each whole under the client's lock
// with the cache change it makes.
#include "pendrova/CTvwallClient.h"

#include "TvwallPaths.h"
#include "polvenna/Polvenna.h"

using tvwall::Format;

namespace {

// With nameAlways the name is sent even when the scene has none set, as needed for creating one.
// Without it, an unset name is left out, and a save does not mention the name at all.
ploxen::Params SceneParams(const vms::SceneInfo& scene, bool nameAlways) {
  ploxen::Params params;
  if (nameAlways || scene.has_scene_name()) params.emplace_back("scene_name", scene.scene_name());
  return params;
}

// A time that is unset is omitted, which is not the same as sending an empty one: has_start_time
// is also true for a time set to an empty string.
void AddTimes(ploxen::Params& params, const vms::SceneInfo& scene) {
  if (scene.has_start_time()) params.emplace_back("start_time", scene.start_time());
  if (scene.has_stop_time()) params.emplace_back("stop_time", scene.stop_time());
}

// The plan's fields that are set, then its windows and cameras serialized.
ploxen::Params PlanParams(const vms::CycleInfo& plan) {
  ploxen::Params params;
  if (plan.has_cycle_name()) params.emplace_back("cycle_name", plan.cycle_name());
  if (plan.has_start_time()) params.emplace_back("start_time", plan.start_time());
  if (plan.has_stop_time()) params.emplace_back("stop_time", plan.stop_time());
  if (plan.has_space()) params.emplace_back("space", std::to_string(plan.space()));
  if (plan.has_type()) params.emplace_back("type", std::to_string(plan.type()));
  // Protobuf can serialize a message but not a bare repeated field, so each list is copied into a
  // wrapper message first.
  vms::WindowsList windows;
  *windows.mutable_windows_list() = plan.windows_list();
  vms::CameraList cameras;
  *cameras.mutable_camera() = plan.camera_list();
  // Both lists are sent even when empty, as an empty value. The bytes are binary and may contain
  // zeros, so they must stay in a std::string with its length.
  params.emplace_back("wnd", windows.SerializeAsString());
  params.emplace_back("camera", cameras.SerializeAsString());
  return params;
}

// The one text for all lookups in the cache that fail in these methods.
std::string Failed() { return Polvenna_Text("LANTW_MSG_CONNENT_SERVER_FAILED"); }

}  // namespace

vms::SceneInfo* CTvwallClient::NewScene(int wall, vms::SceneInfo& scene, std::string& error) {
  std::lock_guard guard(lock_);
  vms::Tvwall* cached = GetTvwall(wall);
  if (cached == nullptr) {
    error = Failed();
    return nullptr;
  }
  // The scene is both input and output here, so its fields have to be read into params before the
  // request writes the answer over it.
  ploxen::Params params = SceneParams(scene, true);
  params.emplace_back("new", "1");
  AddTimes(params, scene);
  if (!Request(server_, "POST", Format("api/tvwall/%d/scene/new", wall), params, 201, &scene, error))
    return nullptr;
  // The caller's scene and the cached one end up with equal content but are separate objects; the
  // returned pointer is the cached one.
  return &(*cached->add_scene_list() = scene);
}

// Creates a scene like NewScene, but without the new flag, and makes it the current one. Returns
// its id, or 0 on failure.
int CTvwallClient::SaveSceneAs(int wall, vms::SceneInfo& scene, std::string& error) {
  std::lock_guard guard(lock_);
  vms::Tvwall* cached = GetTvwall(wall);
  if (cached == nullptr) {
    error = Failed();
    return 0;
  }
  ploxen::Params params = SceneParams(scene, true);
  AddTimes(params, scene);
  if (!Request(server_, "POST", Format("api/tvwall/%d/scene", wall), params, 201, &scene, error)) return 0;
  *cached->add_scene_list() = scene;
  // By now scene holds the server's answer, so this is the id the server gave, not one the caller
  // had set.
  cached->set_curscene_id(scene.scene_id());
  return scene.scene_id();
}

bool CTvwallClient::SaveScene(int wall, vms::SceneInfo& scene, std::string& error) {
  std::lock_guard guard(lock_);
  vms::SceneInfo* cached = GetSceneInfo(wall, scene.scene_id());
  if (cached == nullptr) {
    error = Failed();
    return false;
  }
  // The scene exists already, so an unset name is not sent. The caller's scene is only read in
  // this method; the answer goes to the cache alone.
  ploxen::Params params = SceneParams(scene, false);
  AddTimes(params, scene);
  params.emplace_back("keep_cycle", "1");
  vms::SceneInfo answer;
  if (!Request(server_, "PUT", Format("api/tvwall/%d/scene/%d/save/", wall, scene.scene_id()), params, 200,
               &answer, error))
    return false;
  // The copy waits for success, so a failed save leaves the cached scene untouched.
  cached->CopyFrom(answer);
  return true;
}

bool CTvwallClient::DeleteScene(int wall, int scene, std::string& error) {
  std::lock_guard guard(lock_);
  // A scene that is not cached is refused before anything is sent.
  if (GetSceneInfo(wall, scene) == nullptr) {
    error = Failed();
    return false;
  }
  if (!Request(server_, "DELETE", Format("api/tvwall/%d/scene/%d", wall, scene), {}, 200, nullptr, error))
    return false;
  // The lookup above yields only the scene, while the removal needs the wall that owns the list.
  vms::Tvwall* cached = GetTvwall(wall);
  if (cached == nullptr) {
    error = Failed();
    return false;
  }
  tvwall::RemoveKeepingOrder(*cached->mutable_scene_list(),
                             [scene](const vms::SceneInfo& s) { return s.scene_id() == scene; });
  return true;
}

vms::CycleInfo* CTvwallClient::AddCyclePlan(int wall, int scene, vms::CycleInfo& plan, std::string& error) {
  std::lock_guard guard(lock_);
  vms::SceneInfo* cached = GetSceneInfo(wall, scene);
  if (cached == nullptr) {
    error = Failed();
    return nullptr;
  }
  // PlanParams reads the plan completely before Request starts, so it does no harm that the answer
  // is written into the same plan.
  if (!Request(server_, "POST", Format("api/tvwall/%d/scene/%d/cycle", wall, scene), PlanParams(plan), 201, &plan,
               error))
    return nullptr;
  return &(*cached->add_cycle_list() = plan);
}

vms::CycleInfo* CTvwallClient::ModifyCyclePlan(int wall, int scene, vms::CycleInfo& plan, std::string& error) {
  std::lock_guard guard(lock_);
  // The plan is found by its own cycle_index, which the caller must have set.
  vms::CycleInfo* cached = GetCyclePlan(wall, scene, plan.cycle_index());
  if (cached == nullptr) {
    error = Failed();
    return nullptr;
  }
  // The index in the path is taken before the answer overwrites the plan.
  if (!Request(server_, "PUT", Format("api/tvwall/%d/scene/%d/cycle/%d", wall, scene, plan.cycle_index()),
               PlanParams(plan), 200, &plan, error))
    return nullptr;
  cached->CopyFrom(plan);
  return cached;
}

bool CTvwallClient::DelCyclePlan(int wall, int scene, int cycle, std::string& error) {
  std::lock_guard guard(lock_);
  vms::SceneInfo* cached = GetSceneInfo(wall, scene);
  if (cached == nullptr) {
    error = Failed();
    return false;
  }
  if (!Request(server_, "DELETE", Format("api/tvwall/%d/scene/%d/cycle/%d", wall, scene, cycle), {}, 200, nullptr,
               error))
    return false;
  // The plan is matched by index only after the server confirmed the delete.
  tvwall::RemoveKeepingOrder(*cached->mutable_cycle_list(),
                             [cycle](const vms::CycleInfo& c) { return c.cycle_index() == cycle; });
  return true;
}

bool CTvwallClient::CtrlCyclePlan(int wall, int scene, int cycle, int ctrl, std::string& error) {
  std::lock_guard guard(lock_);
  vms::CycleInfo* cached = GetCyclePlan(wall, scene, cycle);
  if (cached == nullptr) {
    error = Failed();
    return false;
  }
  // The answer is read straight into the cached plan, so after a success the cache shows the state
  // following the control command.
  return Request(server_, "PUT", Format("api/tvwall/%d/scene/%d/cycle/%d/ctrl/", wall, scene, cycle),
                 {{"cycle_ctrl", std::to_string(ctrl)}}, 200, cached, error);
}

bool CTvwallClient::GetCyclePlanStatus(int wall, int scene, int cycle, std::string& error) {
  std::lock_guard guard(lock_);
  vms::CycleInfo answer;
  // The plan need not be cached, and the answer is kept neither there nor for the caller: the
  // return value only tells whether the request succeeded.
  return Request(server_, "GET", Format("api/tvwall/%d/scene/%d/cycle/%d", wall, scene, cycle), {}, 200, &answer,
                 error);
}
