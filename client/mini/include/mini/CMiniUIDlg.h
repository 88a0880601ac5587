// The compact one-camera player: a borderless dialog holding one play window,
// whose start-up (request, platform, login, camera) runs on a thread of its
// own while the play window shows the progress.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/TaskBeginInfo.h"
#include "protocol/WorkResultInfo.h"
#include "mfc/CDialog.h"
#include "mini/CDesktopDrawWnd.h"
#include "mini/CMiniPlayMainWnd.h"
#include "mini/MiniGeometry.h"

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
  // The modal message box (GBK text); the compact player's own by default.
  // Where the player's tool texts go (GBK): the program's message list.
  void SetMessageList(CMiniPlayTimeWnd::MessageList list) { m_playWnd.GetTimeWnd().SetMessageList(std::move(list)); }
  void SetMessageBox(std::function<void(HWND, const std::string&)> box) { m_messageBox = std::move(box); }
  CDesktopDrawWnd* GetOutlineWnd() const { return m_pOutline.get(); }
  // The rectangle a resize would give now; 0 when no edge is grabbed.
  int CalcResizeRect(RECT& out) const;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  int OnCreate();
  void OnDestroy();
  void OnStartupStep();
  // A press with MK_LBUTTON carries where it happened (client coordinates);
  // one forwarded without it is taken where the pointer is.
  void OnLButtonDown(WPARAM flags, LPARAM at);
  void OnMouseMove();
  void OnLButtonUp();
  void UpdateSizeCursor() const;
  static void DrawResizeFrame(HDC dc, void* context);
  LRESULT OnCopyData(LPARAM lParam);
  void OnTalkResult(const TALK_RESULT_INFO& talk);
  // Minimised, the dialog shows the application icon in its middle.
  bool PaintIconic();

  CMiniPlayMainWnd m_playWnd;
  std::shared_ptr<CMiniStartup> m_startup;
  TASK_BEGIN_INFO m_camera;
  std::vector<RECT> m_monitors;
  POINT m_ptPress{0, 0};
  RECT m_rcPress{0, 0, 0, 0};
  MINI_EDGE_FLAGS m_edges;
  bool m_bMove = false;
  std::unique_ptr<CDesktopDrawWnd> m_pOutline;
  RECT m_rcOutline{0, 0, 0, 0};
  std::function<void(HWND, const std::string&)> m_messageBox;
  HICON m_hIcon = 0;
};
