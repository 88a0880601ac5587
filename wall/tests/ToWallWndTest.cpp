// The send-to-wall dialog's operations against the wall server and decoder
// stand-ins: the wall list, the wall switch, saving for live and for
// playback, stopping a live window and the playback handles.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "WallDecoder.h"
#include "WallServer.h"
#include "pendrova/CToWallWnd.h"
#include "solvind32/CSkinTestDriver.h"
#include "wistrel/CInfoBox.h"

namespace {

namespace fs = std::filesystem;

// Counts the boxes answered since SetUp reset it. A test that expects a second box therefore
// checks for 2, not for 1 again.
int g_boxes = 0;

// Answers the next message box with OK once it shows.
void AnswerBox(HWND hwnd, UINT, UINT_PTR id, DWORD) {
  // While no box is up the timer is left running, so the search repeats about every 10 ms until
  // one shows.
  HWND box = CSkinTestDriver::FindOwnWindow(CInfoBox::kClassName);
  if (box == 0) return;
  // The timer is stopped before the click, so one ExpectBox answers one box and a second box needs
  // its own call.
  KillTimer(hwnd, id);
  ++g_boxes;
  CSkinTestDriver(box).PostClick("BtnOK");
}

// Must be called before the operation that opens the box: the tests read g_boxes straight after
// OnSave returns, so the click has to happen while OnSave is still running.
void ExpectBox() { SetTimer(CSkinTestDriver::TimerWindow(), 1, 10, AnswerBox); }

// Builds one zeroed heap node, so the fields not set here stay zero. Passing another Node call as
// next builds a list back to front, and the caller releases the whole list with Free.
tagUITvwallListNode* Node(const char* code, const char* name, int port, tagUITvwallListNode* next = nullptr) {
  auto* node = new tagUITvwallListNode{};
  std::strcpy(node->indexCode, code);
  std::strcpy(node->name, name);
  std::strcpy(node->serverAddress, "127.0.0.1");
  node->serverPort = port;
  node->next = next;
  return node;
}

void Free(tagUITvwallListNode* node) {
  while (node != nullptr) {
    // The link is read before the node is deleted, because it lives inside the node. A null list
    // is simply no work.
    tagUITvwallListNode* next = node->next;
    delete node;
    node = next;
  }
}

// The only wall has the code wall-east and the id 11. A list entry finds its id through that code,
// so an entry with another code ends up without one.
vms::TvwallList Model() {
  vms::TvwallList list;
  auto* wall = list.add_tvwall_list();
  wall->set_tvwall_id(11);
  wall->set_tvwall_name("east");
  wall->set_index_code("wall-east");
  return list;
}

// The server's answer about window 6: its decoder on the stand-in at port.
std::string DecoderWindow(int port, const char* user, const char* password, int channel) {
  vms::Wnd window;
  window.set_wnd_id(6);
  window.set_wnd_uri("dlp/3/wnd/6");
  // The channel comes back in the decoder's record of the link: the playback test passes 2 here
  // and finds 2 in the head it receives.
  window.set_decode_channel(channel);
  auto* dec = window.mutable_decoder();
  dec->set_ip_addr("127.0.0.1");
  dec->set_port(port);
  dec->set_decoder_type(0);
  dec->set_used(true);
  // The account decides which link is made: the tests get a raw link that cannot be paused with
  // the text null in both fields, and a device login with admin and 12345.
  dec->set_user_name(user);
  dec->set_password(password);
  return window.SerializeAsString();
}

struct ToWallWndTest : testing::Test {
  void SetUp() override {
    g_boxes = 0;
    // The model is in place before the dialog gets its list, so a later switch finds wall-east.
    // The second entry, wall-none, is left out of the model on purpose for the case without an id.
    server.SetModel(Model());
    tagUITvwallListNode* list = Node("wall-east", "east", server.Port(), Node("wall-none", "none", server.Port()));
    dialog.InitTvwallList(list);
    // The nodes are freed at once, so everything the tests do afterwards depends on the dialog
    // keeping its own copy of the list.
    Free(list);
  }
  // Runs a wall switch to its end on the test's thread. The background part is joined before
  // OnSwitchDone takes over its result; the other order could take over a result that is not there
  // yet. A failed ASSERT here leaves only this helper, not the test that called it.
  void Switch(int index) {
    ASSERT_TRUE(dialog.TvWallSelectedChanged(index));
    dialog.JoinSwitch();
    dialog.OnSwitchDone();
  }

