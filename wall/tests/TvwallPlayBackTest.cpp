// Wall playbacks pushed to the decoder stand-in, both ways a decoder takes
// them, with the heartbeats going to the wall server stand-in.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "WallDecoder.h"
#include "WallServer.h"
#include "druvex/Druvex.h"
#include "pendrova/CBufMemMgr.h"
#include "pendrova/CTvwallPlayBack.h"

namespace {

namespace fs = std::filesystem;

// Runs the command through the shell and gathers its standard output. A pipe that cannot be opened
// gives an empty string, and the exit status is not looked at, so callers judge by the output
// alone.
std::string Run(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char chunk[512];
  while (size_t n = fread(chunk, 1, sizeof chunk, pipe)) out.append(chunk, n);
  pclose(pipe);
  return out;
}

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A short MPEG-TS recording: its first two packets (tables) are the header.
struct Recording {
  // 376 bytes, which is two transport packets of 188.
  std::string header;
  std::string data;
};

const Recording& TestRecording() {
  // A function-local static, so ffmpeg runs once per process however many tests ask for the
  // recording.
  static const Recording recording = [] {
    // The process id keeps test runs going on at the same time from writing to one file.
    const fs::path file = fs::temp_directory_path() / ("tvwall_rec_" + std::to_string(getpid()) + ".ts");
    // One second at ten pictures a second gives the ten frames that the tests later expect ffprobe
    // to count.
    Run("ffmpeg -v error -y -f lavfi -i testsrc=size=160x120:rate=10 -t 1 -c:v mpeg2video -f mpegts '" +
        file.string() + "'");
    const std::string all = ReadFile(file);
    fs::remove(file);
    // If ffmpeg made nothing, the text is empty and substr(376) would throw. The smaller of the
    // two positions gives empty data instead, which SetUp reports.
    return Recording{all.substr(0, 376), all.substr(std::min<size_t>(376, all.size()))};
  }();
  return recording;
}

// Header, then the data in pieces of seven packets, as a recording's reader hands it over.
void Feed(CTvwallPlayBack::DataCallback callback, CTvwallPlayBack& playback) {
  const Recording& rec = TestRecording();
  // The callback takes its user value as a long, so the playback's address travels in one. This
  // needs a long as wide as a pointer, as on 64-bit Linux.
  const long user = reinterpret_cast<long>(&playback);
  // Type 1 marks the header and type 2 the stream data, the same types the buffer test writes.
  callback(reinterpret_cast<BYTE*>(const_cast<char*>(rec.header.data())), rec.header.size(), 1, user);
  for (size_t at = 0; at < rec.data.size(); at += 188 * 7) {
    // Up to 1316 bytes, the last piece being shorter where the data runs out. The string dies at
    // the end of each turn, so the callback must copy what it wants to keep.
    const std::string piece = rec.data.substr(at, 188 * 7);
    callback(reinterpret_cast<BYTE*>(const_cast<char*>(piece.data())), piece.size(), 2, user);
  }
}

// What ffprobe, an outside reader, finds in the decoder's file.
std::string Probe(const fs::path& file) {
  // Counting frames makes ffprobe decode the stream, so the number covers pictures that can be
  // read and not just bytes that arrived. The output is plain key=value lines, which the tests
  // search as text.
  return Run("ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=codec_name,nb_read_frames "
             "-of default=nw=1 '" + file.string() + "'");
}

int Count(const std::vector<testbed::WallServer::Record>& records, const std::string& method,
          const std::string& path) {
  int n = 0;
  for (const auto& r : records) n += (r.method == method && r.path == path) ? 1 : 0;
  return n;
}

struct PlayBackTest : testing::Test {
  void SetUp() override {
    // A fatal failure here keeps the test body from running, so a missing ffmpeg shows up as this
    // message and not as a stream mismatch.
    ASSERT_GT(TestRecording().data.size(), 1000u) << "ffmpeg made no recording";
    file = fs::temp_directory_path() / ("tvwall_dec_" + std::to_string(getpid()) + "_" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name() + ".ts");
    decoder = std::make_unique<testbed::WallDecoder>(file.string());
    // Points the client straight at the server, with no wall list and no switch.
    client.SetHost("127.0.0.1", server.Port());
    DRUVEX_Init();
  }
  void TearDown() override {
    // The SDK is shut down while the decoder still exists, and the file is removed only after the
    // decoder that writes it is gone.
    DRUVEX_Cleanup();
    decoder.reset();
    fs::remove(file);
  }
  // The header counts twice because the playback sends it twice: 752 bytes of header plus the
  // data.
  size_t Expected() const { return 2 * TestRecording().header.size() + TestRecording().data.size(); }

