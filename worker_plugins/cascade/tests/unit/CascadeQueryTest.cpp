// The record query of the cascade object against the gateway's stand-in:
// one history query per location digit, the answers in several packs, the
// codes, the task thread and the object going while answers still come.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "CHollimere.h"
#include "CWEMBARConnectMgr.h"
#include "support/HostRecorder.h"
#include "testbed/CascadeGatewayServer.h"

namespace {

using Pack = testbed::CascadeGatewayServer::HistoryPack;
using Pairs = std::vector<std::pair<int, int>>;

// 1700000000 is 2023-11-14 22:13:20 UTC. The tests give their times as offsets in seconds from it,
// and the largest, kBegin + 3600, still fits the signed 32-bit fields that Request casts to.
constexpr int64_t kBegin = 1700000000;
constexpr int kAnswer = PLUGIN_MSG_HISTORY_ANSWER;
constexpr int kSegment = PLUGIN_MSG_SEGMENT;

// Runs a real cascade object against a gateway in the same process. The recorder and the
// connection manager are shared by the whole process, so SetUp and TearDown bring both back to a
// known state around each test. object_ is declared after gateway_ and is therefore destroyed
// before it.
class CascadeQueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side off each other's file. Opening the
    // stream truncates the file, so each test starts with an empty registry.
    const std::string registry =
        (std::filesystem::temp_directory_path() / ("hollimere_query_reg_" + std::to_string(getpid()))).string();
    std::ofstream(registry).close();
    // Must come before GetInstance, so that whatever the manager reads from the registry comes
    // from this test's file.
    setenv("KAVREL_REGISTRY", registry.c_str(), 1);
    ASSERT_TRUE(gateway_.Start());
    CWEMBARConnectMgr::GetInstance();
    // Also stores the current thread as the caller thread, which is what onCallerThread is later
    // compared with.
    HostRecorder::Instance().Reset();
  }
  // The order matters: the object goes while the manager and its login still exist, then the
  // logins are given up, then the manager goes. gateway_ is a member and outlives all three steps,
  // so it can still receive the logout.
  void TearDown() override {
    object_.reset();
    CWEMBARConnectMgr::GetInstance()->DisConnectToWembar();
    CWEMBARConnectMgr::DestroyInstance();
  }

  // A by-file request (no task) unless `task` names one.
  PLAYBACK_CAMERA_INFO Request(const char* locations, int task = -1) {
    PLAYBACK_CAMERA_INFO info;
    info.beginTime = static_cast<int32_t>(kBegin);
    info.endTime = static_cast<int32_t>(kBegin + 3600);
    // The target holds 32 bytes, so a location text may have at most 31 characters.
    std::strcpy(info.recordLocation, locations);
    std::strcpy(info.indexCode, "casc-9");
    std::strcpy(info.serviceAddress, "127.0.0.1");
    info.servicePort = gateway_.Port();
    // Task 0 and no task both give requestType 0; value44 alone tells them apart, 0 with a task
    // and 1 without.
    info.value44 = task < 0 ? 1 : 0;
    info.requestType = task < 0 ? 0 : task;
    info.value224 = static_cast<int32_t>(kBegin + 10);
    info.value228 = static_cast<int32_t>(kBegin + 50);
    return info;
  }

  // Takes the record by value, so the caller's copy stays as it was. The record ends with this
  // call, while answers may come long after. The callback is set before the query starts so that
  // no early answer is missed; OnMsg ignores the user value 7.
  int Query(PLAYBACK_CAMERA_INFO info) {
    object_ = std::make_unique<CHollimere>();
    object_->Fun_SetMsgCallBack(HostRecorder::OnMsg, 7);
    return object_->Fun_PlayBack_StartQuery(&info);
  }

  // The locations of the history queries the gateway got, in order.
  std::vector<int> QueriedLocations() {
    std::vector<int> out;
    for (const std::string& line : gateway_.Requests()) {
      char handle[16], index[32], begin[32], end[32];
      int location = 0;
      // A line counts only if all five fields convert, so LOGIN and PLAYBACK lines drop out at the
      // literal word. Each width is one less than its buffer, leaving room for the terminator.
      if (std::sscanf(line.c_str(), "HISTORY %15s %31s %31s %31s %d", handle, index, begin, end, &location) == 5)
        out.push_back(location);
    }
    return out;
  }

  // Returns once the count is reached, so it does not prove that no further answer follows. Count
  // takes the recorder's lock itself, which works because WaitFor releases that lock before it
  // calls the predicate.
  static bool AnswersReach(int count) {
    return HostRecorder::Instance().WaitFor([&] { return HostRecorder::Instance().Count(kAnswer) >= count; });
  }

  testbed::CascadeGatewayServer gateway_{[](const std::string&) { return std::string("rtsp://127.0.0.1:1/none"); }};
  std::unique_ptr<CHollimere> object_;
};