  // Declared before the dialog, so it is destroyed after it and the dialog can still reach its
  // server while closing.
  testbed::WallServer server;
  CToWallWnd dialog;
};

TEST(NormalizePathTest, Cases) {
  // Backslashes become slashes, doubled separators shrink to one, and dot parts and a trailing
  // slash go. Two things are kept: the backslashes of a leading host and share, and the slash of a
  // bare root, so C:/. gives C:/ and not C:.
  const std::pair<const char*, const char*> cases[] = {
      {"\\\\host\\share\\dir\\Pendrova.dll", "\\\\host\\share/dir/Pendrova.dll"},
      {"C:\\Program\\\\client\\.\\Pendrova.dll", "C:/Program/client/Pendrova.dll"},
      {"./bin/lib.so", "bin/lib.so"},
      {"/opt/kavrel/.", "/opt/kavrel"},
      {"/.", "/"},
      {"C:/.", "C:/"},
      {"C:/", "C:/"},
      {"/", "/"},
      {"/opt/kavrel/", "/opt/kavrel"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(NormalizePath(in), out) << in;
}

TEST(ToWallListTest, FullFieldsAreCut) {
  auto* node = new tagUITvwallListNode{};
  // Filling the whole array leaves no terminating zero, so the copy has to be bounded by the field
  // size. The results are cut to 254, 254 and 62 characters, each with its own terminator.
  std::memset(node->indexCode, 'i', sizeof node->indexCode);
  std::memset(node->name, 'n', sizeof node->name);
  std::memset(node->serverAddress, 'a', sizeof node->serverAddress);
  node->serverPort = 7;
  CToWallWnd dialog;
  dialog.InitTvwallList(node);
  delete node;
  ASSERT_EQ(dialog.Walls().size(), 1u);
  EXPECT_EQ(std::strlen(dialog.Walls()[0].indexCode), 254u);
  EXPECT_EQ(std::strlen(dialog.Walls()[0].name), 254u);
  EXPECT_EQ(std::strlen(dialog.Walls()[0].serverAddress), 62u);
  EXPECT_EQ(dialog.Walls()[0].serverPort, 7);
  // A null list empties the walls, but a client object is still there afterwards, so callers need
  // not check for one.
  dialog.InitTvwallList(nullptr);
  EXPECT_TRUE(dialog.Walls().empty());
  EXPECT_NE(dialog.Client(), nullptr);
}

TEST_F(ToWallWndTest, LiveSaveSendsTheCameraToTheSelectedWindow) {
  Switch(0);
  EXPECT_EQ(dialog.CurrentWallId(), 11);

  // Nothing selected, or a selection the view cleared: the dialog stays open.
  ExpectBox();
  EXPECT_EQ(dialog.OnSave(), 0);
  EXPECT_EQ(g_boxes, 1);

  // The camera in the answer is what marks the start as accepted; status 200 alone is not enough,
  // as the last part of this test shows.
  vms::Wnd played;
  played.set_wnd_id(4);
  played.mutable_camera()->set_index_code("cam-1");
  server.Answer("PUT", "/api/tvwall/11/wnd/4/realplay", 200, played.SerializeAsString());
  dialog.SetIndexCode("cam-1");
  dialog.Selection().wallWindowId = 4;
  // Drops the requests made by the switch, so the single record checked below is the one from
  // OnSave.
  server.ClearRecords();
  EXPECT_EQ(dialog.OnSave(), CToWallWnd::kConfirmed);
  const auto records = server.Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].method, "PUT");
  EXPECT_EQ(records[0].path, "/api/tvwall/11/wnd/4/realplay");
  EXPECT_EQ(records[0].params.count("index_code"), 1u);
  TVWALL_PARAM_INFO result;
  dialog.GetResult(&result);
  EXPECT_STREQ(result.serverAddress, "127.0.0.1");
  EXPECT_EQ(result.port, server.Port());
  EXPECT_EQ(result.wallId, 11);
  EXPECT_EQ(result.wallWindowId, 4);
  EXPECT_EQ(dialog.PlaybackHandle(), 0);
  // A successful save clears the selection, which is why the next save has to select a window
  // again.
  EXPECT_EQ(dialog.Selection().wallWindowId, -1);

  // A refused start (no camera in the answer) keeps the dialog open.
  server.Answer("PUT", "/api/tvwall/11/wnd/5/realplay", 200, vms::Wnd().SerializeAsString());
  dialog.SetIndexCode("cam-2");
  dialog.Selection().wallWindowId = 5;
  ExpectBox();
  EXPECT_EQ(dialog.OnSave(), 0);
  EXPECT_EQ(g_boxes, 2);
  EXPECT_EQ(dialog.OnCancel(), CToWallWnd::kCancelled);
}

TEST_F(ToWallWndTest, AWallWithoutIdLeavesNoSelection) {
  // The switch itself succeeds for wall-none, but its code matches no wall in the model, so the
  // current id is 0.
  Switch(1);
  EXPECT_EQ(dialog.CurrentWallId(), 0);
  dialog.SetIndexCode("cam-1");
  ExpectBox();
  EXPECT_EQ(dialog.OnSave(), 0);
  EXPECT_EQ(g_boxes, 1);
}

TEST_F(ToWallWndTest, StoppingALiveWindowGoesToTheRecordsServer) {
  TVWALL_PARAM_INFO none;
  // A default record is refused before anything is sent. The empty record list also shows that
  // filling the wall list in SetUp makes no request.
  EXPECT_EQ(dialog.StopRealPlay(none), -1);
  EXPECT_TRUE(server.Records().empty());

  // A second server on its own port proves that the address comes from the record and not from the
  // dialog's current wall.
  testbed::WallServer other;
  TVWALL_PARAM_INFO wnd;
  std::strcpy(wnd.serverAddress, "127.0.0.1");
  wnd.port = other.Port();
  wnd.wallId = 11;
  wnd.wallWindowId = 4;
  EXPECT_EQ(dialog.StopRealPlay(wnd), 0);
  ASSERT_EQ(other.Records().size(), 1u);
  EXPECT_EQ(other.Records()[0].method, "DELETE");
  EXPECT_EQ(other.Records()[0].path, "/api/tvwall/11/wnd/4/realplay");

  // A refusal is reported, so the caller keeps its record for a retry.
  other.Answer("DELETE", "/api/tvwall/11/wnd/4/realplay", 404, testbed::WallServer::ErrorBody(404, "busy"));
  EXPECT_EQ(dialog.StopRealPlay(wnd), -1);
  // The server in the inner block is gone when the block ends, so its port has no listener at the
  // next call.
  const int port = wnd.port;
  { testbed::WallServer gone; wnd.port = gone.Port(); }
  EXPECT_EQ(dialog.StopRealPlay(wnd), -1) << "unreachable server";
  wnd.port = port;
}

TEST_F(ToWallWndTest, PlaybackSavePreparesAHandleThatFeedsTheDecoder) {
  // The process id in the name keeps test runs at the same time from sharing a file.
  const fs::path file = fs::temp_directory_path() / ("pendrova_pb_" + std::to_string(getpid()) + ".ts");
  testbed::WallDecoder decoder(file.string());
  Switch(0);
  server.Answer("GET", "/api/tvwall/11/wnd/", 200, DecoderWindow(decoder.Port(), "null", "null", 2));
  // No index code is set in this test, so OnSave prepares a playback instead of starting a camera
  // live.
  dialog.Selection().wallWindowId = 6;
  dialog.Selection().uri = "dlp/3/wnd/6";
  EXPECT_EQ(dialog.OnSave(), CToWallWnd::kConfirmed);
  const int handle = dialog.PlaybackHandle();
  EXPECT_GT(handle, 0);
  TVWALL_PARAM_INFO result;
  dialog.GetResult(&result);
  EXPECT_EQ(result.wallId, 0) << "a playback reports an all-zero record";

  std::string header = "HEADER--", data = "0123456789";
  EXPECT_EQ(dialog.InputData(handle, 1, reinterpret_cast<BYTE*>(header.data()), header.size()), 0);
  EXPECT_EQ(dialog.InputData(handle, 2, reinterpret_cast<BYTE*>(data.data()), data.size()), 0);
  // The header reaches the decoder twice and the data once: 8 + 8 + 10 bytes make 26. The decoder
  // receives on its own time, hence the wait.
  ASSERT_TRUE(decoder.WaitUntil([&](const auto& s) { return s.stream == header + header + data; }, 20000));
  EXPECT_EQ(decoder.Snapshot().heads.at(0), std::make_pair(0, 2));
  EXPECT_EQ(dialog.PauseToWall(handle, 1), -1) << "raw link";
  EXPECT_EQ(dialog.GetPassiveStatus(handle), -1);

  // Unknown handles change nothing.
  for (int unknown : {0, handle + 1, -handle}) {
    // Feeding and stopping answer 0 for an unknown handle, while steering and status answer -1. A
    // 0 from these two is no proof that the handle exists.
    EXPECT_EQ(dialog.InputData(unknown, 2, reinterpret_cast<BYTE*>(data.data()), data.size()), 0);
    EXPECT_EQ(dialog.StopPBToWall(unknown), 0);
    EXPECT_EQ(dialog.SpeedToWall(unknown, 1), -1);
    EXPECT_EQ(dialog.PauseToWall(unknown, 1), -1);
    EXPECT_EQ(dialog.ResetData(unknown), -1);
    EXPECT_EQ(dialog.GetPassiveStatus(unknown), -1);
  }
  EXPECT_EQ(dialog.StopPBToWall(handle), 0);
  ASSERT_TRUE(decoder.WaitUntil([](const auto& s) { return s.stops == 1 && s.streamsClosed == 1; }, 20000));
  // Stopping twice is harmless, and late data for a stopped handle is dropped with 0.
  EXPECT_EQ(dialog.StopPBToWall(handle), 0);
  EXPECT_EQ(dialog.InputData(handle, 2, reinterpret_cast<BYTE*>(data.data()), data.size()), 0);

  // A new wall list ends the playbacks made before it.
  dialog.Selection().wallWindowId = 6;
  dialog.Selection().uri = "dlp/3/wnd/6";
  ASSERT_EQ(dialog.OnSave(), CToWallWnd::kConfirmed);
  const int second = dialog.PlaybackHandle();
  EXPECT_NE(second, handle) << "handles are not reused";
  dialog.InitTvwallList(nullptr);
  // The counters add up over the whole test, so 2 means the second playback was stopped by the new
  // list, with no call to StopPBToWall.
  ASSERT_TRUE(decoder.WaitUntil([](const auto& s) { return s.stops == 2 && s.streamsClosed == 2; }, 20000));
  EXPECT_EQ(dialog.PauseToWall(second, 1), -1);
  fs::remove(file);
}

TEST_F(ToWallWndTest, APlaybackThroughTheDeviceSdkIsSteeredByHandle) {
  const fs::path file = fs::temp_directory_path() / ("pendrova_sdk_" + std::to_string(getpid()) + ".ts");
  testbed::WallDecoder decoder(file.string());
  Switch(0);
  server.Answer("GET", "/api/tvwall/11/wnd/", 200, DecoderWindow(decoder.Port(), "admin", "12345", 3));
  dialog.Selection().wallWindowId = 6;
  dialog.Selection().uri = "dlp/3/wnd/6";
  ASSERT_EQ(dialog.OnSave(), CToWallWnd::kConfirmed);
  const int handle = dialog.PlaybackHandle();
  decoder.SetStatus(2);
  EXPECT_EQ(dialog.PauseToWall(handle, 1), 0);
  EXPECT_EQ(dialog.SpeedToWall(handle, 1), 0);
  EXPECT_EQ(dialog.ResetData(handle), 0);
  EXPECT_EQ(dialog.GetPassiveStatus(handle), 2);
  // The control codes are compared as an ordered list, so an extra, missing or swapped control
  // fails.
  EXPECT_EQ(decoder.Snapshot().controls, (std::vector<int>{301, 302, 305, 303, 309}));
  EXPECT_EQ(decoder.Snapshot().logins, std::vector<std::string>{"admin:12345"});
  EXPECT_EQ(dialog.StopPBToWall(handle), 0);
  // There is no waiting here, unlike on the raw link: the push is stopped and the device logged
  // out by the time StopPBToWall returns.
  EXPECT_EQ(decoder.Snapshot().pushesStopped, 1);
  EXPECT_EQ(decoder.Snapshot().logouts, 1);
  fs::remove(file);
}

TEST_F(ToWallWndTest, AWindowWithoutDecoderIsNoPlayback) {
  Switch(0);
  // The window is selected as for a playback, but no answer with a decoder was prepared, so the
  // save is refused with a box and no handle is made.
  dialog.Selection().wallWindowId = 6;
  dialog.Selection().uri = "dlp/3/wnd/6";
  ExpectBox();
  EXPECT_EQ(dialog.OnSave(), 0);
  EXPECT_EQ(g_boxes, 1);
  EXPECT_EQ(dialog.PlaybackHandle(), 0);
}

}  // namespace
