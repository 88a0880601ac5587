// The playback page's operation-log records, each read back at the testbed
// platform's operation-log service as the action on a cell played by the
// real worker made it.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "DialogTestSupport.h"
#include "LiveTestSupport.h"
#include "PlatformTestBed.h"
#include "codepage/codepage.h"
#include "core/LaunchPlatformData.h"
#include "core/PlayErrorMsg.h"
#include "core/TaskInfoMgr.h"
#include "live/LiveMessages.h"
#include "playback/CPlayBackMainWnd.h"
#include "playback/PlayBackText.h"
#include "winapi/TestClock.h"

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
  bool WaitRecords(size_t count) {
    return PumpAfxUntil([&] { return operLog_.RequestCount() >= count; }, 15000);
  }

  std::unique_ptr<CTestPage> host;
  CPlayBackMainWnd page;
};

TEST_F(PlayBackServiceTest, EachActionsRecordReachesTheOperationLogService) {
  TASK_BEGIN_INFO camera = Camera("pb-log");
  camera.valid = 1;
  std::snprintf(camera.decoderTag, sizeof camera.decoderTag, "hik");
  std::snprintf(camera.recordLocation, sizeof camera.recordLocation, "pcnvr");
  CTaskInfoMgr::GetInstance()->AddTaskInfo(camera);
  ASSERT_EQ(LogIn(camera), 0);
  const auto at = [&] { return playback_text::FormatTime(page.Model().Cell(0).currentTime); };
  const auto bar = [&](int code) { return [this, code] { page.SendMessage(WM_PLAYBACK_BAR_COMMAND, code, 0); }; };
  DWORD clipStarted = 0;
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
      {"clip start",
       [&] {
         clipStarted = GetTickCount();
         bar(2)();
       },
       {{[&] { return "回放监控点pb-log开始截取录像" + at(); }, "开始", "vaz_010400"}}},
      {"clip stop",
       [&] {
         TestClock_Enable(clipStarted + 5000);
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

}  // namespace
