// The stream service of a live start chosen from the platform's application
// servers (the testbed platform the client connects to), read back byte for
// byte from the real worker's record of command 12.
#include "LivePageFixture.h"
#include "PlatformTestBed.h"
#include "TvwallPluginCalls.h"
#include "core/JEXLOMgr.h"
#include "core/TvwallManage.h"
#include "protocol/WorkResultMsg.h"

#include <filesystem>
#include <functional>
#include <map>

namespace {

using platformtest::Server;

// Fixture that puts a live page on top of the testbed platform, so a start looks its application
// server up through a real connection and the worker and operation-log records can be read back.
// Each test gets its own host window and page; the version tag and the task manager's records are
// shared by the process.
class PlayRealServiceTest : public platformtest::PlatformTestBed {
 protected:
  void SetUp() override {
    PlatformTestBed::SetUp();
    // The extra servers join the defaults instead of replacing them, because the first test also
    // starts a camera on VMS01, which is not among the three added here.
    auto servers = DefaultServers();
    servers.push_back(Server("WEM01", "wembar", "10.20.30.40", "80"));
    servers.push_back(Server("VMS02", "vms", "10.20.30.41", "8080", "443"));
    servers.push_back(Server("ODD01", "quelt", "10.20.30.42", "80"));
    kelvarn_.SetServersWithExtField(servers);
    ASSERT_EQ(Connect(), 1);
    SharedWorker();
    OpenLiveSkin();
    // The tag is process-wide, so TearDown empties it again; otherwise it would carry over into
    // the tests that follow.
    CLaunchPlatformLock().Data().previousVersionTag = "DOLVEX1.0";
    host = std::make_unique<CFileHost>();
    ASSERT_TRUE(host->CreatePage(40, 40, 644, 484));
    ASSERT_NE(page.CreatePage(host->GetSafeHwnd(), 1, "PlayReal"), 0);
    page.MoveWindow(0, 0, 644, 484);
  }
  // Undoes SetUp in reverse: the stream is stopped and its messages pumped while the page still
  // has a window, and the page goes before the host that is its parent.
  void TearDown() override {
    page.StopPlayReal(-1, true);
    PumpLive();
    page.DestroyPage();
    host.reset();
    CLaunchPlatformLock().Data().previousVersionTag = "";
    PlatformTestBed::TearDown();
  }
  // Makes a camera whose appCode names the application server to look up, and registers it with
  // the preview right alone. Codes longer than a field are cut to fit, still terminated.
  TASK_BEGIN_INFO CameraOf(const char* code, const char* appCode) {
    TASK_BEGIN_INFO rec;
    rec.valid = 1;
    std::snprintf(rec.indexCode, sizeof rec.indexCode, "%s", code);
    std::snprintf(rec.appCode, sizeof rec.appCode, "%s", appCode);
    std::snprintf(rec.cameraName, sizeof rec.cameraName, "svc");
    std::snprintf(rec.decoderTag, sizeof rec.decoderTag, "std264");
    CTaskInfoMgr::GetInstance()->AddTaskInfo(rec);
    CTaskInfoMgr::GetInstance()->SetPrivilege(code, "quelt_010100");
    return rec;
  }

  // The operator logs in through the single-sign-on stand-in with `code`'s
  // camera, as a launch does.
  void LogIn(const char* code, TASK_BEGIN_INFO* camera) {
    *camera = Camera(code);
    // These fields replace whatever Camera filled in, so the logged-in camera belongs to WEM01,
    // one of the servers added in SetUp.
    camera->valid = 1;
    std::snprintf(camera->appCode, sizeof camera->appCode, "WEM01");
    std::snprintf(camera->cameraName, sizeof camera->cameraName, "svc");
    std::snprintf(camera->decoderTag, sizeof camera->decoderTag, "std264");
    CTaskInfoMgr::GetInstance()->AddTaskInfo(*camera);
    // A failed ASSERT leaves only this function, which must therefore return void. That is why the
    // record comes back through the pointer and callers wrap the call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(PlatformTestBed::LogIn(*camera), 0);
  }

