// The plug-in loaded as the client loads it: the two exports by ordinal and
// the interface table's slots before, between and after Initialize.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "ModalScript.h"
#include "WallFixtures.h"
#include "WallServer.h"
#include "pendrova/ToWallInstance.h"
#include "winapi/module.h"

namespace {

using namespace modal_script;

// The table is bound once for the suite, and behind it stands a single dialog object for the whole
// process. A test therefore cannot assume a fresh start: each sets its own with Uninitialize or
// Initialize.
struct PendrovaPluginTest : testing::Test {
  static void SetUpTestSuite() {
    table = BindPendrova();
    ASSERT_NE(table, nullptr);
    module = LoadLibraryA("Pendrova.dll");
  }
  static inline HMODULE module = 0;
  static inline ToWallInstance* table = nullptr;
};

TEST_F(PendrovaPluginTest, VersionAndSlotsWithoutDialog) {
  auto version = reinterpret_cast<const char* (*)()>(GetProcAddress(module, MAKEINTRESOURCEA(1)));
  ASSERT_NE(version, nullptr);
  EXPECT_STREQ(version(), "V1.0.0");
  ASSERT_NE(table, nullptr);
  // Drops a dialog that an earlier test may have left; with none there it does nothing. From here
  // on the slots answer -1 before they look at their arguments.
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
  // A null list is accepted and still makes a dialog. The second call drops that dialog and makes
  // a new one with the node.
  EXPECT_EQ(table->Initialize(nullptr), 0);
  EXPECT_EQ(table->Initialize(&node), 0);
  EXPECT_EQ(table->SetText(""), -1) << "stored, and -1 as always";

  EXPECT_EQ(table->StopRealPlay(TVWALL_PARAM_INFO()), -1);
  // Also shows that neither Initialize nor SetText has sent the server anything, so the single
  // record counted below is the stop itself.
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
  // No playback has handle 5. Feeding or stopping it still answers 0, while the four control slots
  // below answer -1.
  EXPECT_EQ(table->InputData(5, 2, &byte, 1), 0);
  EXPECT_EQ(table->StopPBToWall(5), 0);
  EXPECT_EQ(table->SpeedToWall(5, 1), -1);
  EXPECT_EQ(table->GetPassiveStatus(5), -1);
  EXPECT_EQ(table->PauseToWall(5, 1), -1);
  EXPECT_EQ(table->ResetData(5), -1);
  table->Uninitialize();
  EXPECT_EQ(table->SetText("cam"), -1);
  // The same record succeeded above; it fails now because the dialog is gone.
  EXPECT_EQ(table->StopRealPlay(wnd), -1);
}

TEST_F(PendrovaPluginTest, ALiveCameraGoesToTheWindowTheUserClicks) {
  testbed::WallServer server(testbed::OneWall());
  server.Answer("PUT", "/api/tvwall/11/wnd/111/realplay", 200, Playing("cam-1"));
  tagUITvwallListNode node = EastWallNode(server.Port());
  ASSERT_EQ(table->Initialize(&node), 0);
  table->SetText("cam-1");

  int boxes = 0;
  Script script;
  // Ready once the window exists and the wall data has been fetched twice since the records were
  // last cleared.
  auto built = [&] { return Dialog() != 0 && Count(server, "GET", "/api/tvwall/data") >= 2; };
  // The steps save with nothing selected, confirm the box that this brings up, click at x 450,
  // where window 111 lies, and save again. Each waits for its condition, so a click cannot go to a
  // dialog still covered by the box.
  script.steps = {
      {built, [] { CSkinTestDriver(Dialog()).PostClick("BTNSave"); }},
      {[] { return Box() != 0; }, [&] { ++boxes; CSkinTestDriver(Box()).PostClick("BtnOK"); }},
      {[] { return Box() == 0; }, [] { ClickDialogAt(16 + 450, 84 + 150); }},
      {[] { return true; }, [] { CSkinTestDriver(Dialog()).PostClick("BTNSave"); }},
  };
  // Must come before ShowWndUI, which does not return until the dialog ends; the timer then plays
  // the steps inside that call.
  script.Start();
  TVWALL_PARAM_INFO record;
  // A value the slot would not give by itself: 0 after the call proves it was written, and -5
  // after the cancelled run proves it was not.
  int handle = -5;
  const RECT rect{0, 0, 800, 600};
  ASSERT_EQ(table->ShowWndUI(0, &rect, &record, &handle), 0);
  EXPECT_EQ(boxes, 1) << "save without a window says so and stays open";
  EXPECT_STREQ(record.serverAddress, "127.0.0.1");
  EXPECT_EQ(record.port, server.Port());
  EXPECT_EQ(record.wallId, 11);
  EXPECT_EQ(record.wallWindowId, 111);
  EXPECT_EQ(handle, 0);
  EXPECT_EQ(Count(server, "PUT", "/api/tvwall/11/wnd/111/realplay"), 1);

  // Turning to-wall off: the record's server; a refusal is reported.
  EXPECT_EQ(table->StopRealPlay(record), 0);
  EXPECT_EQ(Count(server, "DELETE", "/api/tvwall/11/wnd/111/realplay"), 1);
  server.Answer("DELETE", "/api/tvwall/11/wnd/111/realplay", 404, "");
  EXPECT_EQ(table->StopRealPlay(record), -1);

  // A refused start, then cancel: -1 and the caller's record untouched.
  server.Answer("PUT", "/api/tvwall/11/wnd/110/realplay", 200, vms::Wnd().SerializeAsString());
  // The dialog object outlives its window, so a new camera can be set without another Initialize.
  table->SetText("cam-2");
  // Without this the first run's fetches would already satisfy the built condition, and the click
  // could come before the new window has its view.
  server.ClearRecords();
  Script second;
  // The click at x 150 falls on window 110. Its answer has status 200 but names no camera, unlike
  // the one from Playing, and this counts as a refusal: a box appears and the dialog stays open
  // until cancelled.
  second.steps = {
      {built, [] { ClickDialogAt(16 + 150, 84 + 150); }},
      {[] { return true; }, [] { CSkinTestDriver(Dialog()).PostClick("BTNSave"); }},
      {[] { return Box() != 0; }, [&] { ++boxes; CSkinTestDriver(Box()).PostClick("BtnOK"); }},
      {[] { return Box() == 0; }, [] { CSkinTestDriver(Dialog()).PostClick("BTNCancel"); }},
  };
  second.Start();
  TVWALL_PARAM_INFO untouched;
  handle = -5;
  EXPECT_EQ(table->ShowWndUI(0, &rect, &untouched, &handle), -1);
  EXPECT_EQ(boxes, 2);
  EXPECT_EQ(untouched.port, 0);
  EXPECT_EQ(handle, -5);
  EXPECT_EQ(Count(server, "PUT", "/api/tvwall/11/wnd/110/realplay"), 1);
  table->Uninitialize();
  EXPECT_EQ(Dialog(), 0u);
}

// The bytes this process has mapped, from the kernel's own count.
size_t MappedBytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // The kernel gives the figure in kB after the seven characters of the label: "VmSize: 2048 kB"
    // yields 2048 * 1024 = 2097152.
    if (line.rfind("VmSize:", 0) == 0) return std::stoul(line.substr(7)) * 1024;
  }
  return 0;
}

