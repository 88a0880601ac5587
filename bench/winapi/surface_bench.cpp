// Video frames drawn by one process into another's window: a 1920 x 1080
// 32-bit frame scaled with StretchDIBits into a 960 x 540 child of another
// process and presented (GetDC, StretchDIBits, ReleaseDC), beside the floor
// of the same work in one process (a plain copy of the frame plus the same
// scaling into a memory bitmap); and the snapshot of a 1920 x 1080 window
// whose 16 children another process drew into; and making a window while
// another process holds 1000 (the directory of windows).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "winapi/windows.h"

extern char** environ;

namespace {

constexpr UINT kDrawFrame = WM_USER + 1;

// A private window folder, so the benchmark meets no other program's windows.
struct PrivateFolder {
  PrivateFolder() {
    char pattern[] = "/tmp/kavrel-surface-bench-XXXXXX";
    if (mkdtemp(pattern) != nullptr) {
      path = pattern;
      setenv("KAVREL_WINAPI_DIR", pattern, 1);
    }
  }
  ~PrivateFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string path;
};
PrivateFolder g_folder;

struct PeerProcess {
  explicit PeerProcess(const char* role) {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::string program =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "bench_winapi_peer").string();
    std::string mode = role;
    char* argv[] = {program.data(), mode.data(), nullptr};
    posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    FILE* out = fdopen(fds[0], "r");
    unsigned value = 0;
    if (std::fscanf(out, "ready %u", &value) == 1) hwnd = value;
    std::fclose(out);
  }
  ~PeerProcess() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
  pid_t pid = -1;
  HWND hwnd = 0;
};

const std::vector<uint32_t>& Frame() {
  static const std::vector<uint32_t> frame(size_t(1920) * 1080, 0x336699u);
  return frame;
}

BITMAPINFO FrameInfo() {
  BITMAPINFO info{};
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 1920, -1080, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  return info;
}

// This process draws; the owner process composes in its own loop.
void BM_ForeignFrameIntoChild(benchmark::State& state) {
  PeerProcess owner("owner");
  if (owner.hwnd == 0) {
    state.SkipWithError("owner did not start");
    return;
  }
  BITMAPINFO info = FrameInfo();
  for (auto _ : state) {
    HDC dc = GetDC(owner.hwnd);
    RECT rc{};
    GetClientRect(owner.hwnd, &rc);
    StretchDIBits(dc, 0, 0, rc.right, rc.bottom, 0, 0, 1920, 1080, Frame().data(), &info, DIB_RGB_COLORS, SRCCOPY);
    if (ReleaseDC(owner.hwnd, dc) != 1) {
      state.SkipWithError("present failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ForeignFrameIntoChild)->UseRealTime()->Unit(benchmark::kMillisecond);

// The floor: the frame copied once, then scaled the same way into a bitmap.
void BM_LocalCopyAndScaleFloor(benchmark::State& state) {
  HDC mem = CreateCompatibleDC(0);
  HBITMAP bitmap = CreateCompatibleBitmap(mem, 960, 540);
  HGDIOBJ old = SelectObject(mem, bitmap);
  std::vector<uint32_t> copy(Frame().size());
  BITMAPINFO info = FrameInfo();
  for (auto _ : state) {
    std::memcpy(copy.data(), Frame().data(), copy.size() * 4);
    StretchDIBits(mem, 0, 0, 960, 540, 0, 0, 1920, 1080, copy.data(), &info, DIB_RGB_COLORS, SRCCOPY);
    benchmark::ClobberMemory();
  }
  SelectObject(mem, old);
  DeleteObject(bitmap);
  DeleteDC(mem);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LocalCopyAndScaleFloor)->UseRealTime()->Unit(benchmark::kMillisecond);

LRESULT PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { return DefWindowProcA(hwnd, msg, wParam, lParam); }

// A 1920 x 1080 window with a 4 x 4 wall of cells another process drew.
void BM_SnapshotWithSixteenForeignChildren(benchmark::State& state) {
  PeerProcess drawer("drawer");
  if (drawer.hwnd == 0) {
    state.SkipWithError("drawer did not start");
    return;
  }
  WNDCLASSA wc{};
  wc.lpfnWndProc = PlainProc;
  wc.lpszClassName = "BenchSurfaceWall";
  RegisterClassA(&wc);
  HWND top = CreateWindowExA(0, "BenchSurfaceWall", "", WS_POPUP | WS_VISIBLE, 0, 0, 1920, 1080, 0, 0, 0, nullptr);
  for (int i = 0; i < 16; ++i) {
    HWND cell = CreateWindowExA(0, "BenchSurfaceWall", "", WS_CHILD | WS_VISIBLE, (i % 4) * 480, (i / 4) * 270, 480, 270,
                                top, 0, 0, nullptr);
    SendMessageA(drawer.hwnd, kDrawFrame, static_cast<WPARAM>(cell), 0);
  }
  MSG m;
  while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  std::string path = g_folder.path + "/wall.png";
  for (auto _ : state) {
    if (!SaveWindowPng(top, path.c_str())) {
      state.SkipWithError("snapshot failed");
      break;
    }
  }
  DestroyWindow(top);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SnapshotWithSixteenForeignChildren)->UseRealTime()->Unit(benchmark::kMillisecond);

// A window made and destroyed while another process holds 1000 windows.
void BM_CreateWindowBesideAThousandForeignWindows(benchmark::State& state) {
  PeerProcess crowd("crowd");
  if (crowd.hwnd == 0) {
    state.SkipWithError("crowd did not start");
    return;
  }
  WNDCLASSA wc{};
  wc.lpfnWndProc = PlainProc;
  wc.lpszClassName = "BenchSurfaceWall";
  RegisterClassA(&wc);
  for (auto _ : state) {
    HWND w = CreateWindowExA(0, "BenchSurfaceWall", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    DestroyWindow(w);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CreateWindowBesideAThousandForeignWindows)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
