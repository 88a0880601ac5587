// The wall server client against the stand-in wall server on loopback.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <thread>
#include <string>

#include "WallServer.h"
#include "pendrova/CTvwallClient.h"
#include "polvenna/Polvenna.h"

namespace {

// Looked up by key during static initialisation, so Polvenna_Text has to work before main runs.
// The tests compare with the looked-up text, not with a literal.
const std::string kServerFailed = Polvenna_Text("LANTW_MSG_CONNENT_SERVER_FAILED");

// The record starts zeroed and is filled with strcpy, which checks no bounds. Code and name must
// fit the record's arrays with their terminators; the longest passed in these tests are 100 and
// 200 characters.
tagUITvwallList Record(const char* code, const char* name, int port) {
  tagUITvwallList r{};
  std::strcpy(r.indexCode, code);
  std::strcpy(r.name, name);
  std::strcpy(r.serverAddress, "127.0.0.1");
  r.serverPort = port;
  return r;
}

vms::Wnd Window(int id, const std::string& uri) {
  vms::Wnd w;
  w.set_wnd_id(id);
  w.set_wnd_uri(uri);
  return w;
}

// Two walls; wall 11 has one area with a 2x2 screen, a joint window and a
// floating window, and a URI met twice.
vms::TvwallList Model() {
  // Both servers of the fixture serve this same model, so walls 11 and 12 are known to the client
  // whichever server it last read.
  vms::TvwallList list;
  auto* wall = list.add_tvwall_list();
  wall->set_tvwall_id(11);
  wall->set_tvwall_name("东墙");
  wall->set_index_code("wall-east");
  auto* dlp = wall->add_dlp_list();
  // Only the first element names std::pair. The list's type is deduced from it and the other
  // braces convert to that type, so each setter in the list needs the same signature.
  for (auto [field, value] : {std::pair{&vms::DlpInfo::set_row, 1}, {&vms::DlpInfo::set_col, 2},
                              {&vms::DlpInfo::set_left, 0}, {&vms::DlpInfo::set_top, 0},
                              {&vms::DlpInfo::set_width, 200}, {&vms::DlpInfo::set_height, 100},
                              {&vms::DlpInfo::set_dlp_id, 3}})
    (dlp->*field)(value);
  auto* monitor = dlp->add_monitor_list();
  monitor->set_pos(0);
  *monitor->add_wnd_list() = Window(1, "w1");
  *monitor->add_wnd_list() = Window(2, "same");
  auto* sub = monitor->add_sub_wnd_list();
  // Zero and false are set outright. Where a protobuf message tracks presence, a set zero differs
  // from a field never set, and the parser here rejects a wall that lacks its name.
  sub->set_subwnd_id(4);
  sub->set_status(0);
  sub->set_audio(false);
  // The joint gets a window list but no base window, which is what the look-up of the empty URI
  // relies on later.
  auto* joint = dlp->add_joint_list();
  joint->set_index(0);
  joint->set_id(9);
  // The id 9 and the virtual id 90 differ so that a look-up shows which of the two is its key.
  joint->set_virtual_id(90);
  *joint->add_wnd_list() = Window(3, "w3");
  // Its window carries the URI "same" under id 7, while the monitor has it under id 2. The id
  // returned by a look-up therefore tells which window won.
  auto* floating = dlp->add_floatwmd_list();
  for (auto [field, value] : {std::pair{&vms::FloatWnd::set_id, 5}, {&vms::FloatWnd::set_left, 0},
                              {&vms::FloatWnd::set_top, 0}, {&vms::FloatWnd::set_width, 10},
                              {&vms::FloatWnd::set_height, 10}, {&vms::FloatWnd::set_layer, 1},
                              {&vms::FloatWnd::set_dev_id, 1}})
    (floating->*field)(value);
  *floating->add_wnd_list() = Window(7, "same");
  auto* scene = wall->add_scene_list();
  scene->set_tvwall_id(11);
  scene->set_scene_id(1);
  scene->set_scene_name("s");
  scene->set_default_(true);
  scene->set_alarm(false);
  // Wall 12 has no areas, so look-ups below it must fail even for ids and URIs that exist on wall
  // 11.
  auto* other = list.add_tvwall_list();
  other->set_tvwall_id(12);
  other->set_tvwall_name("西墙");
  other->set_index_code("wall-west");
  return list;
}

// Members are built in declaration order, so both servers are listening and have ports before the
// constructor body fills the client's list. Destruction runs backwards: the client goes before the
// servers it talks to.
struct TvwallClientTest : testing::Test {
  TvwallClientTest() {
    // The position in this list is the index SwitcTvwall takes: 0 is wall 11 on server, 1 is a
    // code that no wall in the model has, 2 is wall 12 on other.
    client.Init({Record("wall-east", "东墙", server.Port()), Record("nowhere", "无", server.Port()),
                 Record("wall-west", "西墙", other.Port())});
  }
  testbed::WallServer server{Model()};
  testbed::WallServer other{Model()};
  CTvwallClient client;
};

TEST_F(TvwallClientTest, TheWallListKeepsTheGivenOrderWithinItsLimits) {
  tagUITvwallList longName = Record(std::string(100, 'c').c_str(), std::string(200, 'n').c_str(), 1);
  // A second Init replaces the fixture's three records. The list then holds two, numbered from 0
  // again.
  client.Init({longName, Record("b", "B", 2)});
  const global::tagTvwall* first = client.GetTvwallList();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->index, 0);
  // Overlong text is cut, not refused: 100 characters of index code come back as 62, and 200 of
  // name as 126.
  EXPECT_EQ(std::strlen(first->indexCode), 62u);
  EXPECT_EQ(std::strlen(first->name), 126u);
  ASSERT_NE(first->next, nullptr);
  EXPECT_EQ(first->next->index, 1);
  EXPECT_STREQ(first->next->indexCode, "b");
  EXPECT_EQ(first->next->next, nullptr);
  client.Fini();
  EXPECT_EQ(client.GetTvwallList(), nullptr);
}

