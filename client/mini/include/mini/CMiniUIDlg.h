// The compact one-camera player: a borderless dialog holding one play window,
// whose start-up (request, platform, login, camera) runs on a thread of its
// own while the play window shows the progress.
#pragma once

#include <memory>

#include "core/TaskBeginInfo.h"
#include "mfc/CDialog.h"
#include "mini/CMiniPlayMainWnd.h"

class CMiniStartup;

class CMiniUIDlg : public CDialog {
 public:
  static constexpr UINT IDD = 112;
  // How long closing waits for the start-up run before letting go of it.
  static constexpr int kStartupWaitMs = 5000;

  explicit CMiniUIDlg(CWnd* parent = nullptr);
  ~CMiniUIDlg() override;

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;

  CMiniPlayMainWnd& GetPlayWnd() { return m_playWnd; }
  // The start-up run, kept by whoever needs to see it end (tests).
  std::shared_ptr<CMiniStartup> GetStartup() const { return m_startup; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  int OnCreate();
  void OnDestroy();
  void OnStartupStep();

  CMiniPlayMainWnd m_playWnd;
  std::shared_ptr<CMiniStartup> m_startup;
  TASK_BEGIN_INFO m_camera;
};