// An Initialize that runs out of memory taking the list fails with -1: no
// exception crosses the table into its host. In a child process, so that
// the limit on its memory binds nothing else.
TEST_F(PendrovaPluginTest, AnInitializeThatRunsOutOfMemoryReturnsMinusOne) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' shadow memory does not live under an address-space limit";
#endif
  std::vector<tagUITvwallListNode> nodes(200000);
  // The last node keeps the null next it was created with, which ends the list.
  for (size_t i = 0; i + 1 < nodes.size(); ++i) nodes[i].next = &nodes[i + 1];
  std::strcpy(nodes[0].indexCode, "wall-east");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The limit covers the whole address space, including what is mapped already, so the allowance
    // is added to the present size. The nodes were built before the fork and need no new memory
    // here.
    const rlim_t limit = MappedBytes() + 32u * 1024 * 1024;  // far less than the list's copy
    const rlimit cap{limit, limit};
    setrlimit(RLIMIT_AS, &cap);
    const int result = table->Initialize(nodes.data());
    // Leaves at once, without running the exit handlers and static destructors copied from the
    // parent. Code 10 means that Initialize gave something other than -1, as it would if the limit
    // had not taken hold.
    _exit(result == -1 ? 0 : 10);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // An exception escaping Initialize would end the child by a signal, which is told apart here
  // from a wrong result.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "Initialize did not answer -1";
}

}  // namespace
