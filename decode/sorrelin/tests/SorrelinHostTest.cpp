// A host that loads the plug-in by its ordinals from a folder of its own and
// feeds it real RTP senders on loopback.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>
#include <random>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "sorrelin/sorrelin.h"
#include "winapi/exports.h"

namespace fs = std::filesystem;

namespace {

// Loads the built library as a host program would and calls it through export ordinals, with
// ffmpeg and GStreamer as real senders on loopback. Each test initialises the plug-in with ordinal
// 8, starts sessions or local files, and releases it with ordinal 9. Frames and data come back
// through callbacks on other threads, so results go into atomics or a locked list which the tests
// poll with WaitFor. The external tools must be installed, and a sender has to finish before its
// port is given up.
std::atomic<int> g_frames{0};
std::atomic<int> g_width{0};
std::atomic<int> g_height{0};
std::atomic<int> g_data{0};

// Counts a frame if its V plane follows the Y plane directly and the U pitch is half the width: at
// 320x240, V lies 76800 bytes after Y and the pitch is 160. The size is stored before the count
// rises, so a test that sees the count can rely on width and height.
void OnFrame(int32_t, const DECODED_FRAME_INFO* frame, int32_t) {
  g_width = frame->width;
  g_height = frame->height;
  if (frame->pV == frame->pY + frame->width * frame->height && frame->pitchU == frame->width / 2) ++g_frames;
}
void OnStream(int32_t, int32_t type, const void*, int32_t, int32_t) {
  if (type == 1) ++g_data;
}

// Gives each test process a folder of its own with a copy of the library, its plug.xml and
// whatever the plug-in writes there.
class Host : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(testing::TempDir()) / ("sorrelin_host_" + std::to_string(getpid()));
    fs::create_directories(folder_);
    fs::copy_file(SORRELIN_LIBRARY, folder_ / "libsorrelin.so", fs::copy_options::overwrite_existing);
    // Written before the library is loaded and initialised. The temporary stream closes at the end
    // of the statement, so the file is complete by then.
    std::ofstream(folder_ / "plug.xml") << "<Config><StreamTimeOut>2</StreamTimeOut><YUVBack>1</YUVBack>"
                                           "<Log>1</Log><PacketCount>30</PacketCount></Config>";
    module_ = dlopen((folder_ / "libsorrelin.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module_, nullptr) << dlerror();
  }
  void TearDown() override {
    // The library goes before its folder. The null check covers a SetUp that failed to load it.
    if (module_ != nullptr) dlclose(module_);
    fs::remove_all(folder_);
  }
  template <class F>
  F Fn(uint32_t ordinal) {
    // The cast takes the caller's word for the signature; a wrong type compiles and fails at run
    // time, so each use has to match the export.
    return reinterpret_cast<F>(KavrelFindOrdinal(module_, ordinal));
  }
  // Finds the port by starting a preview session on it through ordinal 20, so the returned port is
  // already held by a running session. Tests go on with that session instead of starting one.
  int FreeEvenPort() {
    // Test processes run in parallel: each draws its own ports.
    static std::mt19937 random(static_cast<unsigned>(getpid()) * 7919u +
                               static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    for (int attempt = 0; attempt < 200; ++attempt) {
      const int port = 20000 + 2 * static_cast<int>(random() % 20000);
      if (Fn<int32_t (*)(uint32_t, int32_t, int32_t)>(20)(0, port, 9) == port) return port;
    }
    return -1;
  }
  void PlayRecording(const std::string& record);
  fs::path folder_;
  void* module_ = nullptr;
};

// A sender program that ends before its test does, so its packets never
// reach a port another test process has taken since.
class Sender {
 public:
  // The thread keeps its own copy of the command and blocks in system until the program ends.
  explicit Sender(const std::string& command) : thread_([command] { return system(command.c_str()); }) {}
  // A joinable thread must not be destroyed, so an early return from a failed assertion waits here
  // too. The timeout in front of each command limits that wait.
  ~Sender() { Wait(); }
  void Wait() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread thread_;
};

// Checks the condition every 20 ms and returns as soon as it holds, so the limit costs time only
// when a test fails.
bool WaitFor(const std::function<bool()>& done, int seconds = 30) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The recorder's file played as a local file: every speed, backward play,
// seek, capture.
void Host::PlayRecording(const std::string& record) {
  auto start = Fn<int32_t (*)(uint32_t, const char*, int32_t)>(17);
  EXPECT_EQ(start(0, nullptr, 1), -1);
  // Ordinal 7 gives the last error; a missing file name leaves 5005.
  EXPECT_EQ(Fn<int32_t (*)()>(7)(), 5005);
  const int handle = start(0, record.c_str(), 4);
  ASSERT_GT(handle, 1);  // the failed call used up its number
  EXPECT_GE(Fn<int32_t (*)(int32_t)>(6)(handle), 2);
  ASSERT_TRUE(WaitFor([&] { return Fn<int32_t (*)(int32_t)>(11)(handle) > 0; }));
  auto speed = Fn<int32_t (*)(int32_t, int32_t)>(19);
  // A local file accepts every level from 0 to 13, whereas the player in QorPlayerTest, started
  // without a file, refuses level 0.
  for (int level = 0; level <= 13; ++level) EXPECT_EQ(speed(handle, level), 0) << level;
  EXPECT_EQ(speed(handle, 14), -1);
  // Returns to plain forward play after the sweep, before the position is moved.
  EXPECT_EQ(speed(handle, 9), 0);
  EXPECT_EQ(Fn<int32_t (*)(int32_t, int32_t)>(5)(handle, 2), 0);
  EXPECT_GE(Fn<int32_t (*)(int32_t)>(4)(handle), 0);
  EXPECT_EQ(Fn<int32_t (*)(int32_t)>(12)(handle), 0);
  EXPECT_EQ(speed(handle, 9), 0);  // resumes, plays, pauses again
  EXPECT_EQ(Fn<int32_t (*)(int32_t)>(14)(handle), 0);
  const std::string jpg = (folder_ / "local.jpg").string();
  EXPECT_EQ(Fn<int32_t (*)(int32_t, const char*, int32_t)>(10)(handle, jpg.c_str(), 0), 0);
  // An outside tool reads the picture, so the check covers a valid image file and its real size,
  // not just the return value.
  const std::string identify = "identify -format '%wx%h' " + jpg + " > " + jpg + ".txt 2>&1";
  ASSERT_EQ(system(identify.c_str()), 0);
  std::string size;
  std::ifstream(jpg + ".txt") >> size;
  EXPECT_EQ(size, "320x240");
  EXPECT_EQ(Fn<int32_t (*)(int32_t, uint16_t)>(35)(handle, 100), 0);
  Fn<void (*)(int32_t)>(18)(handle);
  // Once ordinal 18 has closed it, the handle is unknown to the plug-in.
  EXPECT_EQ(Fn<int32_t (*)(int32_t)>(6)(handle), -1);
}

// Follows one live stream through the whole chain: receive, decode, capture, record, and then play
// the recorded file.
TEST_F(Host, LiveMpegTsOverRtpDecodesToFramesAndCaptures) {
  ASSERT_EQ(Fn<int32_t (*)()>(8)(), 0);
  ASSERT_TRUE(fs::is_directory(folder_ / "qorV3Log"));
  std::string logFile;
  for (auto& entry : fs::directory_iterator(folder_ / "qorV3Log")) logFile = entry.path().filename().string();
  EXPECT_EQ(logFile.rfind("sorrelin_", 0), 0u);
  // The name carries a 14-digit time, so any start time gives the same length: 9 + 14 + 4 = 27
  // characters.
  EXPECT_EQ(logFile.size(), std::string("sorrelin_20260101120000.log").size());
  Fn<int32_t (*)(SORRELIN_STREAM_CBF)>(27)(OnStream);
  const int port = FreeEvenPort();
  ASSERT_GT(port, 0);
  ASSERT_EQ(Fn<int32_t (*)(int32_t, SORRELIN_FRAME_CBF)>(28)(port, OnFrame), 0);
  // The folder does not exist yet; the recorder has to create it.
  const std::string record = (folder_ / "rec" / "live.ts").string();
  ASSERT_EQ(Fn<int32_t (*)(int32_t, const char*)>(22)(port, record.c_str()), 0);
  // Sends 4 s at 25 pictures a second, 100 in all, with a key picture at least every 10 so that
  // decoding can begin soon after joining. The outer timeout ends a sender that hangs.
  const std::string command = "timeout -s INT -k 3 20 ffmpeg -loglevel error -re -f lavfi -i testsrc=size=320x240:rate=25 "
                              "-t 4 -c:v libx264 -preset ultrafast -tune zerolatency -g 10 -f rtp_mpegts rtp://127.0.0.1:" +
                              std::to_string(port) + " >/dev/null 2>&1";
  Sender sender(command);
  ASSERT_TRUE(WaitFor([] { return g_frames >= 10; })) << "frames " << g_frames;
  EXPECT_EQ(g_width, 320);
  EXPECT_EQ(g_height, 240);
  const std::string bmp = (folder_ / "pic" / "shot.bmp").string();
  const std::string jpg = (folder_ / "pic" / "shot.jpg").string();
  auto capture = Fn<int32_t (*)(int32_t, const char*, int32_t)>(10);
  EXPECT_EQ(capture(port, bmp.c_str(), 1), 0);
  EXPECT_EQ(capture(port, jpg.c_str(), 0), 0);
  for (const std::string& file : {bmp, jpg}) {
    const std::string identify = "identify -format '%wx%h' " + file + " > " + file + ".txt 2>&1";
    ASSERT_EQ(system(identify.c_str()), 0) << file;
    std::string size;
    std::ifstream(file + ".txt") >> size;
    EXPECT_EQ(size, "320x240") << file;
  }
  // 75 pictures at 25 a second give the recording enough length for the later seek to second 2.
  ASSERT_TRUE(WaitFor([] { return g_frames >= 75; }));  // three seconds recorded
  sender.Wait();  // no packet of it reaches the port after the session let it go
  // Ends the session, and the recording with it, before the file is measured and played.
  Fn<int32_t (*)(int32_t)>(21)(port);
  std::ifstream log(folder_ / "qorV3Log" / logFile);
  const std::string logText((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(logText.find("[D] config info: <Config>"), std::string::npos);
  EXPECT_NE(logText.find("PreviewStart, session: " + std::to_string(port)), std::string::npos);
  EXPECT_GT(fs::file_size(record), 10000u);
  const std::string probe = "ffprobe -v error -show_entries stream=width -of csv=p=0 " + record + " > " + record + ".txt 2>/dev/null";
  system(probe.c_str());
  std::string width;
  // If the probe fails, the text file holds no width and the comparison below fails, so its exit
  // code is not needed.
  std::ifstream(record + ".txt") >> width;
  EXPECT_EQ(width, "320");
  PlayRecording(record);
  EXPECT_EQ(Fn<int32_t (*)()>(9)(), 0);
}

// One UDP socket plays both the RTCP peer and the voice listener, so the replies and the voice
// packets arrive in the order the calls are made.
TEST_F(Host, RtcpIsAnsweredToTheSenderAndVoiceIsSent) {
  ASSERT_EQ(Fn<int32_t (*)()>(8)(), 0);
  const int port = FreeEvenPort();
  ASSERT_GT(port, 0);
  int rtcp = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in any{};
  any.sin_family = AF_INET;
  any.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(rtcp, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
  // A reply that does not come ends recv after 10 s instead of hanging the test.
  timeval tv{10, 0};
  setsockopt(rtcp, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  // A sender report: type 200 with length field 6, which counts 32-bit words less one, so (6 + 1)
  // * 4 = 28 bytes.
  const uint8_t sr[28] = {0x80, 200, 0, 6, 0, 0, 0, 1};
  sockaddr_in to = any;
  // The session's RTCP socket is on the port above its RTP port.
  to.sin_port = htons(static_cast<uint16_t>(port + 1));
  sendto(rtcp, sr, sizeof sr, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  uint8_t reply[2000];
  const ssize_t n = recv(rtcp, reply, sizeof reply, 0);
  ASSERT_GE(n, 16);
  // An empty receiver report is 8 bytes long, so the next packet starts at offset 8 and its type
  // is at offset 9.
  EXPECT_EQ(reply[1], 201);  // receiver report
  EXPECT_EQ(reply[9], 202);  // then SDES
  // Stopping the session sends a BYE to the last RTCP sender, which is this socket because of the
  // report above.
  Fn<int32_t (*)(int32_t)>(21)(port);
  const ssize_t bye = recv(rtcp, reply, sizeof reply, 0);
  ASSERT_GT(bye, 16);
  // The BYE is the last 8 bytes of the datagram, and its type is the second of them: bye - 8 + 1 =
  // bye - 7.
  EXPECT_EQ(reply[bye - 7], 203);

  // Voice talk, received by a UDP listener.
  const int voice = port;
  // Reuses the port the stopped session has just given back, so this also shows that its sockets
  // are closed.
  ASSERT_EQ(Fn<int32_t (*)(int32_t, int32_t)>(33)(voice, 1), voice);
  socklen_t length = sizeof any;
  // The socket was bound with port 0; its real number is needed now, as the address to send voice
  // to.
  getsockname(rtcp, reinterpret_cast<sockaddr*>(&any), &length);
  auto send = Fn<int32_t (*)(int32_t, uint16_t, const char*, const uint8_t*, int32_t)>(32);
  std::vector<uint8_t> audio(1448, 0x55);
  const uint16_t listener = ntohs(any.sin_port);
  // 1448 bytes is the largest block accepted, and the result counts audio bytes without the RTP
  // header.
  EXPECT_EQ(send(voice, listener, "127.0.0.1", audio.data(), 1448), 1448);
  EXPECT_EQ(send(voice, listener, "127.0.0.1", audio.data(), 10), 10);
  EXPECT_EQ(send(voice, listener, "127.0.0.1", audio.data(), 1449), -1);
  EXPECT_EQ(send(voice, listener, "127.0.0.1", audio.data(), 0), -1);
  EXPECT_EQ(send(voice, listener, nullptr, audio.data(), 10), -1);
  for (uint8_t seq = 1; seq <= 2; ++seq) {
    const ssize_t got = recv(rtcp, reply, sizeof reply, 0);
    // Each datagram is the audio plus a 12-byte header: 1448 + 12 = 1460 and 10 + 12 = 22.
    ASSERT_EQ(got, seq == 1 ? 1460 : 22);
    EXPECT_EQ(reply[0], 0x80);
    // 0x60 is payload type 96 with the marker bit clear.
    EXPECT_EQ(reply[1], 0x60);
    EXPECT_EQ(reply[3], seq);
  }
  Fn<int32_t (*)(int32_t)>(34)(voice);
  close(rtcp);
  EXPECT_EQ(Fn<int32_t (*)()>(9)(), 0);
  // The first release already brought the count to zero, so another one is refused.
  EXPECT_EQ(Fn<int32_t (*)()>(9)(), -1);
}

}  // namespace

namespace {

// Uses a second sender implementation, which also sends RTCP to the port above, so reports arrive
// while media is being decoded.
TEST_F(Host, GStreamerRtpbinSenderDecodesToFrames) {
  ASSERT_EQ(Fn<int32_t (*)()>(8)(), 0);
  const int port = FreeEvenPort();
  ASSERT_GT(port, 0);
  // Clears what an earlier test in the same process may have counted, or the wait below could pass
  // at once.
  g_frames = 0;
  ASSERT_EQ(Fn<int32_t (*)(int32_t, SORRELIN_FRAME_CBF)>(28)(port, OnFrame), 0);
  const std::string p = std::to_string(port);
  const std::string command =
      "timeout -s INT -k 3 15 gst-launch-1.0 -q -e videotestsrc is-live=true num-buffers=100 ! "
      "video/x-raw,width=352,height=288,framerate=25/1 ! x264enc tune=zerolatency key-int-max=10 ! mpegtsmux ! "
      "rtpmp2tpay ! rtpbin.send_rtp_sink_0 rtpbin name=rtpbin rtpbin.send_rtp_src_0 ! udpsink host=127.0.0.1 port=" +
      p + " rtpbin.send_rtcp_src_0 ! udpsink host=127.0.0.1 port=" + std::to_string(port + 1) +
      " sync=false async=false >/dev/null 2>&1";
  Sender sender(command);
  ASSERT_TRUE(WaitFor([] { return g_frames >= 10; })) << "frames " << g_frames;
  // The picture size differs from the ffmpeg test's 320x240, so values left over from it cannot
  // pass.
  EXPECT_EQ(g_width, 352);
  EXPECT_EQ(g_height, 288);
  sender.Wait();  // no packet of it reaches the port after the session let it go
  Fn<int32_t (*)(int32_t)>(21)(port);
  EXPECT_EQ(Fn<int32_t (*)()>(9)(), 0);
}

// Goes through calls that must fail and reads the last error after some of them; the order
// matters, because a later failure can replace the code.
TEST_F(Host, ExportsRefuseWhatTheyCannotDo) {
  ASSERT_EQ(Fn<int32_t (*)()>(8)(), 0);
  ASSERT_EQ(Fn<int32_t (*)()>(8)(), 0);  // a second init only counts
  const int port = FreeEvenPort();
  ASSERT_GT(port, 0);
  EXPECT_EQ(Fn<int32_t (*)(uint32_t, int32_t, int32_t)>(20)(0, port, 1), -1);  // in use
  // The odd port is what leaves 5003, read on the next line.
  EXPECT_EQ(Fn<int32_t (*)(uint32_t, int32_t, int32_t)>(20)(0, port + 1, 1), -1);
  EXPECT_EQ(Fn<int32_t (*)()>(7)(), 5003);
  EXPECT_EQ(Fn<int32_t (*)(int32_t, const char*)>(22)(port + 100, "/tmp/x"), -1);
  EXPECT_EQ(Fn<int32_t (*)()>(7)(), 5006);
  EXPECT_EQ(Fn<int32_t (*)(int32_t, const char*, int32_t)>(10)(port, "/tmp/none.bmp", 1), -1);  // no player yet
  EXPECT_EQ(Fn<int32_t (*)(int32_t, const char*, const char*, int32_t)>(2)(port + 2, "", nullptr, 0), -1);
  EXPECT_EQ(Fn<int32_t (*)()>(7)(), 5001);
  EXPECT_EQ(Fn<int32_t (*)(int32_t, int32_t)>(19)(port, 9), -1);  // a session without a player yet
  EXPECT_EQ(Fn<int32_t (*)(int32_t)>(12)(port + 200), -1);
  // Two initialisations need two releases. The first returns the count still open, 1, and the
  // session goes on holding its port, as the refused start below shows.
  EXPECT_EQ(Fn<int32_t (*)()>(9)(), 1);  // keeps the sessions
  EXPECT_EQ(Fn<int32_t (*)(uint32_t, int32_t, int32_t)>(20)(0, port, 1), -1);
  EXPECT_EQ(Fn<int32_t (*)()>(9)(), 0);
  EXPECT_EQ(Fn<int32_t (*)()>(9)(), -1);
}

// The numbers of the pictures a local file hands out: picture n of the file
// below is flat grey at luma 16 + 4n.
std::mutex g_numbersLock;
// Picture numbers in the order they were delivered, filled by the frame callback and read through
// NumbersSince, both under the lock above.
std::vector<int> g_numbers;
void OnNumbered(int32_t, const DECODED_FRAME_INFO* frame, int32_t) {
  std::lock_guard<std::mutex> lock(g_numbersLock);
  // Inverts luma = 16 + 4n, with 2 added to round. Picture 25 has luma 116, and (116 - 16 + 2) / 4
  // = 25; values from 114 to 117 give the same number.
  g_numbers.push_back((frame->pY[0] - 16 + 2) / 4);
}
// Returns a copy, so tests can examine it while frames keep coming. A start beyond the end gives
// an empty list.
std::vector<int> NumbersSince(size_t from) {
  std::lock_guard<std::mutex> lock(g_numbersLock);
  return std::vector<int>(g_numbers.begin() + static_cast<std::ptrdiff_t>(std::min(from, g_numbers.size())),
                          g_numbers.end());
}

// The speed levels of backward play: from the position set, every picture
// of the file down to the first, in reverse order, whatever the speed.
TEST_F(Host, BackwardSpeedLevelsPlayALocalFilesPicturesInReverseOrder) {
  const fs::path file = folder_ / "numbered.mp4";
  // Makes 2 s * 25 = 50 pictures, and the last has luma 16 + 4 * 49 = 212, which still fits a
  // byte. Lossless coding keeps the grey levels exact enough to read numbers from. A key picture
  // at least every 10 means backward play has to cross several groups.
  const std::string make = "ffmpeg -loglevel error -y -f lavfi -i \"color=black:size=64x64:rate=25,"
                           "geq=lum=16+4*N:cb=128:cr=128\" -t 2 -c:v libx264 -preset ultrafast -qp 0 -g 10 "
                           "-pix_fmt yuv420p '" + file.string() + "'";
  ASSERT_EQ(system(make.c_str()), 0);
  ASSERT_EQ(Fn<int32_t (*)()>(8)(), 0);
  const int handle = Fn<int32_t (*)(uint32_t, const char*, int32_t)>(17)(0, file.c_str(), 5);
  ASSERT_GT(handle, 0);
  ASSERT_EQ(Fn<int32_t (*)(int32_t, SORRELIN_FRAME_CBF)>(28)(handle, OnNumbered), 0);
  ASSERT_TRUE(WaitFor([] { return !NumbersSince(0).empty(); }));
  auto speed = Fn<int32_t (*)(int32_t, int32_t)>(19);
  for (int level : {4, 3, 0}) {
    // From the second second on (picture 25 and after).
    ASSERT_EQ(Fn<int32_t (*)(int32_t, int32_t)>(5)(handle, 1), 0) << level;
    ASSERT_EQ(speed(handle, 9), 0);
    // The previous round ended at picture 0, so this passes once forward play has really moved
    // past the set position.
    ASSERT_TRUE(WaitFor([] {
      const std::vector<int> seen = NumbersSince(0);
      return !seen.empty() && seen.back() >= 27;
    })) << level;
    // Marks where this round begins, so pictures from forward play and earlier levels stay out of
    // the check.
    const std::size_t from = NumbersSince(0).size();
    ASSERT_EQ(speed(handle, level), 0) << level;
    // Backward play is complete when the newest picture is number 0.
    ASSERT_TRUE(WaitFor([&] {
      const std::vector<int> seen = NumbersSince(from);
      return !seen.empty() && seen.back() == 0;
    })) << "level " << level << ": backward play did not reach the first picture";
    const std::vector<int> order = NumbersSince(from);
    // A picture or two may come on before the direction turns.
    std::size_t turn = 0;
    while (turn + 1 < order.size() && order[turn + 1] > order[turn]) ++turn;
    // From picture 27 or later down to 0 there are at least 28 pictures, so more than 20 is a
    // loose lower bound.
    EXPECT_GT(order.size() - turn, 20u) << level;
    // Each number must be exactly one less than the one before, which rules out skipped and
    // repeated pictures at every speed.
    for (std::size_t i = turn + 1; i < order.size(); ++i)
      EXPECT_EQ(order[i], order[i - 1] - 1) << "level " << level << " at " << i;
  }
  Fn<void (*)(int32_t)>(18)(handle);
  EXPECT_EQ(Fn<int32_t (*)()>(9)(), 0);
}

}  // namespace
