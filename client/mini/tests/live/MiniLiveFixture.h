// The compact player playing its camera live: the testbed's platform behind
// the start-up, and the real worker program, started by the player itself,
// whose command log shows every record the player sends.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DialogTestSupport.h"
#include "PlatformTestBed.h"
#include "WorkerTestSupport.h"
#include "codepage/codepage.h"
#include "core/ColorMgr.h"
#include "core/IMainUIApp.h"
#include "core/TaskInfoMgr.h"
#include "mini/CMiniUIDlg.h"
#include "mini/MiniStartup.h"
#include "soaptestbed/PellwickServer.h"
#include "solvind32/CSkinTestDriver.h"
#include "solvind32/Solvind32.h"

class MiniLiveApp : public IMainUIApp {
 public:
  std::string GetAppCmdLine() const override { return cmdLine; }
  int SaveProcessInfo() override { return 1; }
  int GetMultiMini() const override { return 0; }
  void SetMultiMini(int) override {}
  std::string GetAppFolder() const override { return folder; }
  std::string cmdLine;
  std::string folder;
};

class MiniLiveTest : public platformtest::PlatformTestBed {
 protected:
  // Every right the live actions ask for.
  static constexpr const char* kAllRights = "vaz_010100,vaz_010200,vaz_010400,vaz_010500";

  void SetUp() override {
    PlatformTestBed::SetUp();
    OpenClientSkin();
    CColorMgr::GetInstance()->InitColorTable();
    soaptestbed::Fields row{{"st", "ST-5-service"}, {"userid", "u-7"}, {"tgc", "TGC-9"},
                            {"user_info", "u-7&x&TGC-9"}};
    sso_.SetResult(soaptestbed::PellwickServer::Document("0", &row));
    setenv("VELLICOR_TEST_PICTURE", "1", 1);
    folder_ = std::make_unique<WorkerClient>(TestRoot() / "mini-live-client");
    folder_->WriteTable(WorkerClient::Item(1, true));
    folder_->DestroyWnd();
    app_.folder = folder_->Folder();
    SetMainUIApp(&app_);
  }
  void TearDown() override {
    if (dlg_ && dlg_->IsWindow()) dlg_->DestroyWindow();
    dlg_.reset();
    if (startup_) {
      EXPECT_TRUE(startup_->WaitFinished(20000));
    }
    SetMainUIApp(nullptr);
    PlatformTestBed::TearDown();
  }

  // Opens the player on camera c1 with `rights` and waits until it plays.
  // `title` names its window on an X server before it is first shown there.
  void Play(const std::string& rights = kAllRights, const char* title = nullptr) {
    cameras_.SetResult(R"({"total":1,"dynres":[{"appCode":"VMS01","name":"Gate","originalIndexCode":"c1",)"
                       R"("privCodes":")" + rights + R"("}]})");
    app_.cmdLine = "QorKavrel://VersionTag:DOLVEX1.0;jexloip:127.0.0.1;jexloport:" + std::to_string(front_.Port()) +
                   ";reqtype:playreal;user:TGT-1;camlist:c1;MiniUI:1";
    dlg_ = std::make_unique<CMiniUIDlg>();
    ASSERT_TRUE(dlg_->Create(CMiniUIDlg::IDD));
    if (title != nullptr) {
      dlg_->SetWindowText(title);
      dlg_->MoveWindow(100, 100, 500, 375);
    }
    dlg_->ShowWindow(SW_SHOW);
    startup_ = dlg_->GetStartup();
    ASSERT_TRUE(Pump([&] { return Player().GetState() == CMiniPlayMainWnd::kPlaying; }, 30000)) << ReadWorkerLog();
  }

  CMiniPlayMainWnd& Player() { return dlg_->GetPlayWnd(); }
  HWND DialogWnd() const { return dlg_->m_hWnd; }
  CSkinTestDriver Bar() { return CSkinTestDriver(Player().GetLiveBar()->GetSafeHwnd()); }

  // Pumps as the player's modal run does (keys through the dialog first),
  // for at most limitMs of real time, also while the test clock stands still.
  bool Pump(const std::function<bool()>& done, int limitMs = 15000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    for (;;) {
      MSG m;
      while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) {
        if (m.hwnd == DialogWnd() && m.message >= 11000 && m.message < 12100) posted_.push_back(m);
        if (m.hwnd == Player().m_hWnd && m.message >= 11000 && m.message < 12100) posted_.push_back(m);
        if (beforeDispatch_) beforeDispatch_(m);
        if (!AfxPreTranslateMessage(&m)) DispatchMessageA(&m);
      }
      if (done()) return true;
      if (std::chrono::steady_clock::now() > end) return false;
      Sleep(2);
    }
  }
  void Settle() { Pump([] { return false; }, 30); }
  int Posted(UINT message, WPARAM wParam) const {
    int n = 0;
    for (const MSG& m : posted_) n += m.message == message && m.wParam == wParam;
    return n;
  }

  // The worker's log lines that hold every one of `parts`.
  static int Lines(const std::vector<std::string>& parts) {
    int n = 0;
    const std::string log = ReadWorkerLog();
    size_t at = 0;
    while (at < log.size()) {
      size_t end = log.find('\n', at);
      if (end == std::string::npos) end = log.size();
      const std::string line = log.substr(at, end - at);
      bool all = true;
      for (const std::string& p : parts) all = all && line.find(p) != std::string::npos;
      n += all;
      at = end + 1;
    }
    return n;
  }
  // Waits until the log holds `count` such lines in all.
  bool WaitLines(const std::vector<std::string>& parts, int count = 1) {
    return Pump([&] { return Lines(parts) >= count; }, 10000);
  }
  // A field of the last operation-log record the platform received.
  std::string LastLogged(const std::string& field) {
    for (const auto& [name, value] : platformtest::Elements(operLog_.LastBody(), "arg0"))
      if (name == field) return value;
    return std::string();
  }
  std::string Hwnd(HWND h) const { return std::to_string(static_cast<unsigned>(h)); }

  MiniLiveApp app_;
  std::unique_ptr<WorkerClient> folder_;
  std::unique_ptr<CMiniUIDlg> dlg_;
  std::shared_ptr<CMiniStartup> startup_;
  std::vector<MSG> posted_;
  std::function<void(const MSG&)> beforeDispatch_;
};
