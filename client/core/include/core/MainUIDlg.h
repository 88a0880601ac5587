// The program's main window and message hub: every launch request is
// dispatched here into page calls and play tasks, the task thread connects
// the platform for each camera, and the workers, the debug tool, a second
// launch and the host control reach it by window messages.
//
// Threads: the user-interface thread runs creation, dispatch, every handler
// and destruction; the task thread runs HandleTask one task at a time and
// reaches the window only by SendMessage. The task step keeps nothing of
// the dialog but its window handle, so a task thread given up at shut-down
// never touches the dialog object.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "common/CTaskQueue.h"
#include "core/LaunchRequestInfo.h"
#include "core/MainUIPages.h"
#include "core/PlayTaskInfo.h"
#include "core/ReplayFileInfo.h"
#include "protocol/WorkResultInfo.h"
#include "mfc/CDialog.h"
#include "winapi/winbase.h"

class CSkinCtrl;
class CSkinForm;
class CSkinMenu;

class CMainUIDlg : public CDialog, public CTaskQueue {
 public:
  static constexpr UINT IDD = 102;
  static constexpr UINT ID_PLAYREAL = 4096;
  static constexpr UINT ID_PLAYBACK = 4097;

  explicit CMainUIDlg(const MAINUI_PAGES& pages = {}, CWnd* parent = nullptr);
  ~CMainUIDlg() override;

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  int HandleTask(void* task, int kind) override;

  void ProcCmdLine(const std::string& commandLine, int firstStart);
  // The resume file: read at creation, offered once; 1 when taken up.
  void LoadReplayFile();
  int ResumeReplay();
  const REPLAY_FILE_INFO& GetReplay() const { return *m_pReplay; }
  int PreparePages(int firstStart);
  int GetFreeWnd(int type);
  int GetSelectedWnd(int type);
  void ShowStartStatus(int type, int cell, const TASK_BEGIN_INFO* record);
  int DoGridTrack(int type, const TASK_BEGIN_INFO* record, int cell);
  void DoPtzCmd(int command, int action, int preset, int speed, int windowSelect);
  void DoSnapCmd(const SNAPSHOT_PARAM& snapshot, int playType);
  void DoRecordCmd(const CLIP_RECORD_PARAM& clip, int playType);
  void DoPlayBackCtrlCmd(int cell, int controlType, int speedStep);
  void DoStopPlayCmd(int windowSelect, int playType);

  // The platform step of a task, on the task thread; answers the dialog
  // window with 11035. Static: it must not reach the dialog object.
  static int InitCameraInfo(PLAY_TASK_INFO* task, HWND dialog);

  // The text the host page gets for a new snapshot or clip.
  static std::string MakeSnapFileJson(const SNAP_FILE_INFO& file);

  // The hot-key action of a key, with Ctrl held or not.
  static int TranslateHotKey(int key, bool ctrl, int snapKey, int clipKey);

  int GetCurrentPage() const { return m_nCurPage; }
  const LAUNCH_REQUEST_INFO& GetRequest() const { return m_request; }
  // Where the task thread was given up at shut-down (then nothing it may
  // still reach was released).
  static bool TaskThreadAbandoned();

