// The wall list read from the platform, and the binding of the wall plug-in
// (a stand-in built for these tests with the same table at ordinal 2).
#include <string>

#include "PlatformTestBed.h"
#include "core/JEXLOMgr.h"
#include "core/TvwallManage.h"
#include "TvwallPluginCalls.h"

using platformtest::Server;

namespace {

class TvwallTest : public platformtest::PlatformTestBed {
 protected:
  void SetUp() override {
    PlatformTestBed::SetUp();
    auto servers = DefaultServers();
    servers.push_back(Server("WALL01", "tvwall", "127.0.0.1", std::to_string(vms_.Port()), "-1"));
    kelvarn_.SetServersWithExtField(servers);
    ASSERT_EQ(Connect(), 1);
    ASSERT_NE(CTvwallManage::GetInstance()->BindPlugin(kTvwallTestPluginLib), nullptr);
    TvwallPluginCalls();
  }
};

const char kWalls[] =
    R"({"dynres":[{"id":4,"appCode":"WALL01","name":"North","originalIndexcode":"w-1","orbeltIndexCode":"ob-1"},)"
    R"({"id":"5","appCode":"NOPE","name":"South%s","originalIndexcode":"w-2","orbeltIndexCode":"ob-2"}]})";

}  // namespace

TEST_F(TvwallTest, WallListFromDynresAndTheWallServersResourceList) {
  cameras_.SetResult(std::string(kWalls));
  vms_.SetResult(std::string(R"(<rows><row proxyIp="10.7.7.%d" proxyPort="9100"/><row proxyIp="x" proxyPort="1"/></rows>)"));
  const auto walls = CJEXLOMgr::GetInstance()->GetTvWallList();
  ASSERT_EQ(walls.size(), 2u);
  const TVWALL_RES_INFO& north = walls.front();
  EXPECT_EQ(north.id, 4);
  EXPECT_EQ(north.name, "North");
  EXPECT_EQ(north.originalIndexCode, "w-1");
  EXPECT_EQ(north.proxyAddress, "10.7.7.%d");
  EXPECT_EQ(north.proxyPort, 9100);
  // A wall whose app server is unknown keeps no proxy.
  EXPECT_EQ(walls.back().id, 5);
  EXPECT_EQ(walls.back().proxyAddress, "");
  ASSERT_EQ(vms_.RequestCount(), 1u);
  const std::string body = vms_.LastBody();
  for (const char* arg : {"ob-1", "server_20007"}) EXPECT_NE(body.find(arg), std::string::npos) << arg;
  EXPECT_NE(cameras_.LastBody().find("TVWALL_INFO"), std::string::npos);

  // Known walls of the same platform are not read again.
  CJEXLOMgr::GetInstance()->GetTvWallList();
  EXPECT_EQ(cameras_.RequestCount(), 1u);
}

TEST_F(TvwallTest, InitHandsTheWallsToThePlugin) {
  cameras_.SetResult(std::string(kWalls));
  vms_.SetResult(std::string(R"(<rows><row proxyIp="10.7.7.%d" proxyPort="9100"/></rows>)"));
  CTvwallManage* wall = CTvwallManage::GetInstance();
  EXPECT_EQ(wall->Init(), -1);
  EXPECT_EQ(TvwallPluginCalls(), "Initialize [w-1|North|10.7.7.%d|9100] [w-2|South%s||0]\n");

  EXPECT_EQ(wall->SetText("cam-1"), -1);
  RECT rect{0, 0, 800, 600};
  TVWALL_PARAM_INFO target;
  EXPECT_EQ(wall->ShowWndUI(42, &rect, &target), 0);
  EXPECT_STREQ(target.serverAddress, "10.9.8.7");
  EXPECT_EQ(target.wallWindowId, 12);
  EXPECT_EQ(wall->StopRealPlay(target), 0);
  EXPECT_EQ(TvwallPluginCalls(), "SetText cam-1\nShowWndUI 42 800x600\nStopRealPlay 10.9.8.7:6000 3 12\n");
}

TEST_F(TvwallTest, NoWallsSkipsInitialize) {
  cameras_.SetResult(std::string(R"({"dynres":[]})"));
  EXPECT_EQ(CTvwallManage::GetInstance()->Init(), -1);
  EXPECT_EQ(TvwallPluginCalls(), "");
  // An empty list is asked for again on the next dialog.
  CTvwallManage::GetInstance()->Init();
  EXPECT_EQ(cameras_.RequestCount(), 2u);
}