TEST_F(CascadeQueryTest, EveryLocationDigitAsksOnceAndItsAnswersFeedOneListInAnswerOrder) {
  // Pack code 0 means more packs follow for this location, 1 marks its last one.
  gateway_.SetHistory(1, {Pack{0, AnswerDocument({FileOf("a", kBegin, kBegin + 60), FileOf("b", kBegin + 60, kBegin + 120)})},
                          Pack{1, AnswerDocument({FileOf("c", kBegin + 120, kBegin + 180, 3000, 4)})}});
  gateway_.SetHistory(3, {Pack{1, AnswerDocument({FileOf("d", kBegin + 200, kBegin + 260)})}});
  gateway_.SetHistory(5, {Pack{1, AnswerDocument({})}});
  // The text is out of order, repeats 1 and contains a letter and a space. The queries expected
  // below are 1, 3, 5: other characters skipped, duplicates merged, digits ascending.
  ASSERT_EQ(Query(Request("5x31 1")), PLUGIN_OK);
  // Four packs make four answers: two for location 1, one each for 3 and 5. The final codes of 1
  // and 3 are passed on as 0 because another location is still open; only the fourth answer
  // carries 1.
  ASSERT_TRUE(AnswersReach(4));
  EXPECT_EQ(QueriedLocations(), (std::vector<int>{1, 3, 5}));
  // The query ends with the last location's final answer, not the first.
  EXPECT_EQ(HostRecorder::Instance().Pairs({kSegment, kAnswer}),
            (Pairs{{kSegment, 0}, {kSegment, 0}, {kAnswer, 0}, {kSegment, 0}, {kAnswer, 0}, {kSegment, 0}, {kAnswer, 0},
                   {kAnswer, 1}}));
  std::vector<std::string> names;
  for (const HostMessage& m : HostRecorder::Instance().Messages()) {
    // The answers come on the library's thread, once slot 6 let go of the
    // query.
    EXPECT_FALSE(m.onCallerThread) << m.msg;
    if (m.msg != kSegment) continue;
    names.push_back(m.segment.fileName);
    EXPECT_EQ(m.segment.location, -1);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c", "d"}));
  // Index 3 is file c: segments a and b and the first pack's answer come before it.
  const HostMessage c = HostRecorder::Instance().Messages()[3];
  EXPECT_EQ(c.segment.begin, kBegin + 120);
  EXPECT_EQ(c.segment.end, kBegin + 180);
  EXPECT_EQ(c.segment.mediaLength, 3000);
  EXPECT_EQ(c.segment.recordType, 4);
  // Nothing is asked for twice, and the request lines carry the fixed values.
  for (const std::string& line : gateway_.Requests()) {
    if (line.rfind("HISTORY", 0) == 0) {
      EXPECT_NE(line.find(" casc-9 " + GatewayTimeText(kBegin) + " " + GatewayTimeText(kBegin + 3600) + " "),
                std::string::npos);
      // The expected tail is ten characters long, spaces included, which is why the last ten are
      // cut out.
      EXPECT_EQ(line.substr(line.size() - 10), " 23 1 5000");
    }
  }
}

// Only location 2 is asked here, so its final pack ends the whole query and its segments carry 1
// at once. An error code is passed on unchanged, and a final code without a document becomes -1;
// in both cases the next pack is still reported, which shows that the query stayed open.
TEST_F(CascadeQueryTest, AnswerCodesAndDocumentsGiveTheirMessages) {
  AnswerFile partial = FileOf("short", kBegin, kBegin + 60);
  partial.begin = "20231114T2213";  // fewer than six numbers: 1970
  const struct {
    const char* name;
    std::vector<Pack> packs;
    Pairs expected;
  } cases[] = {
      {"an error code leaves the query open", {Pack{23, ""}, Pack{1, AnswerDocument({FileOf("a", kBegin, kBegin + 9)})}},
       {{kAnswer, 23}, {kSegment, 1}, {kAnswer, 1}}},
      {"a final answer without a document", {Pack{1, ""}, Pack{1, AnswerDocument({})}}, {{kAnswer, -1}, {kAnswer, 1}}},
      {"no RealFileNum, no segments", {Pack{1, AnswerDocument({FileOf("a", kBegin, kBegin + 9)}, false)}}, {{kAnswer, 1}}},
      {"an item with an incomplete time is left out",
       {Pack{1, AnswerDocument({partial, FileOf("whole", kBegin + 60, kBegin + 120)})}},
       {{kSegment, 1}, {kAnswer, 1}}},
      {"answers after the final one are dropped",
       {Pack{1, AnswerDocument({})}, Pack{0, AnswerDocument({FileOf("late", kBegin, kBegin + 9)})}}, {{kAnswer, 1}}},
  };
  for (const auto& c : cases) {
    // The previous case's object is already gone here, so none of its messages can slip in after
    // the list is cleared.
    HostRecorder::Instance().Reset();
    gateway_.SetHistory(2, c.packs);
    ASSERT_EQ(Query(Request("2")), PLUGIN_OK) << c.name;
    const auto answers = std::count_if(c.expected.begin(), c.expected.end(), [](auto p) { return p.first == kAnswer; });
    ASSERT_TRUE(AnswersReach(static_cast<int>(answers)))
        << c.name << ::testing::PrintToString(HostRecorder::Instance().Pairs({kSegment, kAnswer}));
    // The object goes before the comparison, so the list compared covers its whole life and not
    // just the time until the awaited answer.
    object_.reset();
    EXPECT_EQ(HostRecorder::Instance().Pairs({kSegment, kAnswer}), c.expected) << c.name;
  }
}

TEST_F(CascadeQueryTest, RefusalsGiveTheirCodes) {
  object_ = std::make_unique<CHollimere>();
  EXPECT_EQ(object_->Fun_PlayBack_StartQuery(nullptr), PLUGIN_ERR_NULL_RECORD);

  gateway_.RefuseHistory(5);
  EXPECT_EQ(Query(Request("12")), PLUGIN_ERR_CASCADE_QUERY);
  gateway_.RefuseHistory(0);

  // The login is tried twice, half a second apart.
  testbed::CascadeGatewayServer refusing([](const std::string&) { return std::string(); });
  ASSERT_TRUE(refusing.Start());
  // More refusals than the two tries need, so no try can succeed by running out of them.
  refusing.RefuseLogins(9);
  PLAYBACK_CAMERA_INFO info = Request("1");
  info.servicePort = refusing.Port();
  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(Query(info), PLUGIN_ERR_CASCADE_CONNECT);
  EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));
  // Two identical lines and no more: the retry sends the same login again, and there is no third
  // try.
  EXPECT_EQ(refusing.Requests(), (std::vector<std::string>(2, "LOGIN 11111111100000001 V1.0.0 0001")));
  EXPECT_EQ(HostRecorder::Instance().Count(kAnswer), 0);
}

