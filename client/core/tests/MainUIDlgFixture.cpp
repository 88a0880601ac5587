/*
 * Runs the main dialog on recording pages, from skin and platform set-up to an orderly close. The
 * callbacks handed to the dialog push what it asks for into the fixture's lists, which the tests
 * read afterwards. Posted messages are handled only while the fixture pumps, so a test has to pump
 * before it looks for the result of a posted message or of a play task.
 */
#include "MainUIDlgFixture.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "common/StringConv.h"
#include "mfc/CWnd.h"
#include "solvind32/Solvind32.h"

void MainUIDlgFixture::SetUp() {
  PlatformTestBed::SetUp();
  // Opened once per process: the static keeps the skin for the tests that follow.
  static CSkin* skin = OpenSkinA("Skin\\MainUI\\Kavrel.dui", "Skin\\MainUI\\Default.skn", 0, 0, 0);
  ASSERT_NE(skin, nullptr);
  cameras_.SetResult(std::string(R"({"total":1,"dynres":[{"appCode":"vms01","name":"Gate"}]})"));
  SetMainUIApp(&app_);
}

void MainUIDlgFixture::TearDown() {
  CloseDialog();
  dlg_.reset();
  SetMainUIApp(nullptr);
  PlatformTestBed::TearDown();
}

void MainUIDlgFixture::CloseDialog() {
  if (dlg_ && dlg_->IsWindow()) {
    // Lets the task thread finish what it runs: the singletons it uses are
    // released after the dialog (a test's next dialog or its tear-down).
    dlg_->ClearTasks();
    // Only calls recorded from here on count, so a cycle from earlier in the test cannot end the
    // wait too soon.
    const size_t before = cameraList_.calls.size();
    dlg_->PostTask(nullptr, 1);
    PumpUntil([&] {
      for (size_t i = before; i < cameraList_.calls.size(); ++i) {
        if (cameraList_.calls[i].rfind("Cycle(", 0) == 0) return true;
      }
      return false;
    });
    dlg_->DestroyWindow();
  }
}

void MainUIDlgFixture::MakeDialog() {
  MAINUI_PAGES pages;
  pages.live = &live_;
  pages.playback = &playback_;
  pages.cameraList = &cameraList_;
  pages.picList = &picList_;
  pages.showConfig = [this] { menu_.push_back("config"); };
  pages.showAbout = [this](HWND) { menu_.push_back("about"); };
  // The text is recorded even while the channel is down; only the result differs, 0 or -1.
  pages.toolCheckWrite = [this](const std::string& text) {
    channel_.push_back(text);
    return channelUp_ ? 0 : -1;
  };
  pages.messageBox = [this](HWND, const std::string& text, int mode) {
    boxes_.push_back(AnsiToUtf8(text) + "/" + std::to_string(mode));
    return answer_;
  };
  dlg_ = std::make_unique<CMainUIDlg>(pages);
  ASSERT_TRUE(dlg_->Create(CMainUIDlg::IDD));
  Pump(200);
}

std::string MainUIDlgFixture::Line(const std::string& tag, const std::string& items) const {
  return "QorKavrel://VersionTag:" + tag + ";jexloip:127.0.0.1;jexloport:" + std::to_string(front_.Port()) + ";" +
         items;
}

bool MainUIDlgFixture::PumpUntil(const std::function<bool()>& done, int limitMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  for (;;) {
    MSG m;
    // As the dialog's modal run does: its PreTranslateMessage sees each message first.
    while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) {
      if (!AfxPreTranslateMessage(&m)) DispatchMessageA(&m);
    }
    // Checked after the queue is drained and before the time limit, so even a limit of 0 gives the
    // condition one try.
    if (done()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void MainUIDlgFixture::Pump(int ms) {
  PumpUntil([] { return false; }, ms);
}
