// Commands per second from this process (the client) to a running Vellicor
// worker: CWorkProcessMgr::SendCmd, with its table lookup, restart check and
// bounded send, beside the raw cross-process WM_COPYDATA round trip to the
// same receiving window. Run from the build's bin folder, where the worker
// program lies.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "protocol/PlaybackStartInfo.h"
#include "protocol/WorkCmd.h"
#include "core/WorkProcessMgr.h"
#include "ipc/IPCMessages.h"
#include "winapi/windows.h"

namespace fs = std::filesystem;

namespace {

HWND g_ipcWnd = 0;
int g_beats = 0;

LRESULT ClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PROCESS_IPCWND) {
    g_ipcWnd = static_cast<HWND>(lParam);
    return CWorkProcessMgr::GetInstance()->OnProcessIPCWnd(static_cast<int>(wParam), g_ipcWnd);
  }
  if (msg == WM_PROCESS_HEARTBEAT) {
    ++g_beats;
    return CWorkProcessMgr::GetInstance()->OnHeartBeat(static_cast<int>(wParam), static_cast<int>(lParam));
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

// A client folder with the worker program and its table, private folders
// for windows, named objects and logs, a client window and one worker.
class RunningWorker {
 public:
  RunningWorker() {
    char pattern[] = "/tmp/kavrel-worker-bench-XXXXXX";
    root_ = mkdtemp(pattern);
    for (const char* sub : {"windows", "objects", "logs", "Client/Vellicor"}) {
      fs::create_directories(root_ / sub);
      fs::permissions(root_ / sub, fs::perms::owner_all, fs::perm_options::replace);
    }
    setenv("KAVREL_WINAPI_DIR", (root_ / "windows").c_str(), 1);
    setenv("KAVREL_OBJECTS_DIR", (root_ / "objects").c_str(), 1);
    setenv("MIRREL_LOG_DIR", (root_ / "logs").c_str(), 1);
    fs::create_symlink(fs::read_symlink("/proc/self/exe").parent_path() / "Vellicor",
                       root_ / "Client/Vellicor/Vellicor");
    std::ofstream(root_ / "Client/WorkProcessInfo.xml")
        << "<WorkProcessStartInfo><WorkProcessItem parent=\"MainUI\"><Key>1</Key>"
           "<StartCheckName>Vellicor</StartCheckName><Path>Vellicor/Vellicor.exe</Path>"
           "<AutoStart>true</AutoStart></WorkProcessItem></WorkProcessStartInfo>";
    WNDCLASSA wc{};
    wc.lpfnWndProc = ClientProc;
    wc.lpszClassName = "WorkerBenchClient";
    RegisterClassA(&wc);
    client_ = CreateWindowExA(0, "WorkerBenchClient", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
    CWorkProcessMgr::GetInstance()->InitProcess(client_, (root_ / "Client").string() + "/");
    for (int i = 0; i < 5000 && (g_ipcWnd == 0 || g_beats == 0); ++i) {
      Pump();
      Sleep(1);
    }
  }
  ~RunningWorker() {
    CWorkProcessMgr::GetInstance()->QuitAllProcess();
    CWorkProcessMgr::ReleaseInstance();
    DestroyWindow(client_);
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  bool Ready() const { return g_ipcWnd != 0; }

 private:
  fs::path root_;
  HWND client_ = 0;
};

RunningWorker& Worker() {
  static RunningWorker worker;
  return worker;
}

// Command 8 carries 4 bytes, command 7 a whole download record; the worker
// only logs both.
std::vector<char> Payload(int cmd) { return std::vector<char>(static_cast<size_t>(WorkCmdPayloadSize(cmd)), 1); }

void BM_SendCmdThroughTheManager(benchmark::State& state) {
  if (!Worker().Ready()) return state.SkipWithError("the worker did not come up");
  const int cmd = static_cast<int>(state.range(0));
  std::vector<char> payload = Payload(cmd);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        CWorkProcessMgr::GetInstance()->SendCmd(1, cmd, payload.data(), static_cast<int>(payload.size())));
    Pump();  // heartbeats keep the worker counted alive
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(payload.size()));
}
BENCHMARK(BM_SendCmdThroughTheManager)->Arg(PLAY_CMD_DOWNLOAD_CTRL)->Arg(PLAY_CMD_DOWNLOAD)->UseRealTime();

void BM_RawCopyDataRoundTrip(benchmark::State& state) {
  if (!Worker().Ready()) return state.SkipWithError("the worker did not come up");
  const int cmd = static_cast<int>(state.range(0));
  std::vector<char> payload = Payload(cmd);
  COPYDATASTRUCT envelope{static_cast<ULONG_PTR>(cmd), static_cast<DWORD>(payload.size()), payload.data()};
  for (auto _ : state) {
    benchmark::DoNotOptimize(SendMessageA(g_ipcWnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&envelope)));
    Pump();
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(payload.size()));
}
BENCHMARK(BM_RawCopyDataRoundTrip)->Arg(PLAY_CMD_DOWNLOAD_CTRL)->Arg(PLAY_CMD_DOWNLOAD)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