TEST_F(CascadeQueryTest, PlaybackCallsWithoutAStreamOrSegments) {
  object_ = std::make_unique<CHollimere>();
  EXPECT_EQ(object_->Fun_PlayBack_StartPlay(kBegin), PLUGIN_ERR_NO_SEGMENT);
  EXPECT_EQ(object_->Fun_PlayBack_StopPlay(), PLUGIN_OK);
  EXPECT_EQ(object_->Fun_PlayBack_SpeedCtrl(2), -1);
  EXPECT_EQ(object_->Fun_PlayBack_PauseStream(), -1);
  EXPECT_EQ(object_->Fun_PlayBack_ResumeStream(), -1);
  // Seeking without a stream is accepted for zero, negative and positive times, unlike speed,
  // pause and resume above.
  for (int t : {0, -5, 1}) EXPECT_EQ(object_->Fun_PlayBack_SeekByTime(t), PLUGIN_OK) << t;
  EXPECT_EQ(object_->Fun_PlayBack_StopQuery(), PLUGIN_OK);

  const char* speeds[] = {"0.125", "0.25", "0.5", "1", "2", "4", "8", "1", "1"};
  // Indexes 0 to 6 double from 0.125 to 8. Index 7 and, in the last round, -1 lie outside that
  // range and fall back to normal speed.
  for (int i = 0; i < 9; ++i) EXPECT_STREQ(CHollimere::GetSpeedText(i == 8 ? -1 : i), speeds[i]) << i;

  std::vector<PLAYBACK_SEGMENT_INFO> segments(2);
  segments[0].mediaLength = 600;
  segments[1].mediaLength = 400;
  // The segments hold 600 + 400 = 1000 in total. 120 to 170 covers 50 of the 100 between 100 and
  // 200, so half of it, 500, is expected.
  EXPECT_EQ(CHollimere::EstimateMediaDataLen(segments, 100, 200, 120, 170), 500);
  EXPECT_EQ(CHollimere::EstimateMediaDataLen(segments, 100, 100, 100, 100), 0);  // no span found
}

