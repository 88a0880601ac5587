// The RTP layer and the sessions against a sender of ours on loopback.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "CRtpSessionMgr.h"
#include "PlugState.h"
#include "rtp/RTPPacket.h"

namespace {

// Tests the packet parser, sessions over loopback UDP, the timed scan and the config reader. Rtp
// builds datagrams, the fixture sends them to a running session, and the session answers through
// two callbacks that store what they get in a shared Received record. Tests wait on that record,
// since delivery happens on another thread, and read it under its mutex. Packets stay queued until
// enough others are behind them, so several tests send extra packets just to push earlier ones
// out. Scan tests replace the clock and advance it by hand.
std::vector<uint8_t> Rtp(uint8_t pt, uint16_t seq, const std::vector<uint8_t>& payload, uint32_t ssrc = 7) {
  // Twelve header bytes: version 2 with no padding, extension or CSRC, then type, sequence, a zero
  // timestamp and the SSRC. Numbers go out high byte first, so sequence 258 becomes 1, 2.
  std::vector<uint8_t> p = {0x80, pt, static_cast<uint8_t>(seq >> 8), static_cast<uint8_t>(seq), 0, 0, 0, 0,
                            static_cast<uint8_t>(ssrc >> 24), static_cast<uint8_t>(ssrc >> 16),
                            static_cast<uint8_t>(ssrc >> 8), static_cast<uint8_t>(ssrc)};
  p.insert(p.end(), payload.begin(), payload.end());
  return p;
}

// Each row changes the first header byte and the bytes behind it together, then checks whether the
// packet parses and how much payload is left once the optional parts are taken off.
TEST(RtpPacket, ParsesHeaderVariantsAndRefusesShortOnes) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool ok;
    size_t payload;
  };
  std::vector<uint8_t> csrc = Rtp(96, 1, {9, 9});
  // A CSRC count of 2 takes 2 * 4 = 8 bytes right after the fixed header, which leaves the two
  // payload bytes.
  csrc[0] = 0x82;
  csrc.insert(csrc.begin() + 12, 8, 0);
  std::vector<uint8_t> ext = Rtp(96, 1, {1, 2, 3});
  // Sets the extension bit. The extension header gives its length in 32-bit words, here 1, so 4 +
  // 4 bytes are skipped before the payload.
  ext[0] = 0x90;
  const std::vector<uint8_t> extHead = {0xBE, 0xDE, 0, 1, 5, 5, 5, 5};
  ext.insert(ext.begin() + 12, extHead.begin(), extHead.end());
  std::vector<uint8_t> pad = Rtp(96, 1, {1, 2, 3, 0, 0, 3});
  // Sets the padding bit. The last byte, 3, counts itself, so 6 - 3 = 3 payload bytes remain.
  pad[0] = 0xA0;
  std::vector<uint8_t> badPad = Rtp(96, 1, {1, 40});
  // A padding count of 40 is more than the whole 14-byte packet.
  badPad[0] = 0xA0;
  std::vector<uint8_t> shortCsrc = Rtp(96, 1, {1, 2});
  // Three CSRC entries need 12 bytes, but 2 follow the header.
  shortCsrc[0] = 0x83;
  std::vector<uint8_t> shortExt = Rtp(96, 1, {0, 0, 0, 9});
  // The extension claims 9 words, 36 bytes, and the packet ends right after its length field.
  shortExt[0] = 0x90;
  const Case cases[] = {
      {"plain", Rtp(40, 3, {1, 2, 3}), true, 3},
      {"empty payload", Rtp(96, 3, {}), true, 0},
      {"csrc", csrc, true, 2},
      {"extension", ext, true, 3},
      {"padding", pad, true, 3},
      {"padding longer than packet", badPad, false, 0},
      {"csrc past end", shortCsrc, false, 0},
      {"extension past end", shortExt, false, 0},
      {"short header", {0x80, 96, 0, 1}, false, 0},
      {"version 1", {0x40, 96, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1}, false, 0},
  };
  for (const Case& c : cases) {
    auto packet = RTPPacket::Parse(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(packet.has_value(), c.ok) << c.name;
    if (packet && c.ok) {
      EXPECT_EQ(packet->GetPayloadLength(), c.payload) << c.name;
    }
  }
}

// What the callbacks have delivered so far. The mutex guards both lists, and each addition wakes
// whoever waits on the condition variable.
struct Received {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::pair<int, std::vector<uint8_t>>> stream;
  std::vector<std::tuple<int, int, std::string>> messages;
};
// The callbacks are free functions and find the running fixture's record through this pointer, so
// SetUp sets it before it installs them.
Received* g_received = nullptr;

