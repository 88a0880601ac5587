// The main dialog on recording pages, with the testbed's platform behind the
// play tasks: the application object it asks, the message boxes, menus and
// tool-check texts it produced, and pumping until the answers are in.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PlatformTestBed.h"
#include "RecordingPages.h"
#include "core/IMainUIApp.h"
#include "core/MainUIDlg.h"

class TestMainUIApp : public IMainUIApp {
 public:
  std::string GetAppCmdLine() const override { return cmdLine; }
  int SaveProcessInfo() override { return ++saved; }
  int GetMultiMini() const override { return multiMini; }
  void SetMultiMini(int m) override { multiMini = m; }
  std::string GetAppFolder() const override { return folder; }
  std::string cmdLine;
  std::string folder = "/nonexistent/";
  int saved = 0;
  int multiMini = 0;
};

class MainUIDlgFixture : public platformtest::PlatformTestBed {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Makes the dialog's window; its posted start-up messages are handled.
  void MakeDialog();
  // Destroys the dialog once its task thread has finished what it runs.
  void CloseDialog();
  std::string Line(const std::string& tag, const std::string& items) const;
  bool PumpUntil(const std::function<bool()>& done, int limitMs = 20000);
  void Pump(int ms);

  TestMainUIApp app_;
  RecordingLivePage live_;
  RecordingPlaybackPage playback_;
  RecordingCameraList cameraList_;
  RecordingPicList picList_;
  std::vector<std::string> boxes_;  // "text/mode", UTF-8
  std::vector<std::string> menu_;
  std::vector<std::string> channel_;
  bool channelUp_ = true;
  int answer_ = 1;
  std::unique_ptr<CMainUIDlg> dlg_;
};
