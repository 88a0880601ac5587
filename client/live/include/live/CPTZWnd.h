// CPTZWnd: the live page's PTZ panel. Every action becomes a PTZ_CMD_INFO
// handed to the live page (message 2125), which checks the cell again and
// talks to the worker; the panel keeps per-camera cruise and locus state so
// that it survives switching cells, and mirrors the cell's flags into the
// play cell (12027).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "gemmroth/gemmroth.h"
#include "grisholt/CWndBase.h"
#include "live/CPtzLockWnd.h"
#include "ossimar/ThreadLoop.h"
#include "plugin/PtzRecords.h"

class CSkinCtrl;
class CSkinForm;

constexpr UINT WM_PTZ_COMMAND = 2125;       // wParam PTZ_CMD_INFO*, lParam the cell index
constexpr UINT WM_PTZ_CRUISE_QUERY = 2126;  // wParam CRUISE_QUERY_PARAM*, lParam the cell index
constexpr UINT WM_PTZ_CRUISE_SET = 2127;    // wParam CRUISE_PATH_INFO*, lParam the cell index
constexpr UINT WM_PTZ_PANEL_STATE = 2144;   // wParam PTZ_PANEL_STATE*
constexpr UINT WM_PTZ_CRUISE_EDIT = 2145;   // lParam CRUISE_RESULT_INFO* (the worker's points)
constexpr UINT WM_PTZ_REVERT = 2146;        // wParam the failed command code
constexpr UINT WM_PTZ_MOVED = 2147;         // wParam const char* camera index code
constexpr UINT WM_PTZ_LISTS_LOADED = 5024;  // wParam PTZ_LISTS_RESULT*, the receiver's

// The two name lists of one camera, made on the panel's task thread.
struct PTZ_LISTS_RESULT {
  char indexCode[128] = {};
  std::vector<CMS_PRESETINFO> presets;  // kind 0
  std::vector<CMS_PRESETINFO> cruises;  // kind 1
};

// The records of a service answer ("rows" of "row" elements), in order; an
// empty list for an empty or unreadable answer.
std::vector<CMS_PRESETINFO> ParsePtzRows(const std::string& answer);

struct PTZ_PANEL_STATE {
  std::string indexCode;
  std::string platformCode;
  std::string cameraName;
  std::string extraText;
  int cellIndex = -1;
  uint8_t zoom3D = 0;
  uint8_t lock = 0;
  uint8_t autoScan = 0;
  uint8_t locusRecording = 0;
  uint8_t locusPlaying = 0;
  uint8_t privilege = 0;
  uint8_t playing = 0;
  uint8_t light = 0;
  uint8_t wiper = 0;
  HWND cellWnd = 0;
  int cascadeLevel = 0;
  uint8_t reload = 1;
};

class CPTZWnd : public CWndBase {
 public:
  static constexpr int kWidth = 223;
  static constexpr int kHeight = 255;

  ~CPTZWnd() override;
  LPCSTR GetWindowClassName() const override { return "CPTZWnd"; }
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Created hidden, owned by the live page, which receives the commands.
  bool CreatePanel(HWND livePage);
  void ShowPanel(HWND mainWnd);
  // Bottom-right corner of the main window's client area, in screen terms.
  void PlacePanel(HWND mainWnd);
  void ApplyPanelState(const PTZ_PANEL_STATE& state);

  // The video-management service the lists come from.
  const std::string& VmsAddress() const { return m_vmsAddress; }
  bool VmsHttps() const { return m_vmsHttps != 0; }
  int VmsPort() const { return m_vmsPort; }
  CPtzLockWnd& LockWnd() { return m_lockWnd; }
  // Starts loading the lists of the panel's camera; a load still waiting
  // is dropped.
  void ReloadPtzLists();
  const std::vector<CMS_PRESETINFO>& Presets() const { return m_presets; }
  const std::vector<CMS_PRESETINFO>& Cruises() const { return m_cruises; }

 private:
  CSkinCtrl* Find(const char* name) const;
  CSkinCtrl* FindIn(CSkinCtrl* frame, const char* name) const;
  void LookUpControls();
  void OnControlClick(CSkinCtrl* ctrl);
  void SendMoveCommand(CSkinCtrl* ctrl, int action);
  void SendPtz(int command, int action, int param = -1, int speed = -2, int lockSeconds = 0);
  void PostCellFlag(int code, LPARAM value = 0);
  bool Refused(bool allowed);
  bool FreshPrivilege() const;
  void ShowPtzStopped();
  void ShowCruiseStopped();
  void ShowLocusStopped();
  void TurnAutoScanOff();
  void ValidatePresetEdit();
  void ValidateCruiseEdit();
  void OnSlider(int position);
  void OnComboSelected(CSkinCtrl* combo);
  void OnRevert(int command);
  void Reapply();
  void ReadVmsServer();
  void SetLockLabel();
  void OnPtzListsLoaded(PTZ_LISTS_RESULT* result);
  bool EditorAllowed();
  void OpenPresetEditor();
  void AskCruisePoints();
  void OpenCruiseEditor(const CRUISE_RESULT_INFO& answer);
  void FillPresetCombo(const std::vector<CMS_PRESETINFO>& list);
  void FillCruiseCombo(const std::vector<CMS_PRESETINFO>& list);
  int GetPresetNumber() const;
  int GetCruiseNumber() const;

  bool ClickRadio(CSkinCtrl* ctrl);
  bool ClickLocusRecord(CSkinCtrl* ctrl);
  bool ClickLock(CSkinCtrl* ctrl);
  bool ClickPresetCall(CSkinCtrl* ctrl);
  bool ClickCruiseRun(CSkinCtrl* ctrl);
  bool ClickSwitch(CSkinCtrl* ctrl);
  void ClickAutoScan();
  void ClickLocusRun();

  CSkinForm* m_form = nullptr;
  CSkinCtrl* m_frame = nullptr;
  CSkinCtrl* m_presetFrame = nullptr;
  CSkinCtrl* m_cruiseFrame = nullptr;
  CSkinCtrl* m_locusFrame = nullptr;
  CSkinCtrl* m_presetCall = nullptr;
  CSkinCtrl* m_presetSet = nullptr;
  CSkinCtrl* m_presetCombo = nullptr;
  CSkinCtrl* m_presetEdit = nullptr;
  CSkinCtrl* m_cruiseRun = nullptr;
  CSkinCtrl* m_cruiseSet = nullptr;
  CSkinCtrl* m_cruiseCombo = nullptr;
  CSkinCtrl* m_cruiseEdit = nullptr;
  CSkinCtrl* m_locusRun = nullptr;
  CSkinCtrl* m_locusStart = nullptr;
  CSkinCtrl* m_locusStop = nullptr;

  PTZ_PANEL_STATE m_state;
  CPtzLockWnd m_lockWnd;
  std::string m_vmsAddress;
  uint8_t m_vmsHttps = 0;
  int m_vmsPort = 0;
  std::map<std::string, std::string> m_runningCruise;
  std::map<std::string, int> m_locus;  // 0 idle, 1 recording, 2 playing
  HWND m_livePage = 0;
  std::vector<CMS_PRESETINFO> m_presets;
  std::vector<CMS_PRESETINFO> m_cruises;
  // Declared last, destroyed first: the task thread ends before the rest goes.
  ossimar::ThreadLoop m_loop;
  bool m_loopStarted = false;
};
