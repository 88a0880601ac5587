// The worker program Vellicor as a second process: the client's worker
// manager starts it from a "WorkProcessInfo.xml", the worker registers and
// beats, takes a live start and a snapshot and answers both, and quits on
// command.
#include <cstdlib>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "DemoRunner.h"
#include "DemoSections.h"
#include "DemoTempFolder.h"
#include "codepage/codepage.h"
#include "core/RealPlayStartInfo.h"
#include "core/SnapshotParam.h"
#include "core/WorkCmd.h"
#include "core/WorkProcessMgr.h"
#include "core/WorkResultInfo.h"
#include "core/WorkResultMsg.h"
#include "ipc/IPCMessages.h"
#include "winapi/windows.h"

namespace fs = std::filesystem;

namespace {

const char kClientClass[] = "KavrelDemoWorkerClient";
constexpr int kPlayWorker = 1;
constexpr int kCellKey = 200;  // live cell 0
constexpr DWORD kWaitMs = 10000;

// What the client window has been told, as the client's dialogs would hear it.
struct ClientLog {
  std::vector<int> registered;
  std::vector<int> heartbeats;  // worker process ids
  std::vector<std::pair<UINT, LPARAM>> results;
  std::vector<SNAP_FILE_INFO> snapshots;
};
ClientLog* g_log = nullptr;

LRESULT ClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  CWorkProcessMgr* mgr = CWorkProcessMgr::GetInstance();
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

bool PumpUntil(const std::function<bool()>& done) {
  for (DWORD waited = 0; waited < kWaitMs; waited += 5) {
    MSG m;
    while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    if (done()) return true;
    Sleep(5);
  }
  return done();
}

// The client's program folder: its worker table and the worker program
// where the table says it is.
void MakeProgramFolder(const fs::path& folder) {
  fs::create_directories(folder / "Vellicor");
  const fs::path worker = fs::read_symlink("/proc/self/exe").parent_path() / "Vellicor";
  DemoExpect(fs::exists(worker), "the worker program is not built beside kavrel_demo");
  fs::create_symlink(worker, folder / "Vellicor" / "Vellicor");
  std::ofstream(folder / "WorkProcessInfo.xml")
      << "<WorkProcessStartInfo><WorkProcessItem parent=\"MainUI\"><Key>1</Key>"
         "<StartCheckName>Vellicor</StartCheckName><Path>Vellicor/Vellicor.exe</Path>"
         "<AutoStart>true</AutoStart></WorkProcessItem></WorkProcessStartInfo>";
}

void DriveWorker(DemoOutput& out, HWND client, const std::string& programFolder, ClientLog& log) {
  CWorkProcessMgr* mgr = CWorkProcessMgr::GetInstance();
  DemoExpect(mgr->InitProcess(client, programFolder) == 1, "the worker table was not read");
  DemoExpect(PumpUntil([&] { return !log.registered.empty() && !log.heartbeats.empty(); }),
             "the worker did not register and beat");
  out.Line("   worker key %d registered, heartbeat from process %d", log.registered[0], log.heartbeats[0]);

  REALPLAY_START_INFO live;
  live.windowKey = kCellKey;
  live.resultWnd = client;
  codepage::CopyField(live.camera.indexCode, "cam-0001");
  codepage::CopyField(live.camera.serviceAddress, "10.0.0.6");
  live.camera.servicePort = 554;
  DemoExpect(mgr->SendCmd(kPlayWorker, PLAY_CMD_REALPLAY_START, &live, sizeof live) == 1, "the live start was not sent");
  DemoExpect(PumpUntil([&] { return !log.results.empty(); }), "no live start result");
  out.Line("   live start of cam-0001 in cell key %d: result %ld (0 = playing)", kCellKey,
           static_cast<long>(log.results[0].second));

  SNAPSHOT_PARAM snap;
  snap.windowKey = kCellKey;
  snap.resultWindow = client;
  codepage::CopyField(snap.folder, out.Folder().string());
  codepage::CopyField(snap.cameraName, codepage::Utf8ToGbk("东门入口"));
  snap.useFileName = 1;
  codepage::CopyField(snap.fileName, "worker_snapshot.jpg");
  DemoExpect(mgr->SendCmd(kPlayWorker, PLAY_CMD_SNAPSHOT, &snap, sizeof snap) == 1, "the snapshot was not sent");
  DemoExpect(PumpUntil([&] { return !log.snapshots.empty(); }), "no snapshot record");
  const SNAP_FILE_INFO& file = log.snapshots[0];
  const fs::path picture = fs::path(file.folder) / file.fileName;
  out.Line("   snapshot answered: %s", picture.c_str());
  out.NoteFile(picture.string(), "the worker's test picture");
}

// The commands the worker logged as it decoded them (it inherits the log folder).
void ShowWorkerLog(DemoOutput& out) {
  std::ifstream log(out.Folder() / "logs" / "Vellicor.log");
  std::string line;
  while (std::getline(log, line)) {
    const size_t cmd = line.find(">,Cmd ");
    if (cmd == std::string::npos) continue;
    const size_t end = line.find(')', cmd);
    out.Line("   worker log: %s", line.substr(cmd + 2, end == std::string::npos ? 60 : end - cmd - 1).c_str());
  }
}

}  // namespace

void ShowWorker(DemoOutput& out) {
  // This section shows the channel with the worker's test picture; its
  // camera is no camera of the testbed.
  setenv("VELLICOR_TEST_PICTURE", "1", 1);
  DemoTempFolder scratch;
  MakeProgramFolder(scratch.Path());
  WNDCLASSA wc{};
  wc.lpfnWndProc = ClientProc;
  wc.lpszClassName = kClientClass;
  RegisterClassA(&wc);
  HWND client = CreateWindowExA(0, kClientClass, "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  DemoExpect(client != 0, "no client window");
  ClientLog log;
  g_log = &log;
  std::string failure;
  try {
    DriveWorker(out, client, scratch.Path().string() + "/", log);
  } catch (const std::exception& e) {
    failure = e.what();
  }
  WORK_PROCESS_INFO info;
  CWorkProcessMgr* mgr = CWorkProcessMgr::GetInstance();
  const bool known = mgr->FindProcess(kPlayWorker, info) != 0 && info.nProcessId > 0;
  mgr->QuitAllProcess();
  bool gone = true;
  if (known) {
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, static_cast<DWORD>(info.nProcessId));
    gone = process == 0 || WaitForSingleObject(process, kWaitMs) == WAIT_OBJECT_0;
    if (process != 0) CloseHandle(process);
    if (!gone) mgr->TerminateProcessById(info.nProcessId);
    out.Line("   worker process %d %s", info.nProcessId, gone ? "quit on command 0" : "had to be ended");
  }
  g_log = nullptr;
  DestroyWindow(client);
  UnregisterClassA(kClientClass, 0);
  CWorkProcessMgr::ReleaseInstance();
  ShowWorkerLog(out);
  unsetenv("VELLICOR_TEST_PICTURE");
  DemoExpect(failure.empty(), failure);
  DemoExpect(gone, "the worker did not quit");
}