TEST_F(TvwallClientTest, SwitchingWallsPicksTheServerAndReadsItsModel) {
  // Before the first successful switch there is no server to ask, so the refresh fails and no wall
  // is cached.
  EXPECT_EQ(client.UpdateAllData(), CTvwallClient::NO_SERVER);
  EXPECT_EQ(client.GetTvwall(11), nullptr);

  EXPECT_EQ(client.SwitcTvwall(7), 0) << "no record has index 7";
  // An unknown index is turned down before anything is sent, and no server becomes current.
  EXPECT_TRUE(server.Records().empty());
  EXPECT_EQ(client.CurrentServer().port, 0);

  // The result is the wall id found by matching the record's index code with the fetched model:
  // record 0 has "wall-east", which is wall 11. A 0 means no match.
  EXPECT_EQ(client.SwitcTvwall(0), 11);
  EXPECT_EQ(client.CurrentServer().port, server.Port());
  EXPECT_EQ(client.SwitcTvwall(1), 0) << "index code of no cached wall";
  EXPECT_NE(client.GetTvwall(11), nullptr) << "the model was refreshed all the same";
  EXPECT_EQ(client.SwitcTvwall(2), 12);
  EXPECT_EQ(client.CurrentServer().port, other.Port());
  // The switches to index 0 and index 1 each fetched the model here. The switch to index 2 went to
  // the other server, and the calls before them sent nothing.
  ASSERT_EQ(server.Records().size(), 2u);
  EXPECT_EQ(server.Records()[0].method, "GET");
  EXPECT_EQ(server.Records()[0].path, "/api/tvwall/data");
}

TEST_F(TvwallClientTest, TheModelAnswerDecidesTheCode) {
  ASSERT_EQ(client.SwitcTvwall(0), 11);
  // The status alone does not decide: an error whose body can be read is SERVER_ERROR, an error
  // with an empty body counts as NO_SERVER, and a 200 is still UNREADABLE if its body does not
  // parse completely.
  const struct {
    const char* what;
    int status;
    std::string body;
    CTvwallClient::CODE code;
  } cases[] = {
      {"error with a body", 500, testbed::WallServer::ErrorBody(1, "x"), CTvwallClient::SERVER_ERROR},
      {"error without a body", 404, "", CTvwallClient::NO_SERVER},
      {"unreadable model", 200, std::string("\x0a\x05\x01", 3), CTvwallClient::UNREADABLE},
      {"a wall without its name", 200, std::string("\x8a\x04\x02\x08\x01", 5), CTvwallClient::UNREADABLE},
      {"the model", 200, Model().SerializeAsString(), CTvwallClient::OK},
  };
  for (const auto& c : cases) {
    server.Answer("GET", "/api/tvwall/data", c.status, c.body);
    EXPECT_EQ(client.UpdateAllData(), c.code) << c.what;
    // The switch above had filled the cache, so a null wall after the first failure shows that a
    // failed refresh drops the old model. The good answer comes last and shows that the client
    // recovers.
    EXPECT_EQ(client.GetTvwall(11) != nullptr, c.code == CTvwallClient::OK) << c.what;
  }
}