void OnStream(int32_t, int32_t type, const void* data, int32_t length, int32_t) {
  std::lock_guard<std::mutex> lock(g_received->mutex);
  const auto* bytes = static_cast<const uint8_t*>(data);
  // Keeps a copy of the bytes, so later checks do not depend on the caller's buffer.
  g_received->stream.emplace_back(type, std::vector<uint8_t>(bytes, bytes + length));
  g_received->changed.notify_all();
}
void OnMessage(int32_t, int32_t message, int32_t value, const char* text, int32_t) {
  std::lock_guard<std::mutex> lock(g_received->mutex);
  // A null text is stored as an empty string, which is how Count can look for a message without
  // text.
  g_received->messages.emplace_back(message, value, text != nullptr ? text : "");
  g_received->changed.notify_all();
}

// Gives each test a playback session that is already running, with its callbacks recorded and a
// UDP socket to send from.
class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_received = &received_;
    Plug().config = PlugConfig{};
    // A margin of 3 keeps the tests short: with the default of 30, about thirty packets would have
    // to arrive before the first payload is handed on.
    Plug().config.packetCount = 3;
    Plug().streamCbf = OnStream;
    Plug().msgCbf = OnMessage;
    sender_ = socket(AF_INET, SOCK_DGRAM, 0);
    id_ = StartOnFreePort([&](int port) { return manager_.PlayBackStart(0, port, 5, "x"); });
    ASSERT_GT(id_, 0);
  }
  // Test processes run in parallel: each draws its own ports.
  static int StartOnFreePort(const std::function<int(int)>& start) {
    // The generator is static, so it is seeded once and a later call in the same process goes on
    // with new ports.
    static std::mt19937 random(static_cast<unsigned>(getpid()) * 7919u +
                               static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    for (int attempt = 0; attempt < 200; ++attempt) {
      // Gives even ports from 20000 to 59998, which leaves the odd port above each one for RTCP.
      const int port = 20000 + 2 * static_cast<int>(random() % 20000);
      // A started session returns its port as its id, so id_ also serves as the address to send
      // to. Any other result means another draw.
      if (start(port) == port) return port;
    }
    return -1;
  }
  // The manager ends its sessions first, while both callbacks are still in place for anything they
  // report on the way out.
  void TearDown() override {
    manager_.Terminate();
    close(sender_);
    Plug().streamCbf = nullptr;
    Plug().msgCbf = nullptr;
  }
  // Without a port argument the datagram goes to the fixture's own session.
  void Send(const std::vector<uint8_t>& datagram, int port = -1) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port < 0 ? id_ : port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sendto(sender_, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  }
  // Waits until at least count items have come, not exactly count, so a test that cares about the
  // exact number checks it afterwards. On timeout the failure text tells how many arrived.
  testing::AssertionResult WaitStream(size_t count) {
    std::unique_lock<std::mutex> lock(received_.mutex);
    if (received_.changed.wait_for(lock, std::chrono::seconds(20), [&] { return received_.stream.size() >= count; }))
      return testing::AssertionSuccess();
    return testing::AssertionFailure() << "waited 20 s for " << count << " stream items, got "
                                       << received_.stream.size();
  }
  // Declared before the manager and so destroyed after it: callbacks from a late session end still
  // find a live record.
  Received received_;
  CRtpSessionMgr manager_;
  int id_ = -1;
  int sender_ = -1;
};