  std::unique_ptr<CFileHost> host;
  CRecordingLivePage page;
};

TEST_F(PlayRealServiceTest, TheApplicationTypeGivesKindPortHttpsAndDomain) {
  const struct {
    const char* code;
    const char* app;
    std::string record;  // after "key=200 "
  } cases[] = {
      {"svc-wem", "WEM01", "kind=1"},
      {"svc-vms", "VMS02", "kind=0"},
      {"svc-vms-plain", "VMS01", "kind=0"},
  };
  // VMS01 is served by the testbed itself, so its port is known only at run time.
  const std::string vmsPort = std::to_string(vms_.Port());
  // Matched to cases by index. WEM01 is registered with port 80 but expected at 7000; VMS02 has
  // 8080 and 443 and is expected at 443 with https=1; VMS01 keeps its own port with https=0.
  const std::string services[] = {"service=10.20.30.40:7000 https=0 domain=D01",
                                  "service=10.20.30.41:443 https=1 domain=D01",
                                  "service=127.0.0.1:" + vmsPort + " https=0 domain=D01"};
  for (size_t i = 0; i < std::size(cases); ++i) {
    // All three cameras start in cell 0, so the key stays 200 and only the service part and the
    // code differ.
    ASSERT_EQ(page.Fun_PlayRealStart(CameraOf(cases[i].code, cases[i].app), 0), 1) << cases[i].app;
    char line[400];
    // The two window handles change with every run, so the line is built here. It ends at
    // "extra=", which leaves that value out of the expectation.
    std::snprintf(line, sizeof line,
                  "Cmd 12 PLAY_CMD_REALPLAY_START (1956 bytes) key=200 %s result=%u video=%u tag=std264 code=%s %s extra=",
                  cases[i].record.c_str(), page.GetSafeHwnd(), page.Grid().GetCell(0)->VideoWnd().GetSafeHwnd(),
                  cases[i].code, services[i].c_str());
    EXPECT_TRUE(WaitWorkerLog(line)) << line;
  }
  // Another application type and an unknown code: their texts, nothing sent.
  const int starts = CountInWorkerLog("PLAY_CMD_REALPLAY_START");
  // ODD01 is found but its type "quelt" is not one the page handles, while NOPE is not found at
  // all: two different texts. Separate cells keep both readable.
  EXPECT_EQ(page.Fun_PlayRealStart(CameraOf("svc-odd", "ODD01"), 1), 0);
  EXPECT_EQ(Utf8(page.Grid().GetCell(1)->VideoWnd().GetStatus()), "获取监控点对应的平台类型未知");
  EXPECT_EQ(page.Fun_PlayRealStart(CameraOf("svc-none", "NOPE"), 2), 0);
  EXPECT_EQ(Utf8(page.Grid().GetCell(2)->VideoWnd().GetStatus()), "获取监控点(svc）对应的平台信息失败");
  PumpLive();
  EXPECT_EQ(CountInWorkerLog("PLAY_CMD_REALPLAY_START"), starts);
}

// The members of the last record the operation-log service got (UTF-8).
std::map<std::string, std::string> LastOperLog(const soaptestbed::KestrowServer& operLog) {
  // Should an element name occur twice, the map keeps the first.
  const auto elements = platformtest::Elements(operLog.LastBody(), "arg0");
  return std::map<std::string, std::string>(elements.begin(), elements.end());
}

TEST_F(PlayRealServiceTest, StartAndPtzRecordsReachTheOperationLogService) {
  TASK_BEGIN_INFO camera;
  ASSERT_NO_FATAL_FAILURE(LogIn("svc-log", &camera));
  CTaskInfoMgr::GetInstance()->SetPrivilege("svc-log", "quelt_010100,quelt_010200");
  // Counted after the login, so requests made up to then are not taken for the start's record.
  const size_t before = operLog_.RequestCount();
  ASSERT_EQ(page.Fun_PlayRealStart(camera, 0), 1);
  ASSERT_TRUE(PumpAfxUntil([&] { return operLog_.RequestCount() >= before + 1; }, 15000));
  auto record = LastOperLog(operLog_);
  // A member missing from the record reads as an empty string here, so the comparison fails
  // instead of throwing.
  EXPECT_EQ(record["content"], "监控点svc-log开始预览成功");
  EXPECT_EQ(record["business"], "quelt_010100");
  EXPECT_EQ(record["act"], "开始");
  EXPECT_EQ(record["operatorObjectKeys"], "svc-log");
  // A successful PTZ result as the worker reports it: logged under the PTZ right.
  PTZ_RESULT_INFO result;
  // No text is set, which is what makes this a success to be logged rather than a notice.
  // SendMessage returns only after handling, so the record may live on the stack.
  result.command = 21;
  std::snprintf(result.cameraIndexCode, sizeof result.cameraIndexCode, "svc-log");
  COPYDATASTRUCT data{COPYDATA_PTZ_RESULT, sizeof result, &result};
  page.SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  ASSERT_TRUE(PumpAfxUntil([&] { return operLog_.RequestCount() >= before + 2; }, 15000));
  record = LastOperLog(operLog_);
  EXPECT_EQ(record["content"], "向上移动");
  EXPECT_EQ(record["business"], "quelt_010200");
  EXPECT_EQ(record["act"], "云台控制");
  EXPECT_EQ(record["operatorObjectKeys"], "svc-log");
}

// The page's other records, each read back at the operation-log service as
// the action made it: snapshot, clip start and stop, the wall (a refused stop
// logged as a failure), the instant save and the stop of the cell.
TEST_F(PlayRealServiceTest, EachActionsRecordReachesTheOperationLogService) {
  TASK_BEGIN_INFO camera;
  ASSERT_NO_FATAL_FAILURE(LogIn("svc-act", &camera));
  // The second right covers the clip records, which are logged under quelt_010400.
  CTaskInfoMgr::GetInstance()->SetPrivilege("svc-act", "quelt_010100,quelt_010400");
  ASSERT_NE(CTvwallManage::GetInstance()->BindPlugin(kTvwallTestPluginLib), nullptr);
  size_t count = operLog_.RequestCount();
  ASSERT_EQ(page.Fun_PlayRealStart(camera, 0), 1);
  // The start writes a record too; waiting for it keeps the first case from mistaking it for its
  // own.
  ASSERT_TRUE(PumpAfxUntil([&] { return operLog_.RequestCount() > count; }, 15000));
  // The process id keeps test runs side by side from sharing the file.
  const std::string saved = (std::filesystem::temp_directory_path() / ("kavrel-save-" + std::to_string(getpid()))).string();
  auto bar = [&](int code) { return [this, code] { page.SendMessage(WM_LIVE_BAR_COMMAND, code, 0); }; };
  // The order matters. The clip stops 5000 on the test clock after its start, the refused wall
  // stop leaves the wall running for the successful one, and the cell is stopped last because the
  // other actions need it playing.
  const struct {
    const char* action;
    std::function<void()> act;
    const char* content;
    const char* actText;
    const char* business;
    const char* result;
  } cases[] = {
      {"snapshot", bar(1), "预览监控点svc-act抓取图片1张", "开始", "quelt_010100", "0"},
      {"clip start", [&] { TestClock_Enable(100000); bar(2)(); }, "预览监控点svc-act开始截取录像", "开始", "quelt_010400", "0"},
      {"clip stop", [&] { TestClock_Advance(5000); bar(3)(); TestClock_Disable(); }, "预览监控点svc-act停止截取录像", "停止",
       "quelt_010400", "0"},
      {"to wall", bar(23), "监控点svc-act开始上墙成功", "开始", "quelt_010100", "0"},
      {"refused wall stop", [&] { TvwallPluginRefuseStops(true); bar(24)(); TvwallPluginRefuseStops(false); },
       "监控点svc-act停止上墙失败", "停止", "quelt_010100", "1"},
      {"wall stop", bar(24), "监控点svc-act停止上墙成功", "停止", "quelt_010100", "0"},
      {"instant save", [&] { std::string proposed; AnswerSaveAs(&proposed, saved); bar(13)(); }, "监控点svc-act保存即时回放录像",
       "开始", "quelt_010100", "0"},
      {"stop", bar(19), "监控点svc-act停止预览", "停止", "quelt_010100", "0"},
  };
  for (const auto& c : cases) {
    // Counted anew before each action, so that LastOperLog reads this action's record and not the
    // previous one.
    count = operLog_.RequestCount();
    c.act();
    ASSERT_TRUE(PumpAfxUntil([&] { return operLog_.RequestCount() > count; }, 15000)) << c.action;
    auto record = LastOperLog(operLog_);
    EXPECT_EQ(record["content"], c.content) << c.action;
    EXPECT_EQ(record["act"], c.actText) << c.action;
    EXPECT_EQ(record["business"], c.business) << c.action;
    EXPECT_EQ(record["operateResult"], c.result) << c.action;
    EXPECT_EQ(record["operatorObjectKeys"], "svc-act") << c.action;
  }
  // Removing a file that does not exist just returns false, so this also works if nothing was
  // saved.
  std::filesystem::remove(saved);
}

}  // namespace