TEST_F(TvwallClientTest, LookUpsFollowTheModelLevelByLevel) {
  ASSERT_EQ(client.SwitcTvwall(0), 11);
  // A marker value: GetDecoderLocal finds nothing in this model and must return null without
  // writing an error.
  std::string error = "untouched";
  EXPECT_NE(client.GetDlp(11, 3), nullptr);
  EXPECT_EQ(client.GetDlp(12, 3), nullptr);
  EXPECT_NE(client.GetMonitor(11, 3, 0), nullptr);
  // Each level has to match. Monitor position 0 exists, but only under area 3, so asking for it
  // under area 4 finds nothing.
  EXPECT_EQ(client.GetMonitor(11, 4, 0), nullptr);
  EXPECT_NE(client.GetSubWnd(11, 3, 0, 4), nullptr);
  EXPECT_EQ(client.GetSubWnd(11, 3, 1, 4), nullptr);
  EXPECT_NE(client.GetJoint(11, 3, 90), nullptr);
  EXPECT_EQ(client.GetJoint(11, 3, 9), nullptr) << "joints are found by their virtual id";
  EXPECT_NE(client.GetFloatWnd(11, 3, 5), nullptr);
  EXPECT_NE(client.GetSceneInfo(11, 1), nullptr);
  EXPECT_EQ(client.GetDecoderLocal(11, 1, error), nullptr);
  EXPECT_EQ(error, "untouched");
  std::vector<vms::CycleInfo*> plans;
  // The result tells whether the wall is known, not whether it has plans: wall 11 has none and
  // still gives true, while wall 13 is not in the model.
  EXPECT_TRUE(client.GetAllCycleInfo(11, plans));
  EXPECT_FALSE(client.GetAllCycleInfo(13, plans));

  vms::Wnd wnd;
  ASSERT_TRUE(client.GetWndInfoLocal(11, "same", wnd, error));
  EXPECT_EQ(wnd.wnd_id(), 7) << "the window met later in indexing order";
  ASSERT_TRUE(client.GetWndInfoLocal(11, "w3", wnd, error));
  EXPECT_TRUE(client.GetWndInfoLocal(11, "", wnd, error)) << "a joint's missing base window";
  EXPECT_FALSE(client.GetWndInfoLocal(12, "w1", wnd, error));
}

// Each window request: what the server receives and what the call gives.
TEST_F(TvwallClientTest, EachWindowRequestReachesTheServerWithItsMethodPathAndParameters) {
  ASSERT_EQ(client.SwitcTvwall(0), 11);
  std::string code = "cam-1";
  std::string error;
  using Params = std::multimap<std::string, std::string>;
  // The last argument of StartRealPlayOnWnd picks the parameter name: 1 sends the code as url,
  // while 0 and -1 send it as index_code. Parameters are compared as whole multimaps, so an extra
  // or repeated one fails the case too.
  const struct {
    const char* what;
    std::function<bool()> call;
    const char* method;
    const char* path;
    Params params;
  } cases[] = {
      {"live by index code", [&] { return client.StartRealPlayOnWnd(11, 5, code, error, 0).wnd_id() == 5; },
       "PUT", "/api/tvwall/11/wnd/5/realplay", {{"index_code", "cam-1"}}},
      {"live by url", [&] { return client.StartRealPlayOnWnd(11, 5, code, error, 1).stream_url() == "cam-1"; },
       "PUT", "/api/tvwall/11/wnd/5/realplay", {{"url", "cam-1"}}},
      {"live by kind -1", [&] { return client.StartRealPlayOnWnd(11, 5, code, error, -1).wnd_id() == 5; },
       "PUT", "/api/tvwall/11/wnd/5/realplay", {{"index_code", "cam-1"}}},
      {"stop on the record's server", [&] { return client.StopRealPlayOnWnd("127.0.0.1", server.Port(), 11, 5); },
       "DELETE", "/api/tvwall/11/wnd/5/realplay", {}},
      {"live by uri", [&] { return client.StartRealPlay(11, "w1", code, error).wnd_uri() == "w1"; },
       "PUT", "/api/tvwall/11/wnd/realplay", {{"index_code", "cam-1"}, {"wnd_uri", "w1"}}},
      {"stop by uri", [&] { return client.StopRealPlay(11, "w1", error); },
       "DELETE", "/api/tvwall/11/wnd/realplay", {{"wnd_uri", "w1"}}},
      {"playback", [&] { return client.StartPlayBack(11, "w1", error).status() == 1; },
       "PUT", "/api/tvwall/11/wnd/playback", {{"wnd_uri", "w1"}}},
      {"heartbeat", [&] { return client.StartHB(11, "w1", error); },
       "PUT", "/api/tvwall/11/wnd/pbheartbeat", {{"wnd_uri", "w1"}}},
      {"playback stop", [&] { return client.StopPlayBack(11, "w1", error); },
       "DELETE", "/api/tvwall/11/wnd/playback", {{"wnd_uri", "w1"}}},
      {"window info", [&] {
         vms::Wnd wnd;
         return client.GetWndInfo(11, "w1", wnd, error) && wnd.wnd_uri() == "w1";
       },
       "GET", "/api/tvwall/11/wnd/", {{"wnd_uri", "w1"}}},
  };
  for (const auto& c : cases) {
    // Drops the model request of the switch and the request of the previous case, so that exactly
    // one record belongs to this call.
    server.ClearRecords();
    error.clear();
    EXPECT_TRUE(c.call()) << c.what;
    EXPECT_EQ(error, "") << c.what;
    const auto records = server.Records();
    // An assertion, because the lines below index the first record.
    ASSERT_EQ(records.size(), 1u) << c.what;
    EXPECT_EQ(records[0].method, c.method) << c.what;
    EXPECT_EQ(records[0].path, c.path) << c.what;
    EXPECT_EQ(records[0].params, c.params) << c.what;
  }
}

