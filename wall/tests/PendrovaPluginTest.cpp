// The plug-in loaded as the client loads it: the two exports by ordinal and
// the interface table's slots before, between and after Initialize.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "WallServer.h"
#include "core/ToWallInstance.h"
#include "winapi/module.h"

namespace {

struct PendrovaPluginTest : testing::Test {
  static void SetUpTestSuite() {
    module = LoadLibraryA("Pendrova.dll");
    ASSERT_NE(module, 0u);
    auto get = reinterpret_cast<GetToWallInstanceFn>(GetProcAddress(module, MAKEINTRESOURCEA(2)));
    ASSERT_NE(get, nullptr);
    table = get();
  }
  static inline HMODULE module = 0;
  static inline ToWallInstance* table = nullptr;
};

TEST_F(PendrovaPluginTest, VersionAndSlotsWithoutDialog) {
  auto version = reinterpret_cast<const char* (*)()>(GetProcAddress(module, MAKEINTRESOURCEA(1)));
  ASSERT_NE(version, nullptr);
  EXPECT_STREQ(version(), "V1.0.0");
  ASSERT_NE(table, nullptr);
  table->Uninitialize();
  EXPECT_EQ(table->SetText("cam"), -1);
  TVWALL_PARAM_INFO wnd;
  std::strcpy(wnd.serverAddress, "127.0.0.1");
  wnd.port = 1;
  EXPECT_EQ(table->StopRealPlay(wnd), -1);
  BYTE byte = 0;
  EXPECT_EQ(table->InputData(1, 2, &byte, 1), -1);
  EXPECT_EQ(table->StopPBToWall(1), -1);
  EXPECT_EQ(table->SpeedToWall(1, 1), -1);
  EXPECT_EQ(table->GetPassiveStatus(1), -1);
  EXPECT_EQ(table->PauseToWall(1, 1), -1);
  EXPECT_EQ(table->ResetData(1), -1);
}

TEST_F(PendrovaPluginTest, InitializedTableStopsOnTheRecordsServer) {
  testbed::WallServer server;
  tagUITvwallListNode node{};
  std::strcpy(node.indexCode, "wall-east");
  std::strcpy(node.serverAddress, "127.0.0.1");
  node.serverPort = server.Port();
  EXPECT_EQ(table->Initialize(nullptr), 0);
  EXPECT_EQ(table->Initialize(&node), 0);
  EXPECT_EQ(table->SetText(""), -1) << "stored, and -1 as always";

  EXPECT_EQ(table->StopRealPlay(TVWALL_PARAM_INFO()), -1);
  EXPECT_TRUE(server.Records().empty());
  TVWALL_PARAM_INFO wnd;
  std::strcpy(wnd.serverAddress, "127.0.0.1");
  wnd.port = server.Port();
  wnd.wallId = 11;
  wnd.wallWindowId = 3;
  EXPECT_EQ(table->StopRealPlay(wnd), 0);
  ASSERT_EQ(server.Records().size(), 1u);
  EXPECT_EQ(server.Records()[0].method, "DELETE");
  EXPECT_EQ(server.Records()[0].path, "/api/tvwall/11/wnd/3/realplay");

  BYTE byte = 0;
  EXPECT_EQ(table->InputData(5, 2, &byte, 1), 0);
  EXPECT_EQ(table->StopPBToWall(5), 0);
  EXPECT_EQ(table->SpeedToWall(5, 1), -1);
  EXPECT_EQ(table->GetPassiveStatus(5), -1);
  EXPECT_EQ(table->PauseToWall(5, 1), -1);
  EXPECT_EQ(table->ResetData(5), -1);
  table->Uninitialize();
  EXPECT_EQ(table->SetText("cam"), -1);
  EXPECT_EQ(table->StopRealPlay(wnd), -1);
}

}  // namespace
