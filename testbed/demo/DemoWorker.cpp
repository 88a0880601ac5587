/*
 * Plays the client's part towards one worker process. A program folder is laid out first; Start
 * then gives the window and that folder to CWorkProcessMgr and pumps messages until the worker has
 * registered and beaten. Proc runs out of that pump, passing registrations and heartbeats on to
 * the manager and noting what it hears in the log that callers wait on with PumpUntil. Quit is a
 * separate step that the destructor does not take, so callers need to run it first.
 */
#include "DemoWorker.h"

#include <cstring>
#include <fstream>

#include "DemoRunner.h"
#include "common/AdmitMessages.h"
#include "core/WorkProcessMgr.h"
#include "protocol/WorkResultMsg.h"
#include "ipc/IPCMessages.h"

namespace fs = std::filesystem;

namespace {

const char kClientClass[] = "KavrelDemoWorkerClient";
// Proc is static and gets no object, so it finds the log through this pointer; that allows one
// live client at a time.
DemoClientLog* g_log = nullptr;

}  // namespace

void MakeDemoProgramFolder(const fs::path& folder) {
  fs::create_directories(folder / "Vellicor");
  const fs::path worker = fs::read_symlink("/proc/self/exe").parent_path() / "Vellicor";
  DemoExpect(fs::exists(worker), "the worker program is not built beside kavrel_demo");
  // Throws if the link already exists, so each call needs a fresh folder.
  fs::create_symlink(worker, folder / "Vellicor" / "Vellicor");
  std::ofstream(folder / "WorkProcessInfo.xml")
      << "<WorkProcessStartInfo><WorkProcessItem parent=\"MainUI\"><Key>1</Key>"
         "<StartCheckName>Vellicor</StartCheckName><Path>Vellicor/Vellicor.exe</Path>"
         "<AutoStart>true</AutoStart></WorkProcessItem></WorkProcessStartInfo>";
}

DemoWorkerClient::DemoWorkerClient() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = kClientClass;
  RegisterClassA(&wc);
  hwnd_ = CreateWindowExA(0, kClientClass, "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  DemoExpect(hwnd_ != 0, "no client window");
  // It is the live page too, which the worker tells the start's result.
  AdmitMessages(hwnd_, {WM_PLAY_START_RESULT});
  // Set last, so that a constructor that throws leaves no pointer to a dead log.
  g_log = &log_;
}

DemoWorkerClient::~DemoWorkerClient() {
  g_log = nullptr;
  DestroyWindow(hwnd_);
  UnregisterClassA(kClientClass, 0);
  CWorkProcessMgr::ReleaseInstance();
}

LRESULT DemoWorkerClient::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  CWorkProcessMgr* mgr = CWorkProcessMgr::GetInstance();
  // Messages that arrive while the window is being created or destroyed find no log and get the
  // default handling.
  if (g_log == nullptr) return DefWindowProcA(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_PROCESS_IPCWND:
      g_log->registered.push_back(static_cast<int>(wParam));
      return mgr->OnProcessIPCWnd(static_cast<int>(wParam), static_cast<HWND>(lParam));
    case WM_PROCESS_HEARTBEAT:
      g_log->heartbeats.push_back(static_cast<int>(lParam));
      mgr->OnHeartBeat(static_cast<int>(wParam), static_cast<int>(lParam));
      return 0;
    case WM_PLAY_START_RESULT:
      g_log->results.push_back({msg, lParam});
      return 0;
    case WM_COPYDATA: {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      // The size has to match exactly before the bytes are copied into the struct; other blocks
      // are answered with 1 too, but not logged.
      if (data->dwData == PLAY_COPYDATA_SNAPFILE && data->cbData == sizeof(SNAP_FILE_INFO)) {
        SNAP_FILE_INFO file;
        std::memcpy(&file, data->lpData, sizeof file);
        g_log->snapshots.push_back(file);
      }
      return 1;
    }
    default:
      return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}

void DemoWorkerClient::Start(const std::string& programFolder) {
  DemoExpect(CWorkProcessMgr::GetInstance()->InitProcess(hwnd_, programFolder) == 1, "the worker table was not read");
  DemoExpect(PumpUntil([&] { return !log_.registered.empty() && !log_.heartbeats.empty(); }),
             "the worker did not register and beat");
}

bool DemoWorkerClient::PumpUntil(const std::function<bool()>& done, DWORD limitMs) {
  // Only the sleeps are counted, so the default 10000 means up to 2000 rounds of 5 ms plus the
  // time the handlers take. A condition that stays false makes this a plain wait that still serves
  // the window.
  for (DWORD waited = 0; waited < limitMs; waited += 5) {
    MSG m;
    while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    if (done()) return true;
    Sleep(5);
  }
  return done();
}

void DemoWorkerClient::Quit(DemoOutput& out, bool strict) {
  WORK_PROCESS_INFO info;
  CWorkProcessMgr* mgr = CWorkProcessMgr::GetInstance();
  const bool known = mgr->FindProcess(kDemoPlayWorker, info) != 0 && info.nProcessId > 0;
  mgr->QuitAllProcess();
  if (!known) return;
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, static_cast<DWORD>(info.nProcessId));
  // A process that can no longer be opened counts as gone; otherwise it gets ten seconds to end.
  const bool gone = process == 0 || WaitForSingleObject(process, 10000) == WAIT_OBJECT_0;
  if (process != 0) CloseHandle(process);
  if (!gone) mgr->TerminateProcessById(info.nProcessId);
  out.Line("   worker process %d %s", info.nProcessId, gone ? "quit on command 0" : "had to be ended");
  if (strict) DemoExpect(gone, "the worker did not quit");
}