// The log callback receives only the text and no user argument, so what it collects has to live at
// namespace scope. Nothing locks this vector; it suits calls that log on the test's own thread.
std::vector<std::string> logged;
void Remember(std::string text) { logged.push_back(std::move(text)); }

TEST_F(TvwallClientTest, FailuresBecomeErrorTexts) {
  ASSERT_EQ(client.SwitcTvwall(0), 11);
  const std::string path = "/api/tvwall/11/wnd/realplay";
  // A readable error body supplies the text, converted from UTF-8 to GB. An empty or unreadable
  // body gives the general failure text instead, even with status 200.
  const struct {
    const char* what;
    int status;
    std::string body;
    std::string error;
  } cases[] = {
      {"404 with a body", 404, testbed::WallServer::ErrorBody(3, "窗口不存在"),
       CTvwallClient::UTF8ToGB("窗口不存在")},
      {"404 without a body", 404, "", kServerFailed},
      {"200 with an unreadable body", 200, std::string("\x0a\x05\x01", 3), kServerFailed},
  };
  for (const auto& c : cases) {
    server.Answer("DELETE", path, c.status, c.body);
    std::string error;
    EXPECT_FALSE(client.StopRealPlay(11, "w1", error)) << c.what;
    // The request path without its leading slash is appended to the text, so the second case ends
    // in "strUri is api/tvwall/11/wnd/realplay".
    EXPECT_EQ(error, c.error + "strUri is " + path.substr(1)) << c.what;
  }
  // This client was given neither a wall list nor a host, so it has no server to send to.
  CTvwallClient fresh;
  std::string error;
  EXPECT_FALSE(fresh.StopRealPlay(11, "w1", error));
  EXPECT_EQ(error, kServerFailed) << "nothing was sent, so no path is appended";
}

