// The plug-in's exports: its version and the interface table. Every slot
// runs whole under the plug-in lock, so the client's thread and a caller
// that pushes recorded video never meet inside the dialog object.
#include <memory>

#include "core/ToWallInstance.h"
#include "dovane/dovane.h"
#include "pendrova/CToWallWnd.h"
#include "winapi/exports.h"

namespace Pendrova {

namespace {

DOVANE_Mutex g_lock;
std::unique_ptr<CToWallWnd> g_dialog;

class Locked {
 public:
  Locked() { g_lock.Lock(); }
  ~Locked() { g_lock.Unlock(); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
};

}  // namespace

int Initialize(tagUITvwallListNode* first) {
  Locked locked;
  g_dialog.reset();
  g_dialog = std::make_unique<CToWallWnd>();
  g_dialog->InitTvwallList(first);
  return 0;
}

void Uninitialize() {
  Locked locked;
  g_dialog.reset();
}

int SetText(const char* cameraIndexCode) {
  Locked locked;
  if (g_dialog == nullptr) return -1;
  g_dialog->SetIndexCode(cameraIndexCode == nullptr ? "" : cameraIndexCode);
  // The text is stored; callers do not read this result.
  return -1;
}

int StopRealPlay(TVWALL_PARAM_INFO wnd) {
  Locked locked;
  return g_dialog == nullptr ? -1 : g_dialog->StopRealPlay(wnd);
}

int ShowWndUI(HWND, const RECT*, TVWALL_PARAM_INFO*, int*) {
  Locked locked;
  if (g_dialog == nullptr) g_dialog = std::make_unique<CToWallWnd>();
  // The dialog's window is not part of this build: no target can be chosen.
  return -1;
}

int InputData(int handle, int type, BYTE* data, DWORD length) {
  Locked locked;
  return g_dialog == nullptr ? -1 : g_dialog->InputData(handle, type, data, length);
}

int StopPBToWall(int handle) {
  Locked locked;
  return g_dialog == nullptr ? -1 : g_dialog->StopPBToWall(handle);
}

int SpeedToWall(int handle, int speed) {
  Locked locked;
  return g_dialog == nullptr ? -1 : g_dialog->SpeedToWall(handle, speed);
}

int GetPassiveStatus(int handle) {
  Locked locked;
  return g_dialog == nullptr ? -1 : g_dialog->GetPassiveStatus(handle);
}

int PauseToWall(int handle, int pause) {
  Locked locked;
  return g_dialog == nullptr ? -1 : g_dialog->PauseToWall(handle, pause);
}

int ResetData(int handle) {
  Locked locked;
  return g_dialog == nullptr ? -1 : g_dialog->ResetData(handle);
}

ToWallInstance ToWallInstance = {Initialize,   Uninitialize, SetText,          StopRealPlay, ShowWndUI, InputData,
                                 StopPBToWall, SpeedToWall,  GetPassiveStatus, PauseToWall,  ResetData};

}  // namespace Pendrova

KAVREL_API const char* GetDllVersion() { return "V1.0.0"; }
KAVREL_API ToWallInstance* GetToWallInstance() { return &Pendrova::ToWallInstance; }

KAVREL_ORDINAL_TABLE(KAVREL_ORDINAL(1, GetDllVersion), KAVREL_ORDINAL(2, GetToWallInstance))
