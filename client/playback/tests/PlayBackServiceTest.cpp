// The playback page's operation-log records, each read back at the testbed
// platform's operation-log service as the action on a cell played by the
// real worker made it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "DialogTestSupport.h"
#include "LiveTestSupport.h"
#include "PlatformTestBed.h"
#include "codepage/codepage.h"
#include "core/LaunchPlatformData.h"
#include "common/PlayErrorMsg.h"
#include "core/TaskInfoMgr.h"
#include "live/LiveMessages.h"
#include "playback/CPlayBackMainWnd.h"
#include "playback/PlayBackText.h"
#include "playback/TimeBarModel.h"
#include "winapi/TestClock.h"
#include "winapi/registry.h"

// The testbed's reset of the launch values (the core tests' own version
// also moves the process log, which the worker of the other tests keeps).
namespace launchtest {
void ResetLaunchPlatformData() { CLaunchPlatformLock().Data() = LAUNCH_PLATFORM_DATA{}; }
}  // namespace launchtest

namespace {

constexpr uint32_t kBegin = 1766714400;  // 2025-12-26 10:00:00 in Shanghai
constexpr uint32_t kEnd = kBegin + 3600;

class PlayBackServiceTest : public platformtest::PlatformTestBed {
 protected:
  void SetUp() override {
    PlatformTestBed::SetUp();
    ASSERT_EQ(Connect(), 1);
    SharedWorker();
    OpenLiveSkin();
    InitPlayErrorMsg();
    // The gateway generation: the camera's own address is its stream service.
    CLaunchPlatformLock().Data().previousVersionTag = "KETMO1.X";
    host = std::make_unique<CTestPage>();
    ASSERT_TRUE(host->CreatePage(40, 40, 900, 640));
    ASSERT_NE(page.CreatePage(host->GetSafeHwnd(), 1, "PlayBack"), 0);
    page.MoveWindow(0, 0, 900, 640);
  }
  void TearDown() override {
    page.StopPlayBack(-1, 1);
    PumpLive();
    page.DestroyPage();
    host.reset();
    CLaunchPlatformLock().Data().previousVersionTag = "";
    PlatformTestBed::TearDown();
  }

  // The members of the n-th record the service got (UTF-8).
  std::map<std::string, std::string> Record(size_t n) const {
    const std::vector<std::string> requests = operLog_.Requests();
    if (n >= requests.size()) return {};
    const std::string& request = requests[n];
    const size_t body = request.find("\r\n\r\n");
    const auto elements = platformtest::Elements(body == std::string::npos ? "" : request.substr(body + 4), "arg0");
    return std::map<std::string, std::string>(elements.begin(), elements.end());
  }
  // `code`'s camera, known to the client, and the operator logged in with it.
  void LoggedInWith(const char* code, TASK_BEGIN_INFO* camera) {
    *camera = Camera(code);
    camera->valid = 1;
    std::snprintf(camera->decoderTag, sizeof camera->decoderTag, "std264");
    std::snprintf(camera->recordLocation, sizeof camera->recordLocation, "pcnvr");
    CTaskInfoMgr::GetInstance()->AddTaskInfo(*camera);
    ASSERT_EQ(LogIn(*camera), 0);
  }
  bool WaitRecords(size_t count) {
    return PumpAfxUntil([&] { return operLog_.RequestCount() >= count; }, 15000);
  }