// Covers a stream that brings no head of its own: the session puts one in front, sorts the
// payloads, and on Stop hands out what is still queued.
TEST_F(SessionTest, DataWithoutHeadGetsMadeHeadAndReorderedPayloadsAndTailAtStop) {
  const std::string path = testing::TempDir() + "/sorrelin_rec_" + std::to_string(id_) + ".ps";
  // Recording starts before the first datagram, so the file must hold the made head as well.
  ASSERT_EQ(manager_.RecordStart(id_, path.c_str()), 0);
  // Sent out of order: 1, 3, 2, 4, 5; a zero-length payload twice.
  for (uint16_t seq : {1, 3, 2, 4, 5}) Send(Rtp(96, seq, {static_cast<uint8_t>(seq), 0xAA}));
  Send(Rtp(96, 6, {}));
  Send(Rtp(96, 7, {}));
  // With a margin of 3, payload 5 is handed on only once both empty packets
  // are queued behind it: then every datagram has been received, and the
  // margin left at the stop is exactly the two empty ones.
  ASSERT_TRUE(WaitStream(6));
  manager_.Stop(id_);
  std::lock_guard<std::mutex> lock(received_.mutex);
  ASSERT_GE(received_.stream.size(), 6u);
  // Stream type 0 marks a head and type 1 media data; the head comes before the first payload.
  EXPECT_EQ(received_.stream[0].first, 0);
  ASSERT_EQ(received_.stream[0].second.size(), 40u);
  EXPECT_EQ(std::string(received_.stream[0].second.begin(), received_.stream[0].second.begin() + 4), "IMVQ");
  EXPECT_EQ(received_.stream[0].second[8], 2);
  EXPECT_EQ(received_.stream[0].second[11], 1);
  // Items 1 to 5 follow the sequence numbers, not the sending order, so payload 2 stands before 3
  // again.
  for (uint8_t i = 1; i <= 5; ++i) {
    EXPECT_EQ(received_.stream[i].first, 1);
    EXPECT_EQ(received_.stream[i].second[0], i);
  }
  int over = 0;
  for (auto& m : received_.messages)
    if (std::get<0>(m) == 8 && std::get<2>(m) == "PlayBack Over") ++over;
  EXPECT_EQ(over, 1);
  FILE* file = fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  // The buffer is larger than the expected file, so surplus bytes would show in the size instead
  // of being cut off.
  std::vector<uint8_t> bytes(1000);
  bytes.resize(fread(bytes.data(), 1, bytes.size(), file));
  fclose(file);
  // The 40-byte head plus five payloads of two bytes make 50; the empty packets add nothing.
  EXPECT_EQ(bytes.size(), 40u + 5 * 2);
}

// Mixes the special packets with plain data: a head that has to be altered, one that is too long,
// and two forms of end marker.
TEST_F(SessionTest, HeadsEndMarkersAndFirstPayloadAfterHead) {
  std::vector<uint8_t> qpar(40, 0);
  memcpy(qpar.data(), "QPAR", 4);
  // This value in byte 8 is the one the session rewrites; the checks below expect 0xC2 there and 0
  // in the byte after it.
  qpar[8] = 0xC4;
  Send(Rtp(40, 1, qpar));
  Send(Rtp(40, 2, std::vector<uint8_t>(513, 1)));  // too long: ignored
  Send(Rtp(96, 3, {0x11}));
  // Payload type 41 is one form of end marker. The other is an ordinary type 96 packet that opens
  // with four fixed bytes, and another eight-byte payload must not be taken for it.
  Send(Rtp(41, 4, {1, 2, 3, 4, 5, 6, 7, 8}));
  Send(Rtp(96, 5, {0x24, 0x72, 0x6F, 0x71, 4, 3, 2, 1}));
  Send(Rtp(96, 6, {1, 2, 3, 4, 5, 6, 7, 8}));  // not a marker
  // Five filler packets push the earlier ones through the margin of 3.
  for (uint16_t seq = 7; seq < 12; ++seq) Send(Rtp(96, seq, {0x22}));
  ASSERT_TRUE(WaitStream(6));
  manager_.Stop(id_);
  std::lock_guard<std::mutex> lock(received_.mutex);
  auto& s = received_.stream;
  ASSERT_EQ(s[0].first, 0);
  EXPECT_EQ(s[0].second[8], 0xC2);
  EXPECT_EQ(s[0].second[9], 0x00);
  int ends = 0;
  bool firstDataDelivered = false;
  for (auto& item : s) {
    if (item.first == 100) ++ends;
    if (item.first == 1 && item.second == std::vector<uint8_t>{0x11}) firstDataDelivered = true;
  }
  // Each of the two marker forms produces one item of type 100.
  EXPECT_EQ(ends, 2);
  EXPECT_TRUE(firstDataDelivered);
}

// Checks the size limit on both sides: 513 bytes are dropped and 512 are kept.
TEST_F(SessionTest, HeadOfAtMost512BytesIsHeldAsItCame) {
  std::vector<uint8_t> head(512, 0x31);
  memcpy(head.data(), "QPAR", 4);
  head[8] = 0xC3;  // not the gateway tag: unchanged
  Send(Rtp(40, 1, std::vector<uint8_t>(513, 0x31)));
  Send(Rtp(40, 2, head));
  // Two packets cannot fill a margin of 3, so this also shows that a head is passed on without
  // waiting for others behind it.
  ASSERT_TRUE(WaitStream(1));
  std::lock_guard<std::mutex> lock(received_.mutex);
  ASSERT_EQ(received_.stream.size(), 1u);
  EXPECT_EQ(received_.stream[0].first, 0);
  EXPECT_EQ(received_.stream[0].second, head);
}