TEST_F(TvwallClientTest, AFailedStopOnTheRecordsServerIsReportedToTheLog) {
  ASSERT_EQ(client.SwitcTvwall(0), 11);
  // StopRealPlayOnWnd has no error parameter, so the log is where its failure text can be seen.
  client.SetLogCallBack(Remember);
  const std::string path = "/api/tvwall/11/wnd/5/realplay";
  const struct {
    const char* what;
    int status;
    std::string body;
    std::string logged;
  } cases[] = {
      {"refused", 500, testbed::WallServer::ErrorBody(9, "解码器离线"), CTvwallClient::UTF8ToGB("解码器离线")},
      {"refused without a text", 500, "", ""},
      {"unreadable", 200, std::string("\x0a\x05\x01", 3), CTvwallClient::UTF8ToGB("停止预览上墙即系子窗口信息失败")},
  };
  for (const auto& c : cases) {
    // The answers are set on other because the call names that server's port, although the switch
    // had made server the current one.
    other.Answer("DELETE", path, c.status, c.body);
    logged.clear();
    EXPECT_FALSE(client.StopRealPlayOnWnd("127.0.0.1", other.Port(), 11, 5)) << c.what;
    // Each failure logs exactly once. A refusal without a body still makes one entry, an empty
    // one.
    ASSERT_EQ(logged.size(), 1u) << c.what;
    EXPECT_EQ(logged[0], c.logged) << c.what;
  }
  EXPECT_EQ(client.CurrentServer().port, other.Port()) << "the stop made its server the current one";

  logged.clear();
  // A null address and an empty one both fail, but differently: null returns without logging,
  // empty logs the general failure text.
  EXPECT_FALSE(client.StopRealPlayOnWnd(nullptr, 1, 11, 5));
  EXPECT_TRUE(logged.empty());
  EXPECT_FALSE(client.StopRealPlayOnWnd("", other.Port(), 11, 5));
  EXPECT_EQ(logged, std::vector<std::string>{kServerFailed});
  EXPECT_EQ(client.CurrentServer().port, other.Port()) << "an empty address leaves the server as it was";
  std::string error;
  std::string code = "c";
  EXPECT_EQ(client.StartRealPlayOnWnd(11, 5, code, error, 0).wnd_id(), 5) << "later requests still work";
  // Unhooks the callback so that nothing after this test's checks adds to the shared vector.
  client.SetLogCallBack(nullptr);
}

TEST_F(TvwallClientTest, APlaybackKeepsItsOwnServer) {
  ASSERT_EQ(client.SwitcTvwall(0), 11);
  // A copy taken while wall 11's server is current. The switch that follows changes the client's
  // server but not this copy.
  const CTvwallClient::Server own = client.CurrentServer();
  ASSERT_EQ(client.SwitcTvwall(2), 12);
  server.ClearRecords();
  std::string error;
  // The overloads that take a server first send there and ignore the current one, which is other
  // by now.
  EXPECT_TRUE(client.StartHB(own, 11, "w1", error));
  EXPECT_TRUE(client.StopPlayBack(own, 11, "w1", error));
  ASSERT_EQ(server.Records().size(), 2u);
  EXPECT_EQ(server.Records()[0].path, "/api/tvwall/11/wnd/pbheartbeat");
  EXPECT_EQ(server.Records()[1].path, "/api/tvwall/11/wnd/playback");
}

// The wall switch thread, a playback's heartbeat thread and the dialog's
// requests at once: every heartbeat reaches the playback's own server.
TEST_F(TvwallClientTest, SwitchHeartbeatsAndDialogRunTogether) {
  ASSERT_EQ(client.SwitcTvwall(0), 11);
  const CTvwallClient::Server own = client.CurrentServer();
  // Clears the model requests made so far, so that the counts at the end cover only the concurrent
  // part.
  server.ClearRecords();
  other.ClearRecords();
  constexpr int kRounds = 20;
  // Even rounds go to record 2 and odd ones to record 0, so the current server changes on each
  // turn and round 19 ends on server.
  std::thread switcher([&] {
    for (int i = 0; i < kRounds; ++i) client.SwitcTvwall(i % 2 == 0 ? 2 : 0);
  });
  std::thread heartbeat([&] {
    for (int i = 0; i < kRounds; ++i) {
      std::string error;
      EXPECT_TRUE(client.StartHB(own, 11, "w1", error)) << error;
    }
  });
  // The dialog reads copies: pointers into the cache belong to the thread
  // that owns the model's refreshes.
  for (int i = 0; i < kRounds; ++i) {
    vms::Wnd wnd;
    std::string error;
    // A miss is accepted, since a switch may be refreshing the model at that moment. A hit must
    // give id 1 from either server, as both serve the same model.
    if (client.GetWndInfoLocal(11, "w1", wnd, error)) {
      EXPECT_EQ(wnd.wnd_id(), 1);
    }
    std::string code = "c";
    EXPECT_EQ(client.StartRealPlayOnWnd(11, 5, code, error, 0).wnd_id(), 5) << error;
  }
  // Both threads use locals of this test by reference, and the counts are final only once they
  // have finished.
  switcher.join();
  heartbeat.join();
  int beats = 0;
  for (const auto& r : server.Records()) beats += r.path == "/api/tvwall/11/wnd/pbheartbeat" ? 1 : 0;
  // An exact count: a beat that followed the current server would be missing here and would show
  // up in the check on other.
  EXPECT_EQ(beats, kRounds);
  for (const auto& r : other.Records()) EXPECT_NE(r.path, "/api/tvwall/11/wnd/pbheartbeat");
}

}  // namespace
