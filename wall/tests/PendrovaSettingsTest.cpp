// The plug-in's settings file beside the plug-in: a copy of the plug-in in
// a folder of its own with "DefCfg.ini" saying ClientType=1 sends the
// camera to the wall as a stream address.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "ModalScript.h"
#include "WallFixtures.h"
#include "WallServer.h"
#include "pendrova/ToWallInstance.h"
#include "winapi/module.h"

namespace {

namespace fs = std::filesystem;
using namespace modal_script;

TEST(PendrovaSettingsTest, ClientTypeOneSendsTheCameraAsAUrl) {
  // The built plug-in and its skin are taken from the folder of the running test program, wherever
  // the test was started.
  const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
  // The process id keeps test runs going on at the same time out of each other's folder.
  const fs::path folder = fs::temp_directory_path() / ("pendrova_settings_" + std::to_string(getpid()));
  fs::create_directories(folder / "skin" / "Public");
  // The settings are looked up beside the library file that was loaded, so a copy can have its own
  // DefCfg.ini without touching the one other tests load.
  fs::copy_file(bin / "libPendrova.so", folder / "libPendrova.so", fs::copy_options::overwrite_existing);
  fs::copy(bin / "skin" / "Public" / "Tvwall", folder / "skin" / "Public" / "Tvwall",
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // plug-in reads it.
  std::ofstream(folder / "DefCfg.ini") << "[APP]\nClientType=1\n";

  ToWallInstance* table = BindPendrova((folder / "Pendrova.dll").string());
  ASSERT_NE(table, nullptr);

  testbed::WallServer server(testbed::OneWall());
  vms::Wnd played;
  // The answer names the same address that SetText passes below, so the start counts as played and
  // the save closes the dialog.
  played.mutable_camera()->set_stream_url("rtsp://cam/1");
  server.Answer("PUT", "/api/tvwall/11/wnd/110/realplay", 200, played.SerializeAsString());
  tagUITvwallListNode node = EastWallNode(server.Port());
  ASSERT_EQ(table->Initialize(&node), 0);
  table->SetText("rtsp://cam/1");
  Script script;
  script.steps = {
      {[&] { return Dialog() != 0 && Count(server, "GET", "/api/tvwall/data") >= 2; },
       [] { ClickDialogAt(16 + 150, 84 + 150); }},
      {[] { return true; }, [] { CSkinTestDriver(Dialog()).PostClick("BTNSave"); }},
  };
  script.Start();
  TVWALL_PARAM_INFO record;
  int handle = -5;
  const RECT rect{0, 0, 800, 600};
  EXPECT_EQ(table->ShowWndUI(0, &rect, &record, &handle), 0);
  EXPECT_EQ(record.wallWindowId, 110);
  // Stays false if no start request arrives, so a missing request fails the test as well.
  bool sentAsUrl = false;
  for (const auto& r : server.Records()) {
    if (r.path == "/api/tvwall/11/wnd/110/realplay") {
      sentAsUrl = r.params.count("url") == 1 && r.params.count("index_code") == 0;
    }
  }
  EXPECT_TRUE(sentAsUrl);
  table->Uninitialize();
  // With an error code the clean-up does not throw, and a folder that cannot be removed does not
  // fail the test.
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

}  // namespace