  std::unique_ptr<CTestPage> host;
  CPlayBackMainWnd page;
};

TEST_F(PlayBackServiceTest, EachActionsRecordReachesTheOperationLogService) {
  TASK_BEGIN_INFO camera;
  ASSERT_NO_FATAL_FAILURE(LoggedInWith("pb-log", &camera));
  const auto at = [&] { return playback_text::FormatTime(page.Model().Cell(0).currentTime); };
  const auto bar = [&](int code) { return [this, code] { page.SendMessage(WM_PLAYBACK_BAR_COMMAND, code, 0); }; };
  constexpr DWORD kClipStart = 100000;
  // Each action posts its records in this order.
  struct RECORD {
    std::function<std::string()> content;
    const char* act;
    const char* business;
  };
  const struct {
    const char* action;
    std::function<void()> act;
    std::vector<RECORD> records;
  } cases[] = {
      {"start",
       [&] {
         ASSERT_EQ(page.Fun_PlayBackStart(camera, kBegin, kEnd, 0, 0), 1);
         ASSERT_TRUE(PumpAfxUntil([&] { return page.Model().Cell(0).state == 2; }, 15000));
       },
       {{[] { return std::string("监控点pb-log开始查询并回放2025-12-26 10:00:00到2025-12-26 11:00:00录像"); }, "开始",
         "vaz_020100"},
        {[] { return std::string("监控点pb-log开始回放成功"); }, "开始", "vaz_020200"}}},
      {"snapshot", bar(1), {{[&] { return "回放监控点pb-log抓取图片1张" + at(); }, "开始", "vaz_020200"}}},
      // The clip's age on the page's own clock: a stop before 5 s would ask the user.
      {"clip start",
       [&] {
         TestClock_Enable(kClipStart);
         bar(2)();
       },
       {{[&] { return "回放监控点pb-log开始截取录像" + at(); }, "开始", "vaz_010400"}}},
      {"clip stop",
       [&] {
         TestClock_Enable(kClipStart + 5000);
         bar(3)();
         TestClock_Disable();
       },
       {{[&] { return "回放监控点pb-log停止截取录像" + at(); }, "停止", "vaz_010400"}}},
      {"stop", [&] { page.StopPlayBack(0, 1); }, {{[] { return std::string("监控点pb-log停止回放"); }, "停止", "vaz_020200"}}},
  };
  for (const auto& c : cases) {
    const size_t first = operLog_.RequestCount();
    c.act();
    ASSERT_TRUE(WaitRecords(first + c.records.size())) << c.action;
    for (size_t i = 0; i < c.records.size(); ++i) {
      auto record = Record(first + i);
      EXPECT_EQ(record["content"], c.records[i].content()) << c.action << " " << i;
      EXPECT_EQ(record["act"], c.records[i].act) << c.action << " " << i;
      EXPECT_EQ(record["business"], c.records[i].business) << c.action << " " << i;
      EXPECT_EQ(record["operateResult"], "0") << c.action << " " << i;
      EXPECT_EQ(record["operatorObjectKeys"], "pb-log") << c.action << " " << i;
    }
  }
  PumpLive();
  EXPECT_EQ(operLog_.RequestCount(), 6u);
}

// The retrieval client registered for "wyvorn" is the testbed's recorder
// (in a folder with a blank, quoted as an installer writes it): the page
// starts it for real with the launch text as its one argument.
TEST_F(PlayBackServiceTest, TheRetrievalClientStartsWithTheLaunchTextAsItsOneArgument) {
  char pattern[] = "/tmp/kavrel-pbrc-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path folder = pattern;
  setenv("KAVREL_REGISTRY", (folder / "registry").c_str(), 1);
  const std::filesystem::path record = folder / "tool.record";
  setenv("KAVREL_TOOL_RECORD", record.c_str(), 1);
  const std::filesystem::path tool = folder / "retrieval client" / "tool_recorder";
  std::filesystem::create_directories(tool.parent_path());
  std::filesystem::copy_file(std::filesystem::read_symlink("/proc/self/exe").parent_path() / "tool_recorder", tool);
  HKEY key = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "wyvorn\\shell\\open\\command", 0, nullptr, 0, KEY_WRITE, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  const std::string command = "\"" + tool.string() + "\" \"%1\"";
  RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                 static_cast<DWORD>(command.size() + 1));
  RegCloseKey(key);

  TASK_BEGIN_INFO camera;
  ASSERT_NO_FATAL_FAILURE(LoggedInWith("pb-rc", &camera));
  ASSERT_EQ(page.Fun_PlayBackStart(camera, kBegin, kEnd, 1, 0), 1);
  ASSERT_TRUE(PumpAfxUntil([&] { return page.Model().Cell(1).state == 2; }, 15000));
  const std::string cameras = "camlist:pb-rc_" + std::to_string(kBegin) + "_" + std::to_string(kEnd) + ";";
  // The platform's server "100001": its HTTPS port when it has one, else its HTTP port.
  const struct {
    const char* https;
    std::string text;
  } cases[] = {
      {"-1", "wyvorn://versiontag:4617v3.2.0;opertype:1;impip:10.9.8.7;impport:8081;httpsflag:0;token:TGC-1;" + cameras},
      {"8443", "wyvorn://versiontag:4617v3.2.0;opertype:1;impip:10.9.8.7;impport:8443;httpsflag:1;token:TGC-1;" + cameras},
  };
  for (const auto& c : cases) {
    auto servers = DefaultServers();
    servers.push_back(platformtest::Server("100001", "quelt", "10.9.8.7", "8081", c.https));
    kelvarn_.SetServersWithExtField(servers);
    ASSERT_EQ(Connect(), 1);
    std::filesystem::remove(record);
    ASSERT_EQ(page.SendMessage(WM_TIMEBAR_TOOL, 1, 1), 0) << c.https;
    ASSERT_TRUE(PumpAfxUntil([&] { return std::filesystem::exists(record); }, 15000)) << c.https;
    std::ifstream in(record);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    const std::vector<std::string> expected = {"args 1", "arg " + c.text, "clipboard", "end"};
    EXPECT_EQ(lines, expected) << c.https;
  }
  unsetenv("KAVREL_TOOL_RECORD");
  unsetenv("KAVREL_REGISTRY");
  std::filesystem::remove_all(folder);
}

}  // namespace
