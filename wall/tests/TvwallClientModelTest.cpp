// Requests that change the cached model: what the server receives, which
// status counts, and what the cache holds afterwards.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "WallServer.h"
#include "pendrova/CTvwallClient.h"
#include "polvenna/Polvenna.h"

namespace {

using Params = std::multimap<std::string, std::string>;

// Only the id and the name are set. The lists stay empty, so walls 2 and 3 of the model have no
// area to find.
vms::Tvwall Wall(int id, const char* name) {
  vms::Tvwall w;
  w.set_tvwall_id(id);
  w.set_tvwall_name(name);
  return w;
}

// The id is the only thing that differs between areas. The fixed geometry returns as the expected
// parameters of the add area case: row 1, column 1, left 0, top 0, width 10, height 10.
vms::DlpInfo Dlp(int id) {
  vms::DlpInfo d;
  d.set_row(1);
  d.set_col(1);
  d.set_left(0);
  d.set_top(0);
  d.set_width(10);
  d.set_height(10);
  d.set_dlp_id(id);
  d.set_dlp_name("area");
  return d;
}

// The position identifies a screen within its area and appears in the request paths. Whatever the
// division is, just one sub-window is listed, with id 1, so Screen(1, 4) reports a division of 4
// with one entry.
vms::Monitor Screen(int pos, int div) {
  vms::Monitor m;
  m.set_pos(pos);
  m.set_subwnd_num(div);
  auto* sub = m.add_sub_wnd_list();
  sub->set_subwnd_id(1);
  sub->set_status(0);
  sub->set_audio(false);
  return m;
}

vms::JointSubWnd JointSub(int id) {
  vms::JointSubWnd s;
  s.set_sub_wnd(id);
  s.set_left(0);
  s.set_top(0);
  s.set_width(1);
  s.set_height(1);
  s.set_layer(1);
  return s;
}

// Requests address a joint window by its virtual id, so Joint(50) answers to jointwnd/50 although
// its id is 1 and its index 0. Its sub-windows are 2, 3 and 4, and the cases work on 2.
vms::JointWnd Joint(int virtualId) {
  vms::JointWnd j;
  j.set_index(0);
  j.set_id(1);
  j.set_virtual_id(virtualId);
  for (int sub : {2, 3, 4}) *j.add_subwnd_list() = JointSub(sub);
  return j;
}

vms::FloatWnd Floating(int id, int windowId) {
  vms::FloatWnd f;
  // Each pair holds a setter and its value, and the loop calls the setter through the member
  // pointer. Left 1, top 2, width 3 and height 4 all differ, so a mixed-up parameter shows in the
  // move cases.
  for (auto [set, value] : {std::pair{&vms::FloatWnd::set_id, id}, {&vms::FloatWnd::set_left, 1},
                            {&vms::FloatWnd::set_top, 2}, {&vms::FloatWnd::set_width, 3},
                            {&vms::FloatWnd::set_height, 4}, {&vms::FloatWnd::set_layer, 1},
                            {&vms::FloatWnd::set_dev_id, 1}})
    (f.*set)(value);
  // The window inside has an id of its own. The model uses ten times the floating id, so the two
  // cannot be confused.
  f.add_wnd_list()->set_wnd_id(windowId);
  return f;
}

// Sets the place only; the window id stays at its default of 0 unless the caller sets it.
vms::Wnd Placed(int left, int top, int width, int height) {
  vms::Wnd w;
  w.set_wnd_left(left);
  w.set_wnd_top(top);
  w.set_wnd_width(width);
  w.set_wnd_height(height);
  return w;
}

// The wall and scene are fixed to 1 and 5, the place where the model keeps its plan, and only the
// index varies.
vms::CycleInfo Plan(int index) {
  vms::CycleInfo c;
  c.set_cycle_name("p");
  c.set_space(5);
  c.set_cycle_index(index);
  c.set_tvwall_id(1);
  c.set_scene_id(5);
  c.set_state(1);
  return c;
}

vms::SceneInfo Scene(int id) {
  vms::SceneInfo s;
  s.set_tvwall_id(1);
  s.set_scene_id(id);
  s.set_scene_name("s");
  // The accessor ends in an underscore because default is a C++ keyword and protobuf renames such
  // fields.
  s.set_default_(false);
  s.set_alarm(false);
  return s;
}

// Wall 1 carries everything the cases touch, nearly all of it in area 10, while areas 20 and 30
// and walls 2 and 3 are there to be left over after deletions. The same function also supplies
// whole-wall answers, so a change here alters both the cached state and the replies.
vms::TvwallList Model() {
  vms::TvwallList list;
  auto* wall = list.add_tvwall_list();
  *wall = Wall(1, "A");
  // Three areas are the fewest that show how a deletion reorders the list: with two, moving the
  // last one into the gap looks the same as shifting.
  for (int id : {10, 20, 30}) *wall->add_dlp_list() = Dlp(id);
  for (int pos : {0, 1, 2}) *wall->mutable_dlp_list(0)->add_monitor_list() = Screen(pos, 1);
  *wall->mutable_dlp_list(0)->add_joint_list() = Joint(50);
  // Floating window 8 holds window 80 and floating window 9 holds window 90.
  for (int id : {8, 9}) *wall->mutable_dlp_list(0)->add_floatwmd_list() = Floating(id, id * 10);
  auto* scene = wall->add_scene_list();
  *scene = Scene(5);
  *scene->add_cycle_list() = Plan(1);
  *list.add_tvwall_list() = Wall(2, "B");
  *list.add_tvwall_list() = Wall(3, "C");
  return list;
}

// The code x belongs to no wall of the model, which does not matter here: these tests address
// walls by their ids.
tagUITvwallList Record(int port) {
  tagUITvwallList r{};
  std::strcpy(r.indexCode, "x");
  std::strcpy(r.serverAddress, "127.0.0.1");
  r.serverPort = port;
  return r;
}

struct TvwallClientModelTest : testing::Test {
  TvwallClientModelTest() {
    // Init only hands over the server's address; the switch then makes it current and fills the
    // cache. The 0 is a position in the record list and not a wall id. The requests of this start
    // are cleared, so tests count only their own.
    client.Init({Record(server.Port())});
    client.SwitcTvwall(0);
    server.ClearRecords();
  }
  // The server is constructed first, since the constructor body needs its port, and destroyed
  // last, after the client that talks to it.
  testbed::WallServer server{Model()};
  CTvwallClient client;
};

// All cases share one client and run in table order, so each starts from the cache the earlier
// ones left. Joint window 50, plan 1, floating window 8 and area 10 are deleted only after the
// cases that use them; a new case has to be placed with that in mind.
TEST_F(TvwallClientModelTest, RequestsAndTheirExpectedStatus) {
  std::string error;
  vms::DecoderInfo decoder;
  // The id, the type and the used flag are in the decoder's answer, but they are not among the
  // parameters expected when it is added; those are the address, port, account and name.
  decoder.set_id(4);
  decoder.set_ip_addr("10.0.0.9");
  decoder.set_port(8000);
  decoder.set_decoder_type(1);
  decoder.set_used(false);
  decoder.set_user_name("u");
  decoder.set_password("p");
  decoder.set_name("d");
  const struct {
    const char* what;
    // Returns whether the call succeeded, whatever the method's own result is: a pointer that is
    // not null, a true, or a group number of 0. Some cases also check the cache or an argument
    // here. It is run twice, so it has to build its own arguments each time.
    std::function<bool()> call;
    const char* method;
    const char* path;
    Params params;
    // The one status the method accepts. It is 201 for most requests that create something and 200
    // otherwise, but creating a group or a floating window expects 200.
    int status;
    // Kept as a string with a length, not as a C string, because serialized messages may contain
    // zero bytes.
    std::string answer;
  } cases[] = {
      {"add wall", [&] { return client.AddTvwall("N", error) != nullptr; }, "POST", "/api/tvwall",
       {{"tvwall_name", "N"}}, 201, Wall(4, "N").SerializeAsString()},
      {"save wall", [&] { return client.SaveTvwall(1, true, error) != nullptr; }, "PUT", "/api/tvwall/1/save",
       {{"save", "1"}, {"keep_scene", "1"}}, 200, Model().tvwall_list(0).SerializeAsString()},
      {"stop all", [&] { return client.StopALlDecode(1, error) != nullptr; }, "PUT", "/api/tvwall/1/stopall/",
       {{"stop_all", "1"}}, 200, Model().tvwall_list(0).SerializeAsString()},
      {"switch scene", [&] { return client.SwitchScene(1, 6, error); }, "PUT", "/api/tvwall/1/scene/6/switch/",
       {{"scene_id", "6"}}, 200, Model().tvwall_list(0).SerializeAsString()},
      {"add area", [&] { return client.AddDlp(1, Dlp(40), error) != nullptr; }, "POST", "/api/tvwall/1/dlp",
       {{"dlp_row", "1"}, {"dlp_col", "1"}, {"dlp_left", "0"}, {"dlp_top", "0"}, {"dlp_width", "10"},
        {"dlp_height", "10"}, {"dlp_name", "null"}},
       201, Dlp(40).SerializeAsString()},
      {"modify area", [&] { return client.ModifyDlp(1, 10, 1, 2, 3, 4, error) != nullptr; }, "PUT",
       "/api/tvwall/1/dlp/10", {{"left", "1"}, {"top", "2"}, {"width", "3"}, {"height", "4"}}, 200,
       Model().tvwall_list(0).dlp_list(0).SerializeAsString()},
      {"attach", [&] { return client.AttachMonitor(1, 10, 7, 4, 5, error) != nullptr; }, "PUT",
       "/api/tvwall/1/dlp/10/monitor/7/attach", {{"decoder_id", "4"}, {"monitor_id", "5"}}, 200,
       Screen(7, 1).SerializeAsString()},
      {"division", [&] { return client.SetDiv(1, 10, 1, 4, error) != nullptr; }, "PUT",
       "/api/tvwall/1/dlp/10/monitor/1/div/", {{"div_num", "4"}}, 200, Screen(1, 4).SerializeAsString()},
      {"resolution", [&] { return client.SetResolution(1, 10, 1, 3, error) != nullptr; }, "PUT",
       "/api/tvwall/1/dlp/10/monitor/1/res/", {{"set_resolution", "3"}}, 200, Screen(1, 1).SerializeAsString()},
      {"format", [&] { return client.SetFormat(1, 10, 1, 2, error) != nullptr; }, "PUT",
       "/api/tvwall/1/dlp/10/monitor/1/format/", {{"set_videoformat", "2"}}, 200, Screen(1, 1).SerializeAsString()},
      {"group", [&] { return client.MakeMonitorGroup(1, 10, {3, 7, 12}, error) == 0; }, "POST",
       "/api/tvwall/1/dlp/10/group", {{"pos_list", "3,7,12"}}, 200, std::string("\x08\x00", 2)},
      {"empty group", [&] { return client.MakeMonitorGroup(1, 10, {}, error) == 0; }, "POST",
       "/api/tvwall/1/dlp/10/group", {{"pos_list", ""}}, 200, std::string("\x08\x00", 2)},
      {"delete group", [&] { return client.DelMonitorGroup(1, 10, 2, error); }, "DELETE",
       "/api/tvwall/1/dlp/10/group/2", {}, 200, ""},
      {"add decoder", [&] { return client.AddDecoder(1, decoder, error) != nullptr; }, "POST",
       "/api/tvwall/1/decoder",
       {{"ip_addr", "10.0.0.9"}, {"port", "8000"}, {"user_name", "u"}, {"password", "p"}, {"name", "d"}}, 201,
       decoder.SerializeAsString()},
      {"decoder", [&] { return client.GetDecoderServer(1, 4, error) != nullptr; }, "GET",
       "/api/tvwall/1/decoder/4", {}, 200, decoder.SerializeAsString()},
      {"delete decoder", [&] { return client.DeleteDecoder(1, 4, error); }, "DELETE", "/api/tvwall/1/decoder/4",
       {}, 200, ""},
      {"sub-window live", [&] { return client.StartRealPlayOnSubWnd(1, 10, 0, 1, "rtsp://c", error, "") != nullptr; },
       "PUT", "/api/tvwall/1/dlp/10/monitor/0/subwnd/1", {{"url", "rtsp://c"}}, 200,
       Screen(0, 1).sub_wnd_list(0).SerializeAsString()},
      {"sub-window live named",
       [&] { return client.StartRealPlayOnSubWnd(1, 10, 0, 1, "rtsp://c", error, "门口") != nullptr; }, "PUT",
       "/api/tvwall/1/dlp/10/monitor/0/subwnd/1", {{"url", "rtsp://c"}, {"name", "门口"}}, 200,
       Screen(0, 1).sub_wnd_list(0).SerializeAsString()},
      {"sub-window stop", [&] { return client.StopRealPlayOnSubWnd(1, 10, 0, 1, error) != nullptr; }, "PUT",
       "/api/tvwall/1/dlp/10/monitor/0/subwnd/1", {}, 200, Screen(0, 1).sub_wnd_list(0).SerializeAsString()},
      {"sub-window alarm", [&] { return client.SetAlarmSubWnd(1, 10, 0, 1, true, error) != nullptr; }, "PUT",
       "/api/tvwall/1/dlp/10/monitor/0/subwnd/1", {{"alarm", "1"}}, 200,
       Screen(0, 1).sub_wnd_list(0).SerializeAsString()},
      {"sub-window playback", [&] { return client.StartPlayBackOnSubWnd(1, 10, 0, 1, error) != nullptr; }, "PUT",
       "/api/tvwall/1/dlp/10/monitor/0/subwnd/1", {{"play_back", "1"}}, 200,
       Screen(0, 1).sub_wnd_list(0).SerializeAsString()},
      {"sub-window playback stop", [&] { return client.StopPlayBackOnSubWnd(1, 10, 0, 1, error) != nullptr; },
       "PUT", "/api/tvwall/1/dlp/10/monitor/0/subwnd/1", {{"play_back", "0"}}, 200,
       Screen(0, 1).sub_wnd_list(0).SerializeAsString()},
      {"joint by range", [&] { return client.CreateJointWnd(1, 10, 0, 3, error) != nullptr; }, "POST",
       "/api/tvwall/1/dlp/10/jointwnd", {{"first_pos", "0"}, {"last_pos", "3"}}, 201, Joint(60).SerializeAsString()},
      {"joint by positions",
       [&] {
         // The overload with a list sends the positions joined by commas, 0 and 1 as 0,1, along
         // with the rows and columns. The range overload above sends just the first and last
         // position.
         std::vector<int> positions{0, 1};
         return client.CreateJointWnd(1, 10, positions, 1, 2, error) != nullptr;
       },
       "POST", "/api/tvwall/1/dlp/10/jointwnd", {{"monitor_pos", "0,1"}, {"row", "1"}, {"col", "2"}}, 201,
       Joint(61).SerializeAsString()},
      {"open window", [&] { return client.OpenWnd(1, 10, 50, 1, 2, 3, 4, error) != nullptr; }, "POST",
       "/api/tvwall/1/dlp/10/jointwnd/50/subwnd",
       {{"wnd_left", "1"}, {"wnd_top", "2"}, {"wnd_width", "3"}, {"wnd_height", "4"}}, 201, ""},
      {"move joint sub", [&] { return client.ModifyJointSub(1, 10, 50, 2, 1, 2, 3, 4, error) != nullptr; }, "PUT",
       "/api/tvwall/1/dlp/10/jointwnd/50/subwnd/2/move/",
       {{"wnd_left", "1"}, {"wnd_top", "2"}, {"wnd_width", "3"}, {"wnd_height", "4"}}, 200,
       JointSub(2).SerializeAsString()},
      {"joint sub layer", [&] { return client.SetJointSubWndLayer(1, 10, 50, 2, error) != nullptr; }, "PUT",
       "/api/tvwall/1/dlp/10/jointwnd/50/subwnd/2/layer/", {{"layer_ctrl", "1"}}, 200, JointSub(2).SerializeAsString()},
      {"joint live", [&] { return client.StartRealPlayOnJoint(1, 10, 50, 2, "u", error, "") != nullptr; }, "PUT",
       "/api/tvwall/1/dlp/10/jointwnd/50/subwnd/2", {{"url", "u"}}, 200, JointSub(2).SerializeAsString()},
      {"joint stop", [&] { return client.StoptRealPlayOnJoint(1, 10, 50, 2, error) != nullptr; }, "PUT",
       "/api/tvwall/1/dlp/10/jointwnd/50/subwnd/2", {}, 200, JointSub(2).SerializeAsString()},
      {"joint alarm", [&] { return client.SetAlarmJointSubWnd(1, 10, 50, 2, false, error) != nullptr; }, "PUT",
       "/api/tvwall/1/dlp/10/jointwnd/50/subwnd/2", {{"alarm", "0"}}, 200, JointSub(2).SerializeAsString()},
      {"joint playback", [&] { return client.StartPlayBackOnJoint(1, 10, 50, 2, error) != nullptr; }, "PUT",
       "/api/tvwall/1/dlp/10/jointwnd/50/subwnd/2", {{"play_back", "1"}}, 200, JointSub(2).SerializeAsString()},
      {"joint playback stop", [&] { return client.StoptPlayBackOnJoint(1, 10, 50, 2, error) != nullptr; }, "PUT",
       "/api/tvwall/1/dlp/10/jointwnd/50/subwnd/2", {{"play_back", "0"}}, 200, JointSub(2).SerializeAsString()},
      {"delete joint sub", [&] { return client.DelJointSubWnd(1, 10, 50, 2, error); }, "DELETE",
       "/api/tvwall/1/dlp/10/jointwnd/50/subwnd/2", {}, 200, ""},
      {"delete joint", [&] { return client.DelJointWnd(1, 10, 50, error); }, "DELETE",
       "/api/tvwall/1/dlp/10/jointwnd/50", {}, 200, ""},
      {"new scene",
       [&] {
         // The scene is both input and output: it goes in with a name only and comes back with id
         // 6 from the answer.
         vms::SceneInfo s;
         s.set_scene_name("夜");
         return client.NewScene(1, s, error) != nullptr && s.scene_id() == 6;
       },
       "POST", "/api/tvwall/1/scene/new", {{"scene_name", "夜"}, {"new", "1"}}, 201, Scene(6).SerializeAsString()},
      {"save scene as",
       [&] {
         // Returns the new scene's id, here 7, and also makes it the current scene of the cached
         // wall. Only fields that were set are sent, so there is a start time among the parameters
         // but no end time.
         vms::SceneInfo s;
         s.set_scene_name("n");
         s.set_start_time("08:00");
         return client.SaveSceneAs(1, s, error) == 7 && client.GetTvwall(1)->curscene_id() == 7;
       },
       "POST", "/api/tvwall/1/scene", {{"scene_name", "n"}, {"start_time", "08:00"}}, 201,
       Scene(7).SerializeAsString()},
      {"save scene",
       [&] {
         // The id is enough for saving over an existing scene: it goes into the path, and the
         // request carries only the flag that keeps the plans.
         vms::SceneInfo s;
         s.set_scene_id(5);
         return client.SaveScene(1, s, error);
       },
       "PUT", "/api/tvwall/1/scene/5/save/", {{"keep_cycle", "1"}}, 200, Model().tvwall_list(0).scene_list(0).SerializeAsString()},
      {"add plan",
       [&] {
         // The window and camera lists are sent even when they are empty, as empty values, while
         // the unset space is left out.
         vms::CycleInfo p;
         p.set_cycle_name("q");
         return client.AddCyclePlan(1, 5, p, error) != nullptr;
       },
       "POST", "/api/tvwall/1/scene/5/cycle", {{"cycle_name", "q"}, {"wnd", ""}, {"camera", ""}}, 201,
       Plan(2).SerializeAsString()},
      {"modify plan",
       [&] {
         vms::CycleInfo p = Plan(1);
         // With the name cleared, the request must leave it out and still send the space of 5, so
         // a plan can be changed without renaming it.
         p.clear_cycle_name();
         return client.ModifyCyclePlan(1, 5, p, error) != nullptr;
       },
       "PUT", "/api/tvwall/1/scene/5/cycle/1", {{"space", "5"}, {"wnd", ""}, {"camera", ""}}, 200,
       Plan(1).SerializeAsString()},
      {"control plan", [&] { return client.CtrlCyclePlan(1, 5, 1, 2, error); }, "PUT",
       "/api/tvwall/1/scene/5/cycle/1/ctrl/", {{"cycle_ctrl", "2"}}, 200, Plan(1).SerializeAsString()},
      {"plan status", [&] { return client.GetCyclePlanStatus(1, 5, 1, error); }, "GET", "/api/tvwall/1/scene/5/cycle/1",
       {}, 200, Plan(1).SerializeAsString()},
      {"delete plan", [&] { return client.DelCyclePlan(1, 5, 1, error); }, "DELETE", "/api/tvwall/1/scene/5/cycle/1",
       {}, 200, ""},
      {"delete scene", [&] { return client.DeleteScene(1, 6, error); }, "DELETE", "/api/tvwall/1/scene/6", {}, 200, ""},
      {"create floating", [&] { return client.CreateFloatWnd(1, 10, 1, 2, 3, 4, error) == client.GetFloatWnd(1, 10, 7); },
       "POST", "/api/tvwall/1/dlp/10/floatwnd/",
       {{"wnd_pos", "0"}, {"wnd_left", "1"}, {"wnd_top", "2"}, {"wnd_width", "3"}, {"wnd_height", "4"}}, 200,
       Floating(7, 70).SerializeAsString()},
      {"move floating",
       [&] {
         // The argument is overwritten with the server's answer: left goes out as 5, the answer
         // says 1, and 1 is what the caller holds afterwards.
         vms::FloatWnd f = Floating(8, 80);
         f.set_left(5);
         return client.MoveFloatWnd(1, 10, f, error) != nullptr && f.left() == 1;
       },
       "PUT", "/api/tvwall/1/dlp/10/floatwnd/8/move/",
       {{"wnd_left", "5"}, {"wnd_top", "2"}, {"wnd_width", "3"}, {"wnd_height", "4"}}, 200,
       Floating(8, 80).SerializeAsString()},
      {"floating division", [&] { return client.SetDivFloatWnd(1, 10, 8, 4, error) != nullptr; }, "PUT",
       "/api/tvwall/1/dlp/10/floatwnd/8/div/", {{"div_num", "4"}}, 200, Floating(8, 80).SerializeAsString()},
      {"floating layer", [&] { return client.SetLayerFloatWnd(1, 10, 8, 2, error) != nullptr; }, "PUT",
       "/api/tvwall/1/dlp/10/floatwnd/8/layer/", {{"layer_ctrl", "2"}}, 200, Floating(8, 80).SerializeAsString()},
      {"move joint sub by uri",
       [&] {
         // The window given by uri is also updated from the answer: left is sent as 1 and read
         // back as 9.
         vms::Wnd w = Placed(1, 2, 3, 4);
         return client.ModifyJointSub(1, "j/1", w, error) && w.wnd_left() == 9;
       },
       "PUT", "/api/tvwall/1/wnd/move/",
       {{"wnd_left", "1"}, {"wnd_top", "2"}, {"wnd_width", "3"}, {"wnd_height", "4"}, {"wnd_uri", "j/1"}}, 200,
       Placed(9, 2, 3, 4).SerializeAsString()},
      {"move floating by uri",
       [&] {
         // Here the answer is a plain window whose place is copied into the argument, so top goes
         // from 2 to 7. The cached floating window 8 keeps top 2, unlike a value the caller might
         // expect from the cache after a move.
         vms::FloatWnd f = Floating(8, 80);
         return client.MoveFloatWnd(1, "f/8", f, error) && f.top() == 7 && client.GetFloatWnd(1, 10, 8)->top() == 2;
       },
       "PUT", "/api/tvwall/1/wnd/move/",
       {{"wnd_left", "1"}, {"wnd_top", "2"}, {"wnd_width", "3"}, {"wnd_height", "4"}, {"wnd_uri", "f/8"}}, 200,
       Placed(1, 7, 3, 4).SerializeAsString()},
      {"window layer", [&] { return client.SetWndLayer(1, "w/1", 3, error); }, "PUT", "/api/tvwall/1/wnd/layer/",
       {{"wnd_uri", "w/1"}, {"layer_ctrl", "3"}}, 200, ""},
      {"audio", [&] { return client.OpenAudio(1, "w/1", 1, error); }, "PUT", "/api/tvwall/1/wnd/audio/",
       {{"wnd_uri", "w/1"}, {"audio", "1"}}, 200, ""},
      {"window option",
       [&] {
         // The message is sent serialized as the parameter's value. A null pointer, as in the next
         // case, sends the text null instead.
         vms::Wnd value = Placed(0, 0, 1, 1);
         return client.SetWndOpt(1, "w/1", "wnd_opt", &value, error);
       },
       "PUT", "/api/tvwall/1/wnd/opt", {{"wnd_opt", Placed(0, 0, 1, 1).SerializeAsString()}, {"wnd_uri", "w/1"}}, 200,
       ""},
      {"empty window option", [&] { return client.SetWndOpt(1, "w/1", "wnd_opt", nullptr, error); }, "PUT",
       "/api/tvwall/1/wnd/opt", {{"wnd_opt", "null"}, {"wnd_uri", "w/1"}}, 200, ""},
      {"delete floating by uri",
       [&] {
         // With a uri the number is the id of the window inside, not of the floating window: 90
         // lies in floating window 9, so 9 leaves the cache and 8 stays.
         return client.DelFloatWnd(1, 10, 90, "f/9", error) && client.GetFloatWnd(1, 10, 9) == nullptr &&
                client.GetFloatWnd(1, 10, 8) != nullptr;
       },
       "DELETE", "/api/tvwall/1/wnd", {{"wnd_uri", "f/9"}}, 200, ""},
      {"delete floating", [&] { return client.DelFloatWnd(1, 10, 8, error) && client.GetFloatWnd(1, 10, 8) == nullptr; },
       "DELETE", "/api/tvwall/1/dlp/10/floatwnd/8", {}, 200, ""},
      {"detach", [&] { return client.DetachMonitor(1, 10, 2, error); }, "DELETE",
       "/api/tvwall/1/dlp/10/monitor/2/attach", {{"monitor_pos", "2"}}, 200, ""},
      {"delete area", [&] { return client.DeleteDlp(1, 10, error); }, "DELETE", "/api/tvwall/1/dlp/10", {}, 200, ""},
      {"delete wall", [&] { return client.DeleteTvwall(2, error); }, "DELETE", "/api/tvwall/2", {}, 200, ""},
  };
  for (const auto& c : cases) {
    // Clearing per case makes the count below mean one request for one call.
    server.ClearRecords();
    server.Answer(c.method, c.path, c.status, c.answer);
    // The text is shared by all the lambdas, so it is emptied to make a failure message belong to
    // its own case.
    error.clear();
    EXPECT_TRUE(c.call()) << c.what << ": " << error;
    const auto records = server.Records();
    // A fatal check, because the lines below read the first record.
    ASSERT_EQ(records.size(), 1u) << c.what;
    EXPECT_EQ(records[0].method, c.method) << c.what;
    EXPECT_EQ(records[0].path, c.path) << c.what;
    // The whole set is compared, so a parameter that is sent but not listed fails just like a
    // missing one.
    EXPECT_EQ(records[0].params, c.params) << c.what;
    // Any other status is a failure, 200 and 201 included.
    server.Answer(c.method, c.path, c.status == 200 ? 201 : 200, c.answer);
    // This second run starts from the cache the first one changed. A deletion may then fail
    // because its entry is gone, before any request, so no requests are counted here.
    EXPECT_FALSE(c.call()) << c.what << " with the other success status";
  }
}

TEST_F(TvwallClientModelTest, DeletionsRemoveExactlyTheirEntriesFromTheLists) {
  std::string error;
  server.Answer("DELETE", "/api/tvwall/1/dlp/10", 200, "");
  server.Answer("DELETE", "/api/tvwall/1", 200, "");
  server.Answer("DELETE", "/api/tvwall/9", 200, "");
  server.Answer("DELETE", "/api/tvwall/1/dlp/20/monitor/0/attach", 200, "");
  ASSERT_TRUE(client.DeleteDlp(1, 10, error));
  // Fetched after the area was deleted, and used only until wall 1 itself goes.
  const vms::Tvwall* wall = client.GetTvwall(1);
  // The list 10, 20, 30 becomes 30, 20. Deleting does not keep the order, so an area has to be
  // looked up by id again and not by an index taken earlier.
  ASSERT_EQ(wall->dlp_list_size(), 2);
  EXPECT_EQ(wall->dlp_list(0).dlp_id(), 30) << "the last area takes the place of the deleted one";
  EXPECT_EQ(wall->dlp_list(1).dlp_id(), 20);

  // The server's agreement decides the result. A wall missing from the cache is no error for this
  // call, unlike the screen calls below, which need their area cached.
  EXPECT_TRUE(client.DeleteTvwall(9, error)) << "not cached, the server agreed";
  ASSERT_TRUE(client.DeleteTvwall(1, error));
  // The other walls must still be found by id after wall 1 is removed, wherever they now stand in
  // the list.
  ASSERT_NE(client.GetTvwall(2), nullptr);
  EXPECT_EQ(client.GetTvwall(1), nullptr);

  error.clear();
  // Area 10 went with its wall, so the lookup fails and the text names the area.
  EXPECT_FALSE(client.DetachMonitor(1, 10, 0, error));
  EXPECT_EQ(error, Polvenna_Text("LANTW_LOGIC_DLP_NOT_EXIST"));
  EXPECT_FALSE(client.DetachMonitor(2, 10, 0, error));
  // Wall 3 has no areas at all, yet the text names the screen: this call looks the screen up in
  // one go and does not tell which level was missing.
  EXPECT_FALSE(client.SetDiv(3, 10, 0, 4, error));
  EXPECT_EQ(error, Polvenna_Text("LANTW_LOGIC_MONITOR_NOT_EXIST"));
  // The three are the deletions of area 10, wall 9 and wall 1.
  EXPECT_EQ(server.Records().size(), 3u) << "misses send nothing";
}

TEST_F(TvwallClientModelTest, AnswersGoIntoTheCache) {
  std::string error;
  server.Answer("PUT", "/api/tvwall/1/dlp/10/monitor/9/attach", 200, Screen(9, 1).SerializeAsString());
  server.Answer("PUT", "/api/tvwall/1/dlp/10/monitor/1/div/", 200, Screen(1, 4).SerializeAsString());
  // Area 10 has screens 0, 1 and 2, so the answer for position 9 matches none of them and is
  // appended, which makes four.
  vms::Monitor* appended = client.AttachMonitor(1, 10, 9, 1, 1, error);
  ASSERT_NE(appended, nullptr);
  EXPECT_EQ(client.GetDlp(1, 10)->monitor_list_size(), 4);
  // Taken after the append and compared with the returned pointer: an update writes into the
  // cached screen, so a pointer the caller already holds sees the new division of 4.
  vms::Monitor* before = client.GetMonitor(1, 10, 1);
  EXPECT_EQ(client.SetDiv(1, 10, 1, 4, error), before) << "replaced in place";
  EXPECT_EQ(before->subwnd_num(), 4);

  server.Answer("PUT", "/api/tvwall/1/dlp/10/monitor/1/res/", 200, "");
  error.clear();
  // An empty body reads as a valid screen with default values, so with status 200 the call
  // succeeds.
  EXPECT_NE(client.SetResolution(1, 10, 1, 1, error), nullptr) << "a screen has no required field";
  server.Answer("POST", "/api/tvwall/1/dlp/10/group", 200, "");
  // The same empty body fails here in spite of status 200, because the message lacks its required
  // id. The caller gets -1 and the text for a failed connection.
  EXPECT_EQ(client.MakeMonitorGroup(1, 10, {1}, error), -1) << "a group needs its id";
  EXPECT_EQ(error, Polvenna_Text("LANTW_MSG_CONNENT_SERVER_FAILED"));
}

// A refused start on an analog input is still read as a window; a body
// that does not read as one leaves an empty window and the reading's text.
TEST_F(TvwallClientModelTest, AnalogInputStartReadsARefusalAsAWindow) {
  const std::string path = "/api/tvwall/1/wnd/realplay";
  // Carries a full place and id 4, so the tests can tell a window read from the answer from an
  // empty one, whose id is 0.
  vms::Wnd busy = Placed(1, 1, 1, 1);
  busy.set_wnd_id(4);
  const struct {
    const char* what;
    int status;
    std::string body;
    int wndId;
    // Whether an error text is expected. It is kept apart from the window id because a refusal can
    // come with a readable window.
    bool failed;
  } cases[] = {
      {"accepted", 200, busy.SerializeAsString(), 4, false},
      {"refused with a window", 500, busy.SerializeAsString(), 4, true},
      {"refused with unreadable bytes", 500, std::string("\x0a\x05\x01", 3), 0, true},
  };
  for (const auto& c : cases) {
    server.ClearRecords();
    server.Answer("PUT", path, c.status, c.body);
    // Both are new for each case, so an error text from one case cannot pass for that of the next.
    std::string uri = "w/1", error;
    const vms::Wnd wnd = client.StartRealPlayByAnalogInput(1, uri, 6, 2, error);
    // The refused case also returns window 4. A caller must therefore judge success by the error
    // text and not by the window it gets back.
    EXPECT_EQ(wnd.wnd_id(), c.wndId) << c.what;
    EXPECT_EQ(!error.empty(), c.failed) << c.what;
    ASSERT_EQ(server.Records().size(), 1u) << c.what;
    EXPECT_EQ(server.Records()[0].params, (Params{{"wnd_uri", "w/1"}, {"decoder_id", "6"}, {"input_id", "2"}}))
        << c.what;
  }
}

// Floating windows that are not cached send nothing.
TEST_F(TvwallClientModelTest, UncachedFloatingWindowsSendNothing) {
  std::string error;
  // Area 10 holds floating windows 8 and 9 only, so 99 is never found.
  vms::FloatWnd f = Floating(99, 1);
  EXPECT_EQ(client.MoveFloatWnd(1, 10, f, error), nullptr);
  EXPECT_EQ(client.SetDivFloatWnd(1, 10, 99, 4, error), nullptr);
  // Floating window 8 exists, but in area 10. The lookup goes through the area, so naming area 99
  // misses it.
  EXPECT_EQ(client.SetLayerFloatWnd(1, 99, 8, 1, error), nullptr);
  EXPECT_FALSE(client.DelFloatWnd(1, 10, 99, error));
  // Creating needs no existing floating window, but it does need its area in the cache.
  EXPECT_EQ(client.CreateFloatWnd(1, 99, 0, 0, 1, 1, error), nullptr);
  EXPECT_TRUE(server.Records().empty());
  // The text is not cleared between the five calls, so this checks that the misses leave a
  // message, not which call wrote it.
  EXPECT_FALSE(error.empty());
}

}  // namespace
