/*
 * Drives the library's C calls against RTSP servers on loopback and checks return codes, what the
 * callbacks saw and, for most streams, which requests the server got. A callback runs on a library
 * thread, finds its Seen record in g_seen by the user value, updates it under the record's mutex
 * and wakes the test, which waits with a predicate. So a slot must be filled before a start and
 * cleared only after the session is destroyed. The playback test also needs ffmpeg on the path and
 * a writable /tmp.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include <glib.h>

#include "fendrow/fendrow.h"
#include "testbed_media/BrokenRtspServer.h"
#include "testbed_media/MediaServer.h"

namespace testbed {

// Found by the test names' printer next to the kind.
static void PrintTo(BrokenRtspServer::Kind kind, std::ostream* out) {
  *out << (kind == BrokenRtspServer::Kind::kSilent ? "silent" : "endless header line");
}

}  // namespace testbed

namespace {

using namespace std::chrono_literals;

// Upper bound of the waits. They return as soon as their condition holds, so only a failing test
// spends all of it.
constexpr auto kLimit = 20s;

// What the callbacks of one session saw; found by the user value.
struct Seen {
  std::mutex mutex;
  std::condition_variable changed;
  int packets = 0;
  int rtpPackets = 0;  // version 2, payload type 33 (MPEG-TS)
  // Replaced, not appended to, by each description, so it holds that of the latest start.
  std::string head;
  std::vector<int> notices;
  std::vector<int> messages;

  // The predicate runs with the mutex held: it reads the fields directly and must not lock again.
  // The result is the predicate's last value, false once the limit is up.
  template <class Pred>
  bool WaitFor(Pred pred) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, kLimit, pred);
  }
};

// The callbacks carry an integer instead of a pointer, so it indexes this table. The fixture uses
// slot 0, the playback test 1 and the bad-server test 2.
std::array<Seen*, 4> g_seen{};

// Media blocks come on the pipeline's streaming thread, notices on the watch thread. The data is
// valid only during the call, so whatever a test needs is copied or counted here.
void OnData(int32_t, int32_t user, int32_t type, const void* data, int32_t length) {
  Seen& s = *g_seen.at(user);
  const auto* bytes = static_cast<const unsigned char*>(data);
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (type == FENDROW_DATA_MEDIA) {
      ++s.packets;
      // An RTP header is at least 12 bytes, so a longer block has something behind it. The top two
      // bits of the first byte are the version (0x80 is 2). The mask on the second drops the
      // marker bit: 0xA1 and 0x21 both give 33.
      if (length > 12 && (bytes[0] & 0xC0) == 0x80 && (bytes[1] & 0x7F) == 33) ++s.rtpPackets;
    } else if (type == FENDROW_DATA_HEAD) {
      s.head.assign(static_cast<const char*>(data), length);
    } else if (type == FENDROW_DATA_NOTICE && length == sizeof(FENDROW_NOTICE)) {
      s.notices.push_back(static_cast<const FENDROW_NOTICE*>(data)->code);
    }
  }
  s.changed.notify_all();
}

// A notice is sent to this callback first and as a data block after it, so a test that compares
// the two must wait for both.
void OnMessage(int32_t, int32_t user, int32_t message, int32_t, const char*, const void*, int32_t) {
  Seen& s = *g_seen.at(user);
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.messages.push_back(message);
  }
  s.changed.notify_all();
}

// Warnings the media library logs while a test's call runs.
struct LibraryWarnings {
  // Takes only messages of level warning in the GStreamer log domain. GLib keeps the pointer to
  // this object until the handler is removed, so the object must stay where it is.
  LibraryWarnings() { id = g_log_set_handler("GStreamer", G_LOG_LEVEL_WARNING, &Keep, this); }
  ~LibraryWarnings() { g_log_remove_handler("GStreamer", id); }
  // Can run on whichever thread logs, hence the lock. The text is copied because it belongs to the
  // caller.
  static void Keep(const gchar*, GLogLevelFlags, const gchar* message, gpointer self) {
    auto* w = static_cast<LibraryWarnings*>(self);
    std::lock_guard<std::mutex> lock(w->mutex);
    w->texts.push_back(message);
  }
  // Joins the texts so that a failed comparison with an empty string prints the warnings
  // themselves.
  std::string All() {
    std::lock_guard<std::mutex> lock(mutex);
    std::string all;
    for (const auto& t : texts) all += t + "\n";
    return all;
  }
  guint id = 0;
  std::mutex mutex;
  std::vector<std::string> texts;
};

// A path that holds a second URL with its own scheme and colons, to show that such a URL is not
// rewritten on its way to the server.
const std::string kRelayPath = "/127.0.0.1:554/yorlin://127.0.0.1:7302:100:0:MAIN:TCP";
// Kept apart from the path because the stream control goes between the two in the SETUP request.
const std::string kRelayQuery = "?cnid=5&pnid=1&auth=50";

// The parameter is the transport. Each test gets its own server and session, and packet counts
// start at zero.
class FendrowTest : public ::testing::TestWithParam<int32_t> {
 protected:
  void SetUp() override {
    Fendrow_InitLib();
    options.width = 320;
    options.height = 180;
    server = std::make_unique<testbed::MediaServer>(options);
    ASSERT_TRUE(server->Start(0));
    g_seen[0] = &seen;
    session = Fendrow_CreateSession();
    ASSERT_GE(session, 0);
    // The playback and bad-server tests register the plain data callback instead. A session
    // delivers to both, so registering one keeps every packet counted once.
    Fendrow_SetPsDataCallBack(session, OnData, 0);
    Fendrow_SetMsgCallBack(session, OnMessage, 0);
  }
  void TearDown() override {
    // Destroyed before the slot is cleared: a callback still running would otherwise look up a
    // null record.
    Fendrow_DestroySession(session);
    g_seen[0] = nullptr;
    Fendrow_FiniLib();
  }

  // Counts from the start of the test and is never reset, so after a restart or resume the caller
  // adds to the count it had.
  bool WaitPackets(int n) {
    return seen.WaitFor([&] { return seen.packets >= n; });
  }

  testbed::MediaServer::Options options;
  std::unique_ptr<testbed::MediaServer> server;
  Seen seen;
  int32_t session = -1;
};

TEST_P(FendrowTest, RelayUrlPlaysWholeAndStopTearsTheSessionDown) {
  const std::string url = server->Url(kRelayPath + kRelayQuery);
  // A start returns OK only once a first sample has arrived. Empty user and password strings leave
  // the source's credentials unset.
  ASSERT_EQ(Fendrow_Start(session, 0, url.c_str(), "Fendrow", GetParam(), "", ""), FENDROW_OK);
  {
    // The key-frame request travels up the stream, not back into the sink.
    LibraryWarnings warnings;
    EXPECT_EQ(Fendrow_ForceIFrame(session), FENDROW_OK);
    EXPECT_EQ(warnings.All(), "");
  }
  ASSERT_TRUE(WaitPackets(50));
  {
    std::lock_guard<std::mutex> lock(seen.mutex);
    EXPECT_EQ(seen.rtpPackets, seen.packets) << "every block is one RTP packet with its header";
    EXPECT_NE(seen.head.find("m=video"), std::string::npos) << seen.head;
  }
  ASSERT_EQ(Fendrow_Stop(session), FENDROW_OK);
  EXPECT_TRUE(server->WaitTeardowns(1, kLimit));

  // The relay URL reached the server unchanged, and the stream control was
  // joined before its query.
  const std::vector<std::string> requests = server->Requests();
  // DESCRIBE, SETUP, PLAY and TEARDOWN make four. It must be fatal, since the lines below index
  // the list.
  ASSERT_GE(requests.size(), 4u);
  EXPECT_EQ(requests[0], "DESCRIBE " + url);
  EXPECT_EQ(requests[1], "SETUP " + server->Url(kRelayPath + "/stream=0" + kRelayQuery));
  // A prefix match, because the entry goes on after the URL with details that are not checked
  // here.
  EXPECT_EQ(requests[2].rfind("PLAY " + server->Url(kRelayPath), 0), 0u) << requests[2];

  // Stopped means silent: no block arrives after the stop returned.
  const int after = seen.packets;
  // A second stop finds no pipeline and is still OK.
  ASSERT_EQ(Fendrow_Stop(session), FENDROW_OK);
  EXPECT_EQ(seen.packets, after);
  {
    std::lock_guard<std::mutex> lock(seen.mutex);
    EXPECT_TRUE(seen.notices.empty()) << "a stop asked for is no notice";
  }
}

TEST_P(FendrowTest, SessionStartsAgainAfterStop) {
  const std::string url = server->Url("/pcnvr/abc?x=1");
  ASSERT_EQ(Fendrow_Start(session, 0, url.c_str(), "Fendrow", GetParam(), "", ""), FENDROW_OK);
  ASSERT_TRUE(WaitPackets(10));
  Fendrow_Stop(session);
  // Steady here because the stop has returned, so ten more packets can only come from the second
  // stream.
  const int before = seen.packets;
  ASSERT_EQ(Fendrow_Start(session, 0, url.c_str(), "Fendrow", GetParam(), "", ""), FENDROW_OK);
  EXPECT_TRUE(WaitPackets(before + 10));
  EXPECT_EQ(server->SessionCount(), 2);
}

TEST_P(FendrowTest, ServerKilledMidStreamGivesTheNotice) {
  // Two seconds instead of the default ten, so that silence after the kill is noticed soon.
  Fendrow_SetRtspTimeout(session, 2);
  const std::string url = server->Url("/live/1");
  ASSERT_EQ(Fendrow_Start(session, 0, url.c_str(), "Fendrow", GetParam(), "", ""), FENDROW_OK);
  ASSERT_TRUE(WaitPackets(10));
  server->Kill();
  ASSERT_TRUE(seen.WaitFor([&] { return !seen.notices.empty() && !seen.messages.empty(); }));
  std::lock_guard<std::mutex> lock(seen.mutex);
  EXPECT_EQ(seen.notices.size(), 1u) << "one notice per stream";
  // Either can come first: an error or end from the pipeline counts as a lost stream in live mode,
  // while mere silence ends in the time-out.
  EXPECT_TRUE(seen.notices[0] == FENDROW_NOTICE_STREAM_LOST || seen.notices[0] == FENDROW_NOTICE_TIMEOUT)
      << seen.notices[0];
  EXPECT_EQ(seen.messages[0], seen.notices[0]);
}

TEST_P(FendrowTest, PauseAndResumeReachTheServer) {
  const std::string url = server->Url("/live/2");
  ASSERT_EQ(Fendrow_Start(session, 0, url.c_str(), "Fendrow", GetParam(), "", ""), FENDROW_OK);
  ASSERT_TRUE(WaitPackets(10));
  EXPECT_EQ(Fendrow_Pause(session), FENDROW_OK);
  // A resume asked for before the pause went out would cancel it.
  EXPECT_TRUE(server->WaitRequests("PAUSE", 1, kLimit));
  EXPECT_EQ(Fendrow_Resume(session), FENDROW_OK);
  // The first PLAY belongs to the start, the second to the resume.
  EXPECT_TRUE(server->WaitPlays(2, kLimit)) << ::testing::PrintToString(server->Requests());
  const int resumed = seen.packets;
  EXPECT_TRUE(WaitPackets(resumed + 10));
}

INSTANTIATE_TEST_SUITE_P(Transports, FendrowTest,
                         ::testing::Values(FENDROW_TRANSPORT_TCP, FENDROW_TRANSPORT_UDP),
                         [](const auto& info) { return info.param == FENDROW_TRANSPORT_TCP ? "Tcp" : "Udp"; });

using testbed::BrokenRtspServer;

// A start against a server that does not answer in time ends with the
// time-out once the session's time-out is up, and the session plays the
// next start against a good server.
class FendrowBadServerTest : public ::testing::TestWithParam<BrokenRtspServer::Kind> {};

TEST_P(FendrowBadServerTest, StartTimesOutAndTheSessionPlaysOn) {
  Fendrow_InitLib();
  // The time-out, the pipeline's close and room for a loaded machine.
  constexpr auto kAnswerDue = kLimit;
  testbed::MediaServer::Options options;
  options.width = 176;
  options.height = 144;
  testbed::MediaServer good(options);
  ASSERT_TRUE(good.Start(0));
  Seen seen;
  g_seen[2] = &seen;
  const int32_t session = Fendrow_CreateSession();
  Fendrow_SetDataCallBack(session, OnData, 2);
  // The start waits 2 s and gives the failed pipeline 1 s to close, so about 3 s in all, well
  // under the 20 s allowed.
  Fendrow_SetRtspTimeout(session, 2);
  {
    BrokenRtspServer peer(GetParam());
    const std::string url = "rtsp://127.0.0.1:" + std::to_string(peer.Port()) + "/live/1";
    const auto begin = std::chrono::steady_clock::now();
    const int32_t result = Fendrow_Start(session, 0, url.c_str(), "Fendrow", FENDROW_TRANSPORT_TCP, "", "");
    const auto took = std::chrono::steady_clock::now() - begin;
    // The source's own time-outs are also 2 s. With a silent server its error may beat the start's
    // wait, which gives the connect error. An endless header keeps bytes coming, so there the
    // start's wait is what runs out.
    if (GetParam() == BrokenRtspServer::Kind::kSilent)
      EXPECT_TRUE(result == FENDROW_ERR_TIMEOUT || result == FENDROW_ERR_CONNECT) << result;
    else
      EXPECT_EQ(result, FENDROW_ERR_TIMEOUT);
    EXPECT_LT(took, kAnswerDue) << "the start answered after "
                                << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
  }
  const std::string url = good.Url("/live/1");
  ASSERT_EQ(Fendrow_Start(session, 0, url.c_str(), "Fendrow", FENDROW_TRANSPORT_TCP, "", ""), FENDROW_OK);
  EXPECT_TRUE(seen.WaitFor([&] { return seen.packets >= 10; })) << "packets seen: " << seen.packets;
  EXPECT_EQ(Fendrow_DestroySession(session), FENDROW_OK);
  g_seen[2] = nullptr;
  Fendrow_FiniLib();
}

INSTANTIATE_TEST_SUITE_P(Servers, FendrowBadServerTest,
                         ::testing::Values(BrokenRtspServer::Kind::kSilent, BrokenRtspServer::Kind::kEndlessHeader),
                         [](const auto& info) {
                           return info.param == BrokenRtspServer::Kind::kSilent ? "NeverAnswers" : "EndlessHeaderLine";
                         });

TEST(FendrowStartTest, NobodyListeningFails) {
  Fendrow_InitLib();
  int port;
  {
    BrokenRtspServer closed(BrokenRtspServer::Kind::kSilent);  // a port that was free a moment ago and is closed now
    port = closed.Port();
  }
  const int32_t session = Fendrow_CreateSession();
  const std::string url = "rtsp://127.0.0.1:" + std::to_string(port) + "/live/1";
  // The RTSP connection is TCP even when the media goes over UDP, so the closed port is met here
  // too. Any negative code passes.
  EXPECT_LT(Fendrow_Start(session, 0, url.c_str(), "Fendrow", FENDROW_TRANSPORT_UDP, "", ""), 0);
  Fendrow_DestroySession(session);
  Fendrow_FiniLib();
}

TEST(FendrowStartTest, BadArgumentsAreRefused) {
  Fendrow_InitLib();
  const int32_t session = Fendrow_CreateSession();
  // The begin is an hour after the end, which the playback call below must refuse.
  const FENDROW_TIME begin{2026, 1, 2, 10, 0, 0};
  const FENDROW_TIME end{2026, 1, 2, 9, 0, 0};
  EXPECT_EQ(Fendrow_Start(session, 0, nullptr, "Fendrow", FENDROW_TRANSPORT_TCP, "", ""), FENDROW_ERR_PARAM);
  EXPECT_EQ(Fendrow_Start(session, 0, "rtsp://127.0.0.1:1/a", "Fendrow", 0x9001, "", ""), FENDROW_ERR_PARAM);
  EXPECT_EQ(Fendrow_PlayBackByTime(session, 0, "rtsp://127.0.0.1:1/a", "Fendrow", FENDROW_TRANSPORT_TCP, "", "",
                                   &begin, &end),
            FENDROW_ERR_PARAM);
  // The range is checked before the state, so zero is a bad parameter even with nothing playing,
  // while the valid 2.0 gets as far as the state error.
  EXPECT_EQ(Fendrow_ChangeRate(session, 0.0f), FENDROW_ERR_PARAM);
  EXPECT_EQ(Fendrow_ChangeRate(session, 2.0f), FENDROW_ERR_STATE) << "nothing plays";
  EXPECT_EQ(Fendrow_Pause(session), FENDROW_ERR_STATE);
  EXPECT_EQ(Fendrow_SetRtspTimeout(session, 0), FENDROW_ERR_PARAM);
  EXPECT_EQ(Fendrow_Start(session + 1000, 0, "rtsp://127.0.0.1:1/a", "Fendrow", FENDROW_TRANSPORT_TCP, "", ""),
            FENDROW_ERR_PARAM);
  EXPECT_EQ(Fendrow_DestroySession(session), FENDROW_OK);
  // The id is gone after the first destroy, so this and the stop below are parameter errors. A
  // stop of an idle session that still exists is OK.
  EXPECT_EQ(Fendrow_DestroySession(session), FENDROW_ERR_PARAM);
  EXPECT_EQ(Fendrow_Stop(session), FENDROW_ERR_PARAM);
  Fendrow_FiniLib();
}

}  // namespace

namespace {

// Playback of a recording: the server serves a prepared file, which it can
// move in and play at another rate.
TEST(FendrowPlaybackTest, APlaybackMovesAndChangesRate) {
  const std::string file = "/tmp/fendrow-playback-" + std::to_string(getpid()) + ".ts";
  // Twenty seconds at 25 frames a second with a key frame every 25, so one each second and one at
  // the point the test moves to.
  ASSERT_EQ(std::system(("ffmpeg -loglevel error -y -f lavfi -i testsrc=size=176x144:rate=25 -t 20 -c:v libx264 "
                         "-preset ultrafast -g 25 -f mpegts '" + file + "'").c_str()),
            0);
  testbed::MediaServer::Options options;
  options.file = file;
  testbed::MediaServer server(options);
  ASSERT_TRUE(server.Start(0));
  Fendrow_InitLib();
  Seen seen;
  g_seen[1] = &seen;
  const int32_t session = Fendrow_CreateSession();
  Fendrow_SetDataCallBack(session, OnData, 1);
  Fendrow_SetRtspTimeout(session, 10);
  const FENDROW_TIME begin{2026, 3, 1, 8, 0, 0};
  const FENDROW_TIME end{2026, 3, 1, 8, 0, 20};
  const std::string url = server.Url("/pcnvr/record/1?x=1");
  ASSERT_EQ(Fendrow_PlayBackByTime(session, 0, url.c_str(), "Fendrow", FENDROW_TRANSPORT_TCP, "", "", &begin, &end),
            FENDROW_OK);
  ASSERT_TRUE(seen.WaitFor([&] { return seen.packets >= 20; }));
  // Ten seconds after the begin, which the session turns into a seek to position 10.
  const FENDROW_TIME moved{2026, 3, 1, 8, 0, 10};
  EXPECT_EQ(Fendrow_RandomPlayByAbs(session, &moved, &end), FENDROW_OK);
  EXPECT_TRUE(server.WaitPlays(2, kLimit)) << ::testing::PrintToString(server.Requests());
  const int afterMove = seen.packets;
  // Lets the stream run on past the move, so that the position sent with the rate change can be
  // told from 10.
  ASSERT_TRUE(seen.WaitFor([&] { return seen.packets >= afterMove + 50; }));
  EXPECT_EQ(Fendrow_ChangeRate(session, 2.0f), FENDROW_OK);
  EXPECT_TRUE(server.WaitPlays(3, kLimit)) << ::testing::PrintToString(server.Requests());
  const int before = seen.packets;
  EXPECT_TRUE(seen.WaitFor([&] { return seen.packets >= before + 20; }));
  // A change to the rate it plays at already leaves the stream where it is.
  EXPECT_EQ(Fendrow_ChangeRate(session, 2.0f), FENDROW_OK);
  const int same = seen.packets;
  EXPECT_TRUE(seen.WaitFor([&] { return seen.packets >= same + 50; }));
  // Start, move and first rate change make three. The repeated rate returned without a seek, and
  // the 50 packets before this gave a stray PLAY time to show up.
  EXPECT_EQ(server.PlayCount(), 3) << ::testing::PrintToString(server.Requests());
  const std::vector<std::string> requests = server.Requests();
  const auto plays = [&](const std::string& part) {
    return std::count_if(requests.begin(), requests.end(), [&](const std::string& r) {
      return r.rfind("PLAY ", 0) == 0 && r.find(part) != std::string::npos;
    });
  };
  // The dash straight after 10 keeps out positions such as 10.8, so only the move matches.
  EXPECT_EQ(plays("Range: npt=10-"), 1) << ::testing::PrintToString(requests);
  // The rate change goes on from where the stream had got to, not back to the move.
  const std::string& faster = requests.back();
  ASSERT_TRUE(faster.find("Speed: 2") != std::string::npos || faster.find("Scale: 2") != std::string::npos) << faster;
  const size_t npt = faster.find("npt=");
  ASSERT_NE(npt, std::string::npos) << faster;
  // Skips the four characters of "npt=" and parses up to the dash: "10.8-" gives 10.8. A stream
  // sent back to the move would give 10.
  EXPECT_GT(std::stod(faster.substr(npt + 4)), 10.2) << faster;
  Fendrow_DestroySession(session);
  g_seen[1] = nullptr;
  Fendrow_FiniLib();
  std::remove(file.c_str());
}

}  // namespace
