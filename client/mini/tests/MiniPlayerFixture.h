// The compact player's dialog against the testbed's platform: the launch
// line, the dialog opened as the program opens it, and a pump that keeps
// every status text the video window shows.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DialogTestSupport.h"
#include "LiveTestSupport.h"
#include "PlatformTestBed.h"
#include "WorkerTestSupport.h"
#include "codepage/codepage.h"
#include "core/ColorMgr.h"
#include "core/IMainUIApp.h"
#include "mfc/CWnd.h"
#include "mini/CMiniUIDlg.h"
#include "mini/MiniStartup.h"
#include "soaptestbed/PellwickServer.h"
#include "solvind32/CSkinTestDriver.h"
#include "solvind32/Solvind32.h"
#include "winapi/gdiplus.h"
#include "winapi/winuser.h"

// The application object the dialog asks for its launch line; Open fills in cmdLine before the
// dialog is created.
class TestApp : public IMainUIApp {
 public:
  std::string GetAppCmdLine() const override { return cmdLine; }
  int SaveProcessInfo() override { return 1; }
  int GetMultiMini() const override { return 0; }
  void SetMultiMini(int) override {}
  std::string GetAppFolder() const override { return folder; }
  std::string cmdLine;
  std::string folder = "/nonexistent/";
};

// Answers the next time-range dialog with one of its buttons.
inline void AnswerTimeDialog(const char* button) {
  Script({[button] {
    HWND dlg = FindFormWithControl("BtnTimeSeleOK");
    // The dialog is not up yet, so the same step is scripted again until it is found.
    if (dlg == 0) return AnswerTimeDialog(button);
    CSkinTestDriver(dlg).PostClick(button);
  }});
}

// Window texts are GBK while the tests' literals are UTF-8, so texts are converted before
// comparing.
inline std::string Utf8(const CString& gbk) { return codepage::GbkToUtf8(static_cast<const char*>(gbk)); }

class MiniUIDlgTest : public platformtest::PlatformTestBed {
 protected:
  void SetUp() override {
    PlatformTestBed::SetUp();
    // Static, so the skin is opened once and shared by the tests of the process.
    static CSkin* skin = OpenSkinA("Skin\\MainUI\\Kavrel.dui", "Skin\\MainUI\\Default.skn", 0, 0, 0);
    ASSERT_NE(skin, nullptr);
    CColorMgr::GetInstance()->InitColorTable();
    SetCamera("vaz_010100");
    soaptestbed::Fields row{{"st", "ST-5-service"}, {"userid", "u-7"}, {"tgc", "TGC-9"},
                            {"user_info", "u-7&x&TGC-9"}};
    sso_.SetResult(soaptestbed::PellwickServer::Document("0", &row));
    SetMainUIApp(&app_);
  }
  void TearDown() override {
    // The dialog goes first; startup_ still holds the run, which can therefore be waited for after
    // the dialog has gone.
    Close();
    // The run uses the client singletons the platform fixture releases.
    if (startup_) {
      EXPECT_TRUE(startup_->WaitFinished(20000));
    }
    SetMainUIApp(nullptr);
    PlatformTestBed::TearDown();
  }

  // `privileges` is a comma-separated list of codes. Call it before Open, because the run fetches
  // the camera while starting.
  void SetCamera(const std::string& privileges) {
    cameras_.SetResult(R"({"total":1,"dynres":[{"appCode":"VMS01","name":"Gate","originalIndexCode":"c1",)"
                       R"("privCodes":")" + privileges + R"("}]})");
  }
  // Port 0 means the testbed's own front port. `items` must end with a semicolon, since the last
  // item is appended directly to it.
  std::string Line(const std::string& items, int port = 0) const {
    return "QorKavrel://VersionTag:DOLVEX1.0;jexloip:127.0.0.1;jexloport:" +
           std::to_string(port != 0 ? port : front_.Port()) + ";" + items + "MiniUI:1";
  }
  void Open(const std::string& cmdLine) {
    app_.cmdLine = cmdLine;
    dlg_ = std::make_unique<CMiniUIDlg>();
    ASSERT_TRUE(dlg_->Create(CMiniUIDlg::IDD));
    dlg_->ShowWindow(SW_SHOW);
    startup_ = dlg_->GetStartup();
  }
  // Harmless to repeat: a test may close the dialog itself and TearDown calls this again. The
  // window is destroyed before its object is freed.
  void Close() {
    if (dlg_ && dlg_->IsWindow()) dlg_->DestroyWindow();
    dlg_.reset();
  }
  // Pumps as the modal run does, keeping every status text the video window shows.
  bool PumpUntil(const std::function<bool()>& done, int limitMs = 20000) {
    // The limit is checked after the queue is drained and `done` has been asked, so both happen at
    // least once. A `done` that returns false simply pumps for the given time.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    for (;;) {
      MSG m;
      while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) {
        if (beforeDispatch_) beforeDispatch_(m);
        if (!AfxPreTranslateMessage(&m)) DispatchMessageA(&m);
        // Recorded after each message, not each drain, so a text that the next message replaces is
        // still kept.
        Record();
      }
      if (done()) return true;
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  void Record() {
    if (!dlg_ || !dlg_->IsWindow()) return;
    const std::string status = Utf8(dlg_->GetPlayWnd().GetVideoWnd().GetStatus());
    // Repeats in a row are stored once, but a text that returns later is stored again: A, A, B, A
    // gives A, B, A.
    if (!status.empty() && (texts_.empty() || texts_.back() != status)) texts_.push_back(status);
  }
  // The run may finish just after the queue was drained, so its last messages can still be
  // waiting; pump a little longer before checking their effects.
  bool Ended() { return PumpUntil([&] { return startup_->Finished(); }); }

  TestApp app_;
  std::unique_ptr<CMiniUIDlg> dlg_;
  std::shared_ptr<CMiniStartup> startup_;
  std::vector<std::string> texts_;
  std::function<void(const MSG&)> beforeDispatch_;
};

