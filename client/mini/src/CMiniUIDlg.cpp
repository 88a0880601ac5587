#include "mini/CMiniUIDlg.h"

#include "core/ClientConfigMgr.h"
#include "core/IMainUIApp.h"
#include "core/WorkProcessMgr.h"
#include "ipc/IPCMessages.h"
#include "mini/MiniStartup.h"
#include "mirrel/mirrel.h"
#include "winapi/winuser.h"

namespace {

constexpr UINT WM_MINI_CLOSE = 11071;
constexpr UINT WM_MINI_CONFIG_CHANGED = 11073;

}  // namespace

CMiniUIDlg::CMiniUIDlg(CWnd* parent) : CDialog(IDD, parent) {}

CMiniUIDlg::~CMiniUIDlg() {
  if (GetSafeHwnd()) DestroyWindow();
}

int CMiniUIDlg::OnCreate() {
  m_playWnd.CreatePlayWnd(this);
  MINIUI_CONFIG_INFO mini;
  CClientConfigMgr::GetInstance()->GetMiniUIConfig(mini);
  MoveWindow(0, 0, mini.defaultWidth, mini.defaultHeight);
  CenterWindow();
  IMainUIApp* app = GetMainUIApp();
  CWorkProcessMgr::GetInstance()->InitProcess(m_hWnd, app != nullptr ? app->GetAppFolder() : std::string());
  if (mini.wndTopMost != 0) ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  mirrel_write(MIRREL_TRACE, "MainUI", "<%d>\t<%s>,%s", __LINE__, "CMiniUIDlg::OnCreate", "CMiniUIDlg OnCreate End");
  return 0;
}

BOOL CMiniUIDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  IMainUIApp* app = GetMainUIApp();
  m_startup = CMiniStartup::Start(m_hWnd, app != nullptr ? app->GetAppCmdLine() : std::string());
  return TRUE;
}

// The window work of the start-up run, in the order of its steps.
void CMiniUIDlg::OnStartupStep() {
  MINI_STARTUP_STEP step;
  if (!m_startup || !m_startup->TakeStep(step)) return;
  switch (step.kind) {
    case MINI_STARTUP_STEP::kProgress:
      m_playWnd.ShowProgress(CString(step.text.c_str()));
      break;
    case MINI_STARTUP_STEP::kMode:
      m_playWnd.SwitchPlayMode(step.value, 0);
      break;
    case MINI_STARTUP_STEP::kEasyMode:
      m_playWnd.SetEasyMode(step.value);
      break;
    case MINI_STARTUP_STEP::kCamera:
      m_camera = step.camera;
      SetWindowText(step.text.c_str());
      m_playWnd.SetTaskInfo(step.camera);
      break;
  }
}

void CMiniUIDlg::OnDestroy() {
  // The run may sit in a platform call that does not answer: it is given
  // the time it may take and then left to end on its own, with nothing of
  // this dialog left to reach.
  if (m_startup && !m_startup->WaitAndDetach(kStartupWaitMs)) {
    mirrel_write(MIRREL_WARN, "MainUI", "<%d>\t<%s>,%s", __LINE__, "CMiniUIDlg::OnDestroy",
                 "InitParam still running, left behind");
  }
  if (m_playWnd.GetSafeHwnd()) m_playWnd.DestroyWindow();
  CClientConfigMgr::ReleaseInstance();
  CWorkProcessMgr::ReleaseInstance();
}

BOOL CMiniUIDlg::PreTranslateMessage(MSG* msg) {
  // Neither Enter nor Esc closes the player.
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN)) return TRUE;
  return FALSE;
}

LRESULT CMiniUIDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return OnCreate();
    case WM_DESTROY:
      OnDestroy();
      break;
    case WM_SIZE:
      if (m_playWnd.GetSafeHwnd()) {
        RECT client{0, 0, 0, 0};
        GetClientRect(&client);
        m_playWnd.MoveWindow(client);
      }
      return 0;
    case WM_MINI_STARTUP_STEP:
      OnStartupStep();
      return 0;
    case WM_MINI_PLAY_REAL:
      m_playWnd.Fun_StartPlayReal();
      return 0;
    case WM_MINI_PLAY_BACK:
      m_playWnd.SwitchPlayMode(1, 0);
      return 0;
    case WM_MINI_CLOSE:
      EndDialog(IDCANCEL);
      return 0;
    case WM_MINI_CONFIG_CHANGED:
      m_playWnd.OnConfigChanged();
      return 0;
    case WM_PROCESS_IPCWND:
      return CWorkProcessMgr::GetInstance()->OnProcessIPCWnd(static_cast<int>(wParam), static_cast<HWND>(lParam));
    case WM_PROCESS_HEARTBEAT:
      CWorkProcessMgr::GetInstance()->OnHeartBeat(static_cast<int>(wParam), static_cast<int>(lParam));
      return 0;
    default:
      break;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}