  fs::path file;
  std::unique_ptr<testbed::WallDecoder> decoder;
  testbed::WallServer server;
  CTvwallClient client;
};

TEST(BufMemMgrTest, LevelsLimitAndBatches) {
  CBufMemMgr buffer;
  buffer.InitBuffer(1, 10, 0);
  // Indexed by the number of blocks already waiting: none is level 0, and from one block on it is
  // 1 + n / 2, so 3 blocks give 2 and 10 give 6.
  const int levels[] = {0, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6};
  for (int n = 0; n < 12; ++n) {
    int level = -1;
    buffer.GetBufState(&level);
    EXPECT_EQ(level, levels[n]) << n << " blocks";
    // The limit is checked against the blocks already waiting: with 10 queued an eleventh is still
    // taken, and the write that finds 11 is refused.
    EXPECT_EQ(buffer.WriteData("abcd", 4, 2), n <= 10 ? 0 : IRcdBuffer::kRefused) << n;
  }
  buffer.ResetBuffer();
  RCD_DATA_BLOCK block;
  EXPECT_EQ(buffer.ReadData(&block), IRcdBuffer::kEmpty);

  // Capacity 10 takes two blocks of 4 (one byte stays free); a header ends a batch.
  for (int type : {2, 2, 2, 1, 2}) buffer.WriteData("abcd", 4, type);
  uint8_t bytes[10];
  RCD_DATA_BUFFER out{10, 0, 0, bytes};
  EXPECT_EQ(buffer.ReadDataBatch(&out, 5), 0);
  // Two blocks of 4 fit into 10 bytes and a third would need 12, so it stays queued whole instead
  // of being split.
  EXPECT_EQ(out.used, 8);
  uint8_t more[64];
  RCD_DATA_BUFFER big{64, 0, 0, more};
  // Blocks of type 2, 1 and 2 are left. All 12 bytes would fit into 64, but the batch stops behind
  // the type 1 block and leaves the last for ReadData.
  buffer.ReadDataBatch(&big, 5);
  EXPECT_EQ(big.used, 8) << "the batch ends after the header";
  EXPECT_EQ(big.type, 1);
  ASSERT_EQ(buffer.ReadData(&block), 0);
  EXPECT_EQ(block.type, 2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(block.data.get()), block.length), "abcd");
}

