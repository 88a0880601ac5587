// Look-ups in the cached model: the first match in list order, each level
// found through the one above it.
#include "pendrova/CTvwallClient.h"

namespace {

// Returns a pointer into the list itself, so a caller can change the cached element in place.
// Element is taken from an unevaluated expression, so Mutable(0) is never run on an empty list,
// and the typed null gives both return statements the same type.
template <class List, class Key>
auto* FindIn(List* list, Key key) {
  using Element = std::remove_reference_t<decltype(*list->Mutable(0))>;
  for (auto& element : *list)
    if (key(element)) return &element;
  return static_cast<Element*>(nullptr);
}

}  // namespace

// The pointer refers into model_, and the lock is released on return. A caller that goes on using
// it must hold the lock itself, as the other look-ups here do, because UpdateAllData clears the
// model.
vms::Tvwall* CTvwallClient::GetTvwall(int wall) {
  std::lock_guard guard(lock_);
  return FindIn(model_.mutable_tvwall_list(), [wall](const vms::Tvwall& w) { return w.tvwall_id() == wall; });
}

// Locks before asking GetTvwall, which locks again, so that the wall cannot be reloaded between
// finding it and searching its areas.
vms::DlpInfo* CTvwallClient::GetDlp(int wall, int dlp) {
  std::lock_guard guard(lock_);
  vms::Tvwall* w = GetTvwall(wall);
  if (w == nullptr) return nullptr;
  return FindIn(w->mutable_dlp_list(), [dlp](const vms::DlpInfo& d) { return d.dlp_id() == dlp; });
}

// A miss at any level comes back as null. GetMonitor(1, 2, 5) asks GetDlp for area 2, which asks
// GetTvwall for wall 1, and only then is position 5 searched. The position is compared with pos()
// and is not an offset into the list.
vms::Monitor* CTvwallClient::GetMonitor(int wall, int dlp, int pos) {
  std::lock_guard guard(lock_);
  vms::DlpInfo* d = GetDlp(wall, dlp);
  if (d == nullptr) return nullptr;
  return FindIn(d->mutable_monitor_list(), [pos](const vms::Monitor& m) { return m.pos() == pos; });
}

vms::SubWnd* CTvwallClient::GetSubWnd(int wall, int dlp, int pos, int sub) {
  std::lock_guard guard(lock_);
  vms::Monitor* m = GetMonitor(wall, dlp, pos);
  if (m == nullptr) return nullptr;
  return FindIn(m->mutable_sub_wnd_list(), [sub](const vms::SubWnd& s) { return s.subwnd_id() == sub; });
}

// Joints are known by their virtual_id, and this is the number the joint requests put into their
// paths.
vms::JointWnd* CTvwallClient::GetJoint(int wall, int dlp, int joint) {
  std::lock_guard guard(lock_);
  vms::DlpInfo* d = GetDlp(wall, dlp);
  if (d == nullptr) return nullptr;
  return FindIn(d->mutable_joint_list(), [joint](const vms::JointWnd& j) { return j.virtual_id() == joint; });
}

vms::JointSubWnd* CTvwallClient::GetJointSubWnd(int wall, int dlp, int joint, int sub) {
  std::lock_guard guard(lock_);
  vms::JointWnd* j = GetJoint(wall, dlp, joint);
  if (j == nullptr) return nullptr;
  return FindIn(j->mutable_subwnd_list(), [sub](const vms::JointSubWnd& s) { return s.sub_wnd() == sub; });
}

// The float requests use this both to refuse an unknown id and to find the entry that the server's
// answer replaces.
vms::FloatWnd* CTvwallClient::GetFloatWnd(int wall, int dlp, int id) {
  std::lock_guard guard(lock_);
  vms::DlpInfo* d = GetDlp(wall, dlp);
  if (d == nullptr) return nullptr;
  return FindIn(d->mutable_floatwmd_list(), [id](const vms::FloatWnd& f) { return f.id() == id; });
}

vms::SceneInfo* CTvwallClient::GetSceneInfo(int wall, int scene) {
  std::lock_guard guard(lock_);
  vms::Tvwall* w = GetTvwall(wall);
  if (w == nullptr) return nullptr;
  return FindIn(w->mutable_scene_list(), [scene](const vms::SceneInfo& s) { return s.scene_id() == scene; });
}

// The cycle index is compared only within the given scene, so an equal number in another scene
// does not matter.
vms::CycleInfo* CTvwallClient::GetCyclePlan(int wall, int scene, int cycle) {
  std::lock_guard guard(lock_);
  vms::SceneInfo* s = GetSceneInfo(wall, scene);
  if (s == nullptr) return nullptr;
  return FindIn(s->mutable_cycle_list(), [cycle](const vms::CycleInfo& c) { return c.cycle_index() == cycle; });
}

vms::DecoderInfo* CTvwallClient::GetDecoderLocal(int wall, int decoder, std::string&) {
  std::lock_guard guard(lock_);
  vms::Tvwall* w = GetTvwall(wall);
  if (w == nullptr) return nullptr;
  return FindIn(w->mutable_decoder_list(), [decoder](const vms::DecoderInfo& d) { return d.id() == decoder; });
}

// Appends to plans without clearing it, so earlier contents remain. The result is false only for
// an unknown wall; a wall without plans gives true and adds nothing. The pointers refer into the
// model and share its lifetime.
bool CTvwallClient::GetAllCycleInfo(int wall, std::vector<vms::CycleInfo*>& plans) {
  std::lock_guard guard(lock_);
  vms::Tvwall* w = GetTvwall(wall);
  if (w == nullptr) return false;
  for (auto& scene : *w->mutable_scene_list())
    for (auto& plan : *scene.mutable_cycle_list()) plans.push_back(&plan);
  return true;
}

// Reads the index built by GenerateTvWnd instead of walking the model. It uses find because
// operator[] would add empty entries on a miss. The caller gets a copy that outlives a reload, and
// wnd is left untouched when the result is false.
bool CTvwallClient::GetWndInfoLocal(int wall, std::string uri, vms::Wnd& wnd, std::string&) {
  std::lock_guard guard(lock_);
  const auto w = windows_.find(wall);
  if (w == windows_.end()) return false;
  const auto found = w->second.find(uri);
  if (found == w->second.end()) return false;
  wnd = found->second;
  return true;
}
