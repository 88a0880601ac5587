// The plug-in's exports: its version and the interface table. Every slot
// runs whole under the plug-in lock, so the client's thread and a caller
// that pushes recorded video never meet inside the dialog object.
#include <exception>
#include <memory>

#include "pendrova/ToWallInstance.h"
#include "dovane/dovane.h"
#include "mirrel/mirrel.h"
#include "pendrova/CToWallWnd.h"
#include "winapi/exports.h"

namespace Pendrova {

namespace {

DOVANE_Mutex g_lock;
std::unique_ptr<CToWallWnd> g_dialog;

// The window first, then the object: its clean-up stops every wall playback.
void DropDialog() {
  if (g_dialog == nullptr) return;
  if (g_dialog->GetHWND() != 0) g_dialog->DestroyWindow();
  g_dialog.reset();
}

class Locked {
 public:
  Locked() { g_lock.Lock(); }
  ~Locked() { g_lock.Unlock(); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
};

}  // namespace

// No exception leaves the table: a dialog that cannot be made or cannot take
// the list (memory, most likely) is dropped, which frees what it took, and
// the failure is logged.
int Initialize(tagUITvwallListNode* first) {
  Locked locked;
  try {
    DropDialog();
    g_dialog = std::make_unique<CToWallWnd>();
    g_dialog->InitTvwallList(first);
    return 0;
  } catch (...) {
    try {
      g_dialog.reset();
      mirrel_write(5, "", "<%d>\t<%s>,Initalize failed", __LINE__, "Pendrova::Initialize");
    } catch (...) {
    }
    return -1;
  }
}

void Uninitialize() {
  Locked locked;
  DropDialog();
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

int ShowWndUI(HWND parent, const RECT* rect, TVWALL_PARAM_INFO* out, int* playbackHandle) {
  Locked locked;
  try {
    if (g_dialog == nullptr) g_dialog = std::make_unique<CToWallWnd>();
    // Each run makes its window: the window of the previous run ended with it.
    const RECT area = rect != nullptr ? *rect : RECT{0, 0, 800, 600};
    if (g_dialog->Create(parent, "\xC9\xCF\xC7\xBD", 0x80000000, 0, area) == 0) return -1;
    g_dialog->CenterWindow();
  } catch (const std::exception&) {
    mirrel_write(5, "", "<%d>\t<%s>,create CTvWallWnd exception", __LINE__, "Pendrova::ShowWndUI");
    if (g_dialog != nullptr) g_dialog->DestroyWindow();
    g_dialog.reset();
    return -1;
  }
  const int code = g_dialog->ShowModal();
  // Closing posts the window's end; it goes now, so a later call does not
  // run a window that is about to close. The object and its playbacks stay.
  g_dialog->DestroyWindow();
  if (code != CToWallWnd::kConfirmed) return -1;
  if (out != nullptr) g_dialog->GetResult(out);
  if (playbackHandle != nullptr) *playbackHandle = g_dialog->PlaybackHandle();
  return 0;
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
