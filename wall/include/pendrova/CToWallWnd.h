// The send-to-wall dialog's state and operations: the copy of the wall
// list, the binding of the wall server client, the start of the device SDK,
// the result record, and every wall playback it prepared.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "pendrova/TvwallListNode.h"
#include "grisholt/CWndBase.h"
#include "pendrova/TvwallParamInfo.h"
#include "pendrova/CToWallLayout.h"
#include "pendrova/CTvwallClient.h"
#include "pendrova/CTvwallPlayBack.h"
#include "pendrova/ToWallSelection.h"
#include "pendrova/TvwallRecords.h"
#include "winapi/wintypes.h"


class CSkinCtrl;

class CToWallWnd : public CWndBase {
 public:
  static constexpr int kConfirmed = 1;
  static constexpr int kCancelled = 2;
  static constexpr UINT WM_TOWALL_INIT_SELECT = 0x1E0;
  static constexpr UINT WM_TOWALL_SWITCHED = 0x1E1;

  CToWallWnd();
  ~CToWallWnd() override;
  CToWallWnd(const CToWallWnd&) = delete;
  CToWallWnd& operator=(const CToWallWnd&) = delete;

  void InitTvwallList(const tagUITvwallListNode* first);
  void ClearAll();
  void SetIndexCode(const std::string& code) { indexCode_ = code; }
  int StopRealPlay(TVWALL_PARAM_INFO wnd);
  int InputData(int handle, int type, BYTE* data, DWORD length);
  int StopPBToWall(int handle);
  int PauseToWall(int handle, int pause);
  int SpeedToWall(int handle, int speed);
  int ResetData(int handle);
  int GetPassiveStatus(int handle);
  void GetResult(TVWALL_PARAM_INFO* out) const;
  int PlaybackHandle() const { return reportHandle_; }

  // The wall switch: runs SwitcTvwall on its own thread and finishes on the
  // caller's in OnSwitchDone (the dialog posts that back to itself).
  bool TvWallSelectedChanged(int listIndex);
  void OnSwitchDone();
  // Buttons: the close code, or 0 while the dialog stays open.
  int OnSave();
  int OnCancel();

  LPCSTR GetWindowClassName() const override { return "CToWallWnd"; }
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hwnd) override;
  // The wall view, when the form has its host control.
  CToWallLayout* Layout() { return host_ != nullptr ? &layout_ : nullptr; }
  void RebuildLayout();
  static void ShowServerError(std::string text);

  const std::vector<tagUITvwallList>& Walls() const { return walls_; }
  CTvwallClient* Client() const { return client_; }
  int CurrentWallId() const { return currentWall_.load(); }
  ToWallSelection& Selection() { return selection_; }
  // The playback timings, "DefCfg.ini" beside the plug-in, section [Tvwall].
  static CTvwallPlayBack::Periods PlaybackPeriods();
  static int ClientType();
  static void WriteToLog(std::string text);
  void SetBoxOwner(HWND owner) { owner_ = owner; }
  // Waits for the running switch thread, if any.
  void JoinSwitch();

 private:
  struct Playback {
    std::unique_ptr<CTvwallPlayBack> object;
    CTvwallPlayBack::DataCallback callback = nullptr;
  };

  void OnCreate();
  void CreateLayoutWnd();
  bool AddTvWallList();
  LRESULT OnInitSelect();
  void OnButton(CSkinCtrl* control);
  void EnableControls(bool enable);
  int PB2Wall(int wall, int wnd);
  void ResetResult();
  void GetServerAddr(int listIndex);
  Playback* Find(int handle);

  std::string indexCode_;
  std::map<int, Playback> playbacks_;
  std::set<int> liveHandles_;
  std::vector<tagUITvwallList> walls_;
  bool sdkStarted_ = false;
  TVWALL_PARAM_INFO result_;
  int reportHandle_ = 0;
  int nextHandle_ = 1;
  int pendingIndex_ = -1;
  CTvwallClient* client_ = nullptr;
  std::atomic<int> currentWall_{0};
  std::atomic<int> currentIndex_{0};
  ToWallSelection selection_;
  CToWallLayout layout_{selection_};
  HWND owner_ = 0;
  CSkin* skin_ = nullptr;
  CSkinForm* form_ = nullptr;
  CSkinCtrl* close_ = nullptr;
  CSkinCtrl* save_ = nullptr;
  CSkinCtrl* cancel_ = nullptr;
  CSkinCtrl* host_ = nullptr;
  CSkinCtrl* combo_ = nullptr;
  void* busy_ = nullptr;
  std::unique_ptr<std::thread> switch_;
};

// The module path as the plug-in works with it: '/' separators (a network
// share keeps its "\\host\" prefix), no "//" or "/./", no trailing '/'
// except at a root.
std::string NormalizePath(const std::string& path);