TEST_F(PlayBackTest, RawLinkCarriesTheStreamBeatsAndStop) {
  CTvwallPlayBack playback({40, 40});
  // The text "null" as both user and password selects the raw link instead of the device SDK.
  ASSERT_TRUE(playback.Init("127.0.0.1", decoder->Port(), "null", "null", 1203));
  EXPECT_TRUE(playback.RawMode());
  auto callback = playback.StartPlayBackWithHB(&client, 11, "uri/7");
  ASSERT_NE(callback, nullptr);
  // The start request has already reached the wall server when the call returns, so no wait is
  // needed here.
  EXPECT_EQ(Count(server.Records(), "PUT", "/api/tvwall/11/wnd/playback"), 1);
  Feed(callback, playback);
  // The stream leaves after Feed has returned, so the test waits for the full byte count and for
  // two beats before it looks at anything else.
  ASSERT_TRUE(decoder->WaitUntil([&](const auto& s) { return s.stream.size() >= Expected() && s.beats >= 2; },
                                 20000));
  ASSERT_TRUE(server.WaitForRecords(3, 20000));
  EXPECT_GE(Count(server.Records(), "PUT", "/api/tvwall/11/wnd/pbheartbeat"), 1);

  // Steering needs the device SDK.
  EXPECT_FALSE(playback.PausePlayBack(1));
  EXPECT_FALSE(playback.Ctrol(2));
  EXPECT_FALSE(playback.ResetData());
  EXPECT_EQ(playback.GetPassiveStatus(), -1);

  playback.StopPlayBack();
  // Waits for both the stop and the closing of the stream, so that the snapshot below holds the
  // finished stream.
  ASSERT_TRUE(decoder->WaitUntil([](const auto& s) { return s.stops == 1 && s.streamsClosed == 1; }, 20000));
  EXPECT_EQ(Count(server.Records(), "DELETE", "/api/tvwall/11/wnd/playback"), 1);
  const auto state = decoder->Snapshot();
  ASSERT_EQ(state.heads.size(), 1u);
  // The 1203 given to Init reaches the decoder as the pair 12 and 3, which fits 12 * 100 + 3.
  EXPECT_EQ(state.heads[0], std::make_pair(12, 3));
  const Recording& rec = TestRecording();
  EXPECT_EQ(state.stream, rec.header + rec.header + rec.data) << "the header block goes out twice";
  EXPECT_EQ(playback.LostBlocks(), 0u);
  EXPECT_NE(Probe(file).find("codec_name=mpeg2video\nnb_read_frames=10\n"), std::string::npos) << "all ten pictures play";
}

TEST_F(PlayBackTest, DeviceSdkPushIsSteeredByTheDecoderCommands) {
  CTvwallPlayBack playback({60000, 3000});
  ASSERT_TRUE(playback.Init("127.0.0.1", decoder->Port(), "admin", "12345", 5));
  EXPECT_FALSE(playback.RawMode());
  auto callback = playback.StartPlayBack();
  Feed(callback, playback);
  ASSERT_TRUE(decoder->WaitUntil([&](const auto& s) { return s.stream.size() >= Expected(); }, 20000));

  // The commands expected for one call, in order. A pause sends 1 and a resume 2. Ctrol first
  // sends 2 and 5, then 3 once per positive step or 4 once per negative one, so Ctrol(2) gives 2,
  // 5, 3, 3 and Ctrol(0) just 2, 5.
  struct Step {
    std::function<bool()> call;
    std::vector<int> commands;
  };
  const Step steps[] = {
      {[&] { return playback.PausePlayBack(1); }, {1}},
      {[&] { return playback.PausePlayBack(0); }, {2}},
      {[&] { return playback.Ctrol(2); }, {2, 5, 3, 3}},
      {[&] { return playback.Ctrol(-1); }, {2, 5, 4}},
      {[&] { return playback.Ctrol(0); }, {2, 5}},
      {[&] { return playback.ResetData(); }, {9}},
  };
  for (const Step& step : steps) {
    // The decoder's list keeps growing over the steps, so its length before the call marks where
    // this step's commands begin. They are read without waiting: a command must have arrived by
    // the time its call returns.
    const size_t before = decoder->Snapshot().controls.size();
    EXPECT_TRUE(step.call());
    const auto controls = decoder->Snapshot().controls;
    std::vector<int> sent(controls.begin() + static_cast<long>(before), controls.end());
    std::vector<int> expected;
    // The decoder records each command with 500 added, so Ctrol(-1) shows up as 502, 505, 504.
    for (int c : step.commands) expected.push_back(500 + c);
    EXPECT_EQ(sent, expected);
  }
  decoder->SetStatus(3);
  EXPECT_EQ(playback.GetPassiveStatus(), 3);

  playback.StopPlayBack();
  // Stopping twice is allowed; the counts below still show one stopped push and one logout.
  playback.StopPlayBack();
  EXPECT_TRUE(playback.Fini());
  const auto state = decoder->Snapshot();
  EXPECT_EQ(state.logins, std::vector<std::string>{"admin:12345"});
  EXPECT_EQ(state.pushChannels, std::vector<int>{5});
  EXPECT_EQ(state.pushModes, std::vector<int>{2});
  EXPECT_EQ(state.pushesStopped, 1);
  EXPECT_EQ(state.logouts, 1);
  const Recording& rec = TestRecording();
  EXPECT_EQ(state.stream, rec.header + rec.header + rec.data);
  EXPECT_NE(Probe(file).find("codec_name=mpeg2video\nnb_read_frames=10\n"), std::string::npos) << "all ten pictures play";
}