TEST_F(SessionTest, OddIdAndUsedIdAreRefused) {
  EXPECT_EQ(manager_.PreviewStart(0, id_ + 1, 0) == -1 || (id_ + 1) % 2 == 0, true);
  Plug().lastError = 0;
  // An id in use is refused without touching lastError, whereas the odd port 30001 below does set
  // a code.
  EXPECT_EQ(manager_.PreviewStart(0, id_, 0), -1);
  EXPECT_EQ(Plug().lastError, 0);
  EXPECT_EQ(manager_.PreviewStart(0, 30001, 0), -1);
  EXPECT_EQ(Plug().lastError, SORRELIN_ERR_CREATE_SESSION);
}

// The range is end minus begin minus one second: 10:00:00 to 10:01:00 gives 60 - 1 = 59. Reversed
// times give -60 - 1 = -61, which is stored although the call returns -1. With the end time
// missing the range stays 0.
TEST(SdpTime, RangeRule) {
  struct Case {
    const char* sdp;
    int result;
    int range;
  };
  const Case cases[] = {
      {"a=x begintime:20180101T100000Z endtime:20180101T100100Z", 0, 59},
      {"begintime: 30180101T100000Z endtime:20180101T100100Z", -1, 0},
      {"begintime:20180101T100000Z", -1, 0},
      {"begintime:20180101T100100Z endtime:20180101T100000Z", -1, -61},
  };
  for (const Case& c : cases) {
    CRtpSession session(40000);
    EXPECT_EQ(session.ParseSdpTime(c.sdp), c.result) << c.sdp;
    EXPECT_EQ(session.Range(), c.range) << c.sdp;
  }
}

}  // namespace

#include "winapi/TestClock.h"
#include "winapi/winbase.h"

namespace {

// Adds a hand-driven clock to the session fixture. The sessions end before the clock goes back to
// real time.
class ScanTest : public SessionTest {
 protected:
  void TearDown() override {
    SessionTest::TearDown();
    TestClock_Disable();
  }
  // Returns a copy taken under the lock, so callers can loop over it while callbacks go on adding.
  std::vector<std::tuple<int, int, std::string>> Messages() {
    std::lock_guard<std::mutex> lock(received_.mutex);
    return received_.messages;
  }
  // Code and text must both match exactly, so "PlayBack Over" does not count "PlayBack Over by
  // time out".
  int Count(int message, const std::string& text) {
    int n = 0;
    for (auto& m : Messages())
      if (std::get<0>(m) == message && std::get<2>(m) == text) ++n;
    return n;
  }
};

TEST_F(ScanTest, PlaybackTimesOutOnceWithItsMessagesAndAPauseHoldsIt) {
  // Starts the test clock at the present tick, so times the session noted before this stay
  // comparable.
  TestClock_Enable(GetTickCount());
  // The third packet releases payload 1 behind the made head and the fourth releases payload 2,
  // which gives the three items awaited next.
  for (uint16_t seq = 1; seq <= 4; ++seq) Send(Rtp(96, seq, {0x01}));
  ASSERT_TRUE(WaitStream(3));  // the second payload: the first one's bookkeeping is done
  manager_.Scan();
  EXPECT_EQ(Count(7, "PlayBack Time(s)"), 1);  // the first data
  EXPECT_GE(Count(2, ""), 1);
  ASSERT_EQ(manager_.Pause(id_, true), 0);
  // A minute is far beyond the timeout, but a paused session must not run out.
  TestClock_Advance(60000);
  manager_.Scan();
  EXPECT_EQ(Count(8, "PlayBack Over by time out"), 0);
  ASSERT_EQ(manager_.Pause(id_, false), 0);
  // Silence is counted anew after the pause: 4 s stay below the default limit of 5 s, and one more
  // second reaches it.
  TestClock_Advance(4000);
  manager_.Scan();
  EXPECT_EQ(Count(8, "PlayBack Over by time out"), 0);
  TestClock_Advance(1000);
  manager_.Scan();
  EXPECT_EQ(Count(8, "PlayBack Over by time out"), 1);
  EXPECT_EQ(Plug().lastError, SORRELIN_ERR_TIMEOUT);
  bool found = true;
  // The timeout also removes the session, so looking it up by id must report nothing found.
  manager_.With(id_, -1, [](CRtpSession&) { return 0; }, &found);
  EXPECT_FALSE(found);
}

TEST_F(ScanTest, DownloadCountsSecondsAndTellsTheRangeEndOnce) {
  // Ends the playback session from SetUp, so the download is the one session that Scan sees.
  manager_.Stop(id_);
  TestClock_Enable(GetTickCount());
  // Neither folder in this path exists yet, so the download has to create them before its file can
  // appear.
  const std::string path = testing::TempDir() + "/sorrelin_dl_" + std::to_string(getpid()) + "/a/b.ps";
  id_ = StartOnFreePort([&](int port) {
    return manager_.DownloadStart(port, path.c_str(), 3, "begintime:20180101T100000Z endtime:20180101T100003Z");
  });
  ASSERT_GT(id_, 0);
  for (uint16_t seq = 1; seq <= 4; ++seq) Send(Rtp(96, seq, {0x01}));
  ASSERT_TRUE(WaitStream(3));  // the second payload: the first one's bookkeeping is done
  for (int second = 1; second <= 4; ++second) {
    TestClock_Advance(1000);
    // Numbers go on upwards, 7 to 9 in the first second and 16 to 18 in the fourth. Two packets
    // stay queued, so three new ones release exactly three payloads.
    for (uint16_t seq = 0; seq < 3; ++seq) Send(Rtp(96, static_cast<uint16_t>(4 + second * 3 + seq), {0x01}));
    // Waiting before the scan makes sure this second's data has been counted: 6 items after the
    // first second, 15 after the fourth.
    ASSERT_TRUE(WaitStream(static_cast<size_t>(3 + second * 3)));
    manager_.Scan();
  }
  // Collected for the failure text, to show which messages came instead.
  std::string seen;
  for (auto& m : Messages()) seen += std::to_string(std::get<0>(m)) + "/" + std::to_string(std::get<1>(m)) + " ";
  EXPECT_EQ(Count(7, "Download Time(s)"), 4) << seen;
  // The scans go on after the range has ended, yet its end is told once.
  EXPECT_EQ(Count(8, "Download Over by time range"), 1);
  EXPECT_EQ(access(path.c_str(), F_OK), 0);
}

TEST_F(ScanTest, VoiceAndPreviewTimeOutWithMessageOne) {
  manager_.Stop(id_);
  TestClock_Enable(GetTickCount());
  id_ = StartOnFreePort([&](int port) { return manager_.PreviewStart(0, port, 1); });
  ASSERT_GT(id_, 0);
  // No data was sent, so the default 5 s run from the start of the session.
  TestClock_Advance(5000);
  manager_.Scan();
  auto messages = Messages();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(std::get<0>(messages.back()), 1);
  EXPECT_EQ(std::get<1>(messages.back()), 1);
}

}  // namespace