// The object goes while its task thread waits for a location's final
// answer, and while the task asks the gateway for a stream; answers that
// come after it went find nothing.
TEST_F(CascadeQueryTest, FreeingTheObjectWhileItsTaskRunsAndAnswersComeLate) {
  gateway_.SetHistory(1, {Pack{1, AnswerDocument({FileOf("a", kBegin, kBegin + 600)})}});
  gateway_.SetHistory(2, {Pack{0, AnswerDocument({FileOf("b", kBegin + 600, kBegin + 900)})}, Pack{1, ""}});
  // Location 2 stays silent, so after location 1's answer the task still has a final answer to
  // wait for when the object goes.
  gateway_.HoldHistory(2);
  ASSERT_EQ(Query(Request("12", 0)), PLUGIN_OK);
  ASSERT_TRUE(AnswersReach(1));
  object_.reset();
  // Released only once the object is gone, so file b arrives with nobody left to receive it.
  gateway_.ReleaseHistory();

  // The task asks for the stream; the object goes before the answer.
  gateway_.SetHistory(2, {Pack{1, AnswerDocument({FileOf("b2", kBegin + 600, kBegin + 900)})}});
  gateway_.HoldPlayback(true);
  gateway_.RefusePlayback(7);
  ASSERT_EQ(Query(Request("2", 0)), PLUGIN_OK);
  // The PLAYBACK line proves that the task has sent its stream request; the gateway holds back the
  // answer until it is released below.
  ASSERT_TRUE(gateway_.WaitFor([&] { return gateway_.Requests().back().rfind("PLAYBACK", 0) == 0; }, 20000));
  // Destroying the object may block until the held request is answered. It runs on its own thread
  // so that this one can go on to release the answer.
  std::thread free([&] { object_.reset(); });
  gateway_.HoldPlayback(false);
  free.join();
  // The refused stream was reported before the object went; the late
  // answers of the first query never reached anybody.
  const auto messages = HostRecorder::Instance().Messages();
  // The recorder was not cleared between the two queries, so this covers both. The second query's
  // file is named b2 to keep it apart from b.
  for (const HostMessage& m : messages) EXPECT_NE(m.segment.fileName, std::string("b"));
  EXPECT_EQ(messages.back().msg, PLUGIN_MSG_PLAYBACK_START) << ::testing::PrintToString(HostRecorder::Instance().Pairs({kSegment, kAnswer, PLUGIN_MSG_PLAYBACK_START}));
  EXPECT_EQ(messages.back().param, PLUGIN_ERR_PLAYBACK);
}

}  // namespace
