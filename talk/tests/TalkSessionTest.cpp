// The talk sessions' edge cases through the host interface: voice types,
// the cascade gateway's announcement, failures of each step and the texts
// the host gets for them.
#include <stdlib.h>

#include <filesystem>

#include "TalkFixture.h"
#include "codepage/codepage.h"

namespace fs = std::filesystem;

namespace {

// Matches a substring, so "(G722).wav" finds a recording whatever stands in front of the codec in
// its name.
bool Has(const std::vector<std::string>& names, const std::string& part) {
  for (const auto& n : names) {
    if (n.find(part) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

TEST_F(TalkHost, VoiceTypesOutsideTheTableTalkG722) {
  for (int voiceType : {3, 4, 42}) {
    SCOPED_TRACE(voiceType);
    // The rounds share one fixture, whose results and frames pile up, so each round counts from
    // what it found. With 12 frames already there, the wait below needs 22.
    const size_t before = Results().size();
    const size_t frames = access_->TalkFrames().size();
    const int id = CreateParluneInstance();
    REQ_PARLUNE r = AccessRequest(id, voiceType);
    ASSERT_EQ(0, StartParlune(&r));
    EXPECT_EQ(0, WaitResult(before + 1).status);
    ASSERT_TRUE(WaitUntil([&] { return access_->TalkFrames().size() >= frames + 10; }));
    StopParlune(id);
    ASSERT_TRUE(WaitUntil([&] { return GetParluneingNumber() == 0; }));
    auto said = access_->TalkFrames();
    // Drops the earlier rounds' frames so that the frequency is measured on this voice type's
    // audio alone.
    said.erase(said.begin(), said.begin() + static_cast<std::ptrdiff_t>(frames));
    EXPECT_NEAR(1000.0, FramesFrequency(0, said), 30.0);
    EXPECT_TRUE(Has(Recordings(), "(G722).wav"));
    // An earlier round's file would satisfy the next round's name check, so the folder goes before
    // the loop continues.
    fs::remove_all(recordFolder_);
  }
}

// Until the gateway names the voice type the microphone stays off and the
// device's audio is dropped; a recording started before is named "G722".
TEST_F(TalkHost, CascadeWaitsForTheVoiceType) {
  const int id = CreateParluneInstance();
  REQ_PARLUNE r = CascadeRequest(id);
  ASSERT_EQ(0, StartParlune(&r));
  EXPECT_EQ(0, WaitResult(1).status);
  const int session = cascade_->LastTalkSession();
  // The recording has to exist before any voice type is announced; this wait pins down that order.
  ASSERT_TRUE(WaitUntil([&] { return Has(Recordings(), "(G722).wav"); }));
  const std::string file = recordFolder_ + "/" + Recordings().front();
  cascade_->SendTalkAudio(session, 1, ToneFrames(2, 0.2));  // dropped
  cascade_->AnnounceVoiceType(session, 2);
  // The first microphone frame shows that the session has handled the announcement. Audio sent
  // before that point could still be dropped, and the size checks below would then miss bytes.
  ASSERT_TRUE(WaitUntil([&] { return !cascade_->TalkFrames().empty(); }));
  const auto heard = ToneFrames(2, 0.3);
  cascade_->SendTalkAudio(session, 1, heard);
  cascade_->SendTalkAudio(session, 0, {"head"});  // stream heads are not audio
  ASSERT_TRUE(WaitUntil([&] { return fs::file_size(file) >= Bytes(heard); }));
  // The second announcement changes nothing: one capture of the whole file.
  cascade_->AnnounceVoiceType(session, 1);
  ASSERT_TRUE(WaitUntil([&] { return cascade_->TalkFrames().size() >= 25; }));
  StopParlune(id);
  ASSERT_TRUE(WaitUntil([&] { return GetParluneingNumber() == 0; }));
  // 0.5 s / 0.02 s = 25. The wait above accepts 25 or more; the exact count after the stop shows
  // that the second announcement did not start the capture again.
  EXPECT_EQ(25u, cascade_->TalkFrames().size());  // 0.5 s of G.711 in 20 ms frames
  // Equality matters here: the early tone or the stream head would make the file larger than the
  // frames in `heard`.
  EXPECT_EQ(Bytes(heard), fs::file_size(file));
  EXPECT_NEAR(1000.0, FramesFrequency(2, cascade_->TalkFrames()), 30.0);
  EXPECT_EQ(1u, Recordings().size());
}

TEST_F(TalkHost, FailuresOfEachStepAndTheirTexts) {
  struct Case {
    const char* name;
    std::function<void(REQ_PARLUNE&)> prepare;
    const char* text;
  } cases[] = {
      {"empty address", [](REQ_PARLUNE& r) { r.wembarinfo.szWembarIp[0] = '\0'; }, "监控点[CAM-7]级联对讲连接WEMBAR[:%d]失败！"},
      {"port 0", [](REQ_PARLUNE& r) { r.wembarinfo.iWembarPort = 0; }, "监控点[CAM-7]级联对讲连接WEMBAR[127.0.0.1:0]失败！"},
      {"login refused", [this](REQ_PARLUNE&) { cascade_->RefuseLogins(401); }, "监控点[CAM-7]级联对讲连接WEMBAR[127.0.0.1:%d]失败！"},
      {"talk refused",
       [this](REQ_PARLUNE&) {
         // Lifts the refusal left by the case before; otherwise the login would fail again and the
         // talk request would not be reached.
         cascade_->RefuseLogins(0);
         cascade_->RefuseTalks(403);
       },
       "监控点[CAM-7]级联对讲调用开始接口失败！"},
      {"access login refused", [this](REQ_PARLUNE& r) {
         // Swaps the cascade request for an access one but keeps the instance id, which the result
         // is compared with below.
         r = AccessRequest(r.iInstanceId, 1);
         access_->SetCredentials("talker", "other");
       }, "PARGOSS登陆失败！用户名或密码错误"},
      {"device talk refused", [this](REQ_PARLUNE& r) {
         r = AccessRequest(r.iInstanceId, 1);
         // Undoes the wrong password of the case before, so that the login succeeds and the talk
         // request is the step that fails.
         access_->SetCredentials("talker", "talk-secret");
         access_->SetTalkError(1301);
       }, "东门/../摄像机语音对讲失败,设备不在线！"},
  };
  // Results pile up over the cases, one for each start, so case number n waits for result number
  // n.
  size_t n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int id = CreateParluneInstance();
    REQ_PARLUNE r = CascadeRequest(id);
    c.prepare(r);
    ASSERT_EQ(0, StartParlune(&r));
    const HostResult got = WaitResult(++n);
    char text[256];
    // The expected text is itself the format. Only the texts with %d take the port; the others
    // ignore the extra argument.
    std::snprintf(text, sizeof text, c.text, cascade_->Port());
    EXPECT_EQ(text, got.text);
    EXPECT_EQ(-1, got.status);
    EXPECT_EQ(id, got.id);
    // A failed start leaves the instance in the table, holding nothing.
    EXPECT_EQ(1, GetParluneingNumber());
    DestroyParluneInstance(id);
    ASSERT_TRUE(WaitUntil([&] { return GetParluneingNumber() == 0; }));
  }
  EXPECT_EQ(0, access_->OpenLogins());
  // Of the two access cases the first is refused at login and is not counted, so the second
  // accounts for the 1.
  EXPECT_EQ(1, access_->Logins());  // the device talk's login, logged out again
  EXPECT_EQ(0, access_->ActiveTalks());
  EXPECT_TRUE(Recordings().empty());
}

TEST_F(TalkHost, LocalSoundFailuresOnTheAccessPathAreOnlyLogged) {
  // Points the capture at a file in the test's folder that is expected to be absent, so opening
  // the local sound fails.
  setenv("KAVREL_SOUND_CAPTURE_FILE", (folder_ + "/none.wav").c_str(), 1);
  const int id = CreateParluneInstance();
  REQ_PARLUNE r = AccessRequest(id, 1);
  ASSERT_EQ(0, StartParlune(&r));
  // The second start acts as a marker. Its result arrives as number 1, which shows that the first
  // start, made earlier, told the host nothing.
  REQ_PARLUNE next = AccessRequest(id + 100, 1);
  ASSERT_EQ(0, StartParlune(&next));
  EXPECT_EQ(id + 100, WaitResult(1).id);
  // No login was made, so the local sound is tried before the gateway is contacted.
  EXPECT_EQ(0, access_->Logins());
  // On the cascade path the same failure is told when the voice type comes.
  REQ_PARLUNE cascade = CascadeRequest(id);
  ASSERT_EQ(0, StartParlune(&cascade));
  EXPECT_EQ(0, WaitResult(2).status);
  cascade_->AnnounceVoiceType(cascade_->LastTalkSession(), 1);
  EXPECT_EQ("监控点[CAM-7]级联对讲本地音频采集失败！", WaitResult(3).text);
}

TEST_F(TalkHost, CascadeStopFailureIsToldAndTheStopRunsOnce) {
  cascade_->RefuseTalkStops(500);
  const int id = CreateParluneInstance();
  REQ_PARLUNE r = CascadeRequest(id);
  ASSERT_EQ(0, StartParlune(&r));
  EXPECT_EQ(0, WaitResult(1).status);
  StopParlune(id);
  EXPECT_EQ("监控点[CAM-7]级联对讲调用停止接口失败！", WaitResult(2).text);
  // The session leaves the table and logs out although the gateway refused the stop.
  ASSERT_TRUE(WaitUntil([&] { return GetParluneingNumber() == 0 && cascade_->Logouts() == 1; }));
  EXPECT_EQ(1, cascade_->TalkStops());
  // One result for the start and one for the refused stop; a stop run twice would add a third.
  EXPECT_EQ(2u, Results().size());
}

TEST_F(TalkHost, ASecondStartOfATalkingInstanceIsRefused) {
  const int id = CreateParluneInstance();
  REQ_PARLUNE r = AccessRequest(id, 2);
  ASSERT_EQ(0, StartParlune(&r));
  EXPECT_EQ(0, WaitResult(1).status);
  ASSERT_EQ(0, StartParlune(&r));
  const HostResult again = WaitResult(2);
  EXPECT_EQ("设备对讲实例正在对讲中！", again.text);
  EXPECT_EQ(-1, again.status);
  // Still one request: the second start is turned down before it reaches the gateway, and the
  // first talk keeps running.
  EXPECT_EQ(1u, access_->TalkRequests().size());
  EXPECT_EQ(1, access_->ActiveTalks());
}

// Each session ends its own cascade login and count: another session's talk
// goes on.
TEST_F(TalkHost, DestroyingOneCascadeSessionLeavesTheOther) {
  const int a = CreateParluneInstance();
  const int b = CreateParluneInstance();
  REQ_PARLUNE ra = CascadeRequest(a);
  ASSERT_EQ(0, StartParlune(&ra));
  // Waiting for this result before starting the other instance makes the session read below belong
  // to `b`.
  EXPECT_EQ(0, WaitResult(1).status);
  REQ_PARLUNE rb = CascadeRequest(b);
  ASSERT_EQ(0, StartParlune(&rb));
  EXPECT_EQ(0, WaitResult(2).status);
  const int sessionB = cascade_->LastTalkSession();
  // Destroys a talking instance without stopping it first, so the destroy itself has to end the
  // talk and log out.
  DestroyParluneInstance(a);
  ASSERT_TRUE(WaitUntil([&] { return GetParluneingNumber() == 1 && cascade_->Logouts() == 1; }));
  // Session `a` was given no voice type, so the frames awaited next can only come from `b`, after
  // the other's logout.
  cascade_->AnnounceVoiceType(sessionB, 8);
  ASSERT_TRUE(WaitUntil([&] { return cascade_->TalkFrames().size() >= 5; }));
  EXPECT_EQ(1, cascade_->ActiveTalks());
}