#include <fstream>

namespace {

// Shows that keys are found in any order, that text without digits reads as 0, that "  -3x" reads
// as -3, and that absent keys keep their defaults. A document with another root element changes
// nothing.
TEST(PlugConfigFile, KeysInAnyOrderTextWithoutDigitsAndMissingFile) {
  const std::string path = testing::TempDir() + "/sorrelin_plug_" + std::to_string(getpid()) + ".xml";
  struct Case {
    const char* doc;
    int packetCount, sockBuf, streamTimeOut, yuvBack;
  };
  const Case cases[] = {
      {"<Config><PacketCount>5</PacketCount><SockBuf>2</SockBuf><YUVBack>1</YUVBack><StreamTimeOut>9</StreamTimeOut>"
       "</Config>", 5, 2, 9, 1},
      {"<Config><StreamTimeOut>9</StreamTimeOut><YUVBack>1</YUVBack><SockBuf>2</SockBuf><PacketCount>5</PacketCount>"
       "</Config>", 5, 2, 9, 1},
      {"<Config><StreamTimeOut>none</StreamTimeOut><SockBuf>  -3x</SockBuf></Config>", 30, -3, 0, 0},
      {"<Other><PacketCount>5</PacketCount></Other>", 30, 4, 5, 0},
  };
  for (const Case& c : cases) {
    // The temporary stream closes at the end of this statement, so the text is on disk before Read
    // opens it.
    std::ofstream(path) << c.doc;
    PlugConfig config;
    config.Read(path);
    EXPECT_EQ(config.packetCount, c.packetCount) << c.doc;
    EXPECT_EQ(config.sockBuf, c.sockBuf) << c.doc;
    EXPECT_EQ(config.streamTimeOut, c.streamTimeOut) << c.doc;
    EXPECT_EQ(config.yuvBack, c.yuvBack) << c.doc;
  }
  unlink(path.c_str());
  PlugConfig missing;
  // A missing file gives an empty text and leaves the defaults as they were.
  EXPECT_EQ(missing.Read(path), "");
  EXPECT_EQ(missing.inputCount, 1000);
}

}  // namespace