 protected:
  int OnCreate(LPCREATESTRUCT cs);
  void OnDestroy();
  void OnTimer(UINT_PTR id);
  void OnClose();
  void OnSize(UINT type, int cx, int cy);
  void OnPaint();
  LRESULT OnQueryDragIcon(WPARAM wParam, LPARAM lParam);
  LRESULT OnCopyData(WPARAM wParam, LPARAM lParam);
  LRESULT OnSkinCtrlNotify(WPARAM wParam, LPARAM lParam);
  LRESULT OnProcessIPCWnd(WPARAM wParam, LPARAM lParam);
  LRESULT OnProcessHeartBeat(WPARAM wParam, LPARAM lParam);
  LRESULT OnVellicorDeadLock(WPARAM wParam, LPARAM lParam);
  LRESULT OnWorkerEnded(WPARAM wParam, LPARAM lParam);
  LRESULT OnShowMainUI(WPARAM wParam, LPARAM lParam);
  LRESULT OnShowConfig(WPARAM wParam, LPARAM lParam);
  LRESULT OnToolCapture(WPARAM wParam, LPARAM lParam);
  LRESULT OnProcessDebug(WPARAM wParam, LPARAM lParam);
  LRESULT OnSwitchPage(WPARAM wParam, LPARAM lParam);
  LRESULT OnShowExpandButton(WPARAM wParam, LPARAM lParam);
  LRESULT OnToggleInfoPane(WPARAM wParam, LPARAM lParam);
  LRESULT OnDBClickCameraList(WPARAM wParam, LPARAM lParam);
  LRESULT OnInitCameraResult(WPARAM wParam, LPARAM lParam);
  LRESULT OnProcCmdLine(WPARAM wParam, LPARAM lParam);
  LRESULT OnStartPreviewCycle(WPARAM wParam, LPARAM lParam);
  LRESULT OnCellSelectCamera(WPARAM wParam, LPARAM lParam);
  LRESULT OnShowPTZPanel(WPARAM wParam, LPARAM lParam);
  LRESULT OnReInitMainUI(WPARAM wParam, LPARAM lParam);
  LRESULT OnWebSocketSend(WPARAM wParam, LPARAM lParam);
  LRESULT OnOpenLocalFileMsg(WPARAM wParam, LPARAM lParam);
  LRESULT OnRecordDownloadMsg(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  IPlayPage& Page(int type);
  static bool IsPlaybackType(int type) { return type == 0 || type == 6; }
  bool IsFromOwnImage(DWORD senderPid) const;
  bool IsFromDebugTool(HWND toolWnd, DWORD senderPid) const;
  void DispatchPlayRequest(int firstStart, int tagChanged);
  void QueueCamera(LAUNCH_CAMERA_INFO& entry);
  void StopEverything();
  void StopCellInWorker(int type, int cell);
  int MessageBoxText(const std::string& utf8Text, int mode);
  void CreateChildWindows();
  void MoveToOtherMonitor();
  void ApplyMultiMiniLayout();
  void PlaceExpandButton();
  void CheckHostWindow();
  void ReleaseSingletons();
  void SendToHost(UINT message, WPARAM wParam, LPARAM lParam);
  void PostToHost(UINT message, WPARAM wParam, LPARAM lParam);
  void OnSnapFile(const SNAP_FILE_INFO& file);
  void OnTalkResult(const TALK_RESULT_INFO& talk);
  void ShowInfoList(bool pictures);
  void TakeSessionCredentials(TASK_BEGIN_INFO& camera) const;
  void OnImpact(const IMPACT_RESULT_INFO& impact);
  void OnOpenLocalFile(const struct PICLIST_ITEM_INFO& item);
  void OnRecordDownload(const struct RECORD_SPAN_REQUEST& request);
  static void MessCallBack(const char* text, int32_t state);
  void StartWebSocket();

  MAINUI_PAGES m_pages;
  // Stand-ins for the pages the caller did not give.
  IPlayRealPage m_defaultLive;
  IPlayBackPage m_defaultPlayback;
  ICameraListWnd m_defaultCameraList;
  IPicListWnd m_defaultPicList;

  LAUNCH_REQUEST_INFO m_request;
  CRITICAL_SECTION m_requestLock;
  int m_nPrevReqType = 5;
  int m_nCurPage = 1;
  std::map<std::string, int> m_mapReplayIndexCode;
  std::unique_ptr<REPLAY_FILE_INFO> m_pReplay = std::make_unique<REPLAY_FILE_INFO>();
  int m_nMonitorCount = 0;
  RECT m_rcMonitor[5]{};
  RECT m_rcWork[5]{};

  // The program icon (resource 128): the window's big and small icon, drawn
  // while it is minimised and shown when it is dragged.
  HICON m_hIcon = 0;
  CSkinForm* m_pForm = nullptr;
  CSkinCtrl* m_pWndArea = nullptr;
  CSkinCtrl* m_pHwndInfoWnd = nullptr;
  CSkinCtrl* m_pInfoWnd = nullptr;
  CSkinCtrl* m_pHeadForm = nullptr;
  CSkinMenu* m_pMenu = nullptr;
  HWND m_hExpandWnd = 0;
  HWND m_hCameraListWnd = 0;
  HWND m_hPicListWnd = 0;
};