TEST_F(PlayBackTest, RefusedLoginAndUnreachableDecoderFailInit) {
  CTvwallPlayBack refused;
  EXPECT_FALSE(refused.Init("127.0.0.1", decoder->Port(), "admin", "wrong", 1));
  CTvwallPlayBack closedPort;
  // A decoder is started just to obtain a port and deleted again, so that nothing of this test
  // listens there when Init connects.
  testbed::WallDecoder* gone = new testbed::WallDecoder(file.string() + ".gone");
  const int port = gone->Port();
  delete gone;
  // TearDown removes only the fixture's own file, so this one is removed here.
  fs::remove(file.string() + ".gone");
  // Both ways of connecting have to notice the closed port, the raw link as well as the SDK login.
  EXPECT_FALSE(closedPort.Init("127.0.0.1", port, "null", "null", 1));
  EXPECT_FALSE(closedPort.Init("127.0.0.1", port, "admin", "12345", 1));
}

// The switch thread flips the client between two walls' servers while a
// playback's heartbeat thread and the dialog's requests run: the heartbeats
// and the stop keep to the server the playback started on.
TEST_F(PlayBackTest, HeartbeatsKeepTheirServerWhileTheDialogSwitches) {
  testbed::WallServer other;
  std::vector<tagUITvwallList> walls(2);
  for (int i = 0; i < 2; ++i) {
    std::snprintf(walls[i].indexCode, sizeof walls[i].indexCode, "wall-%d", i);
    std::snprintf(walls[i].serverAddress, sizeof walls[i].serverAddress, "127.0.0.1");
    walls[i].serverPort = i == 0 ? server.Port() : other.Port();
  }
  client.Init(walls);
  // Makes server current before the playback starts; this is the server that its heartbeats and
  // its stop must keep to.
  client.SwitcTvwall(0);
  CTvwallPlayBack playback({2, 3000});
  ASSERT_TRUE(playback.Init("127.0.0.1", decoder->Port(), "null", "null", 1));
  playback.StartPlayBackWithHB(&client, 11, "uri/hb");

  std::atomic<bool> done{false};
  std::thread switcher([&] {
    // Starts with wall 1, so the first turn already moves the client away from the playback's
    // server.
    for (int i = 1; !done; ++i) client.SwitcTvwall(i % 2);
  });
  std::thread dialog([&] {
    while (!done) {
      std::string code = "cam", error;
      client.StartRealPlayOnWnd(11, 4, code, error, 0);
    }
  });
  auto heartbeats = [&](const testbed::WallServer& s) { return Count(s.Records(), "PUT", "/api/tvwall/11/wnd/pbheartbeat"); };
  // The dialog's requests add records too, so each new record only prompts another count of the
  // heartbeats. The deadline ends the wait if they never come.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (heartbeats(server) < 3 && std::chrono::steady_clock::now() < end) server.WaitForRecords(server.Records().size() + 1, 1000);
  // The stop is sent while the switcher is still running, so the current server may be either one
  // at that moment.
  playback.StopPlayBack();
  done = true;
  switcher.join();
  dialog.join();
  EXPECT_GE(heartbeats(server), 3);
  EXPECT_EQ(heartbeats(other), 0);
  EXPECT_EQ(Count(server.Records(), "DELETE", "/api/tvwall/11/wnd/playback"), 1);
  EXPECT_EQ(Count(other.Records(), "DELETE", "/api/tvwall/11/wnd/playback"), 0);
  // The dialog follows the current server and may reach either one, so only the sum is checked. It
  // shows that the dialog's requests really ran alongside the heartbeats.
  EXPECT_GT(Count(other.Records(), "PUT", "/api/tvwall/11/wnd/4/realplay") +
                Count(server.Records(), "PUT", "/api/tvwall/11/wnd/4/realplay"), 0);
}

}  // namespace
