// The worker program: started by the client with its start line as the one
// argument, it serves the client window named there until told to quit or
// until that window is gone.
#include <cstdlib>
#include <string>
#include <thread>

#include "CVellicorWorker.h"
#include "VellicorSettings.h"
#include "VellicorStartLine.h"
#include "mirrel/mirrel.h"
#include "winapi/TestClock.h"
#include "winapi/gdiplus.h"

namespace {

// The test setting that makes the worker's clock run faster than real time.
void RunClockFaster(int rate) {
  TestClock_Enable(GetTickCount());
  std::thread([rate] {
    constexpr DWORD kStepMs = 10;
    for (;;) {
      Sleep(kStepMs);
      TestClock_Advance(kStepMs * static_cast<DWORD>(rate));
    }
  }).detach();
}

void FallSilentAfter(CVellicorWorker& worker, int milliseconds) {
  if (milliseconds == 0) {
    worker.PauseHeartBeat(TRUE);
    return;
  }
  std::thread([&worker, milliseconds] {
    Sleep(static_cast<DWORD>(milliseconds));
    worker.PauseHeartBeat(TRUE);
  }).detach();
}

}  // namespace

int main(int argc, char** argv) {
  // A worker inherits its client's environment; its log is its own.
  setenv("MIRREL_PROGRAM", "Vellicor", 1);
  mirrel_open("log4cxx.properties");
  std::string line;
  for (int i = 1; i < argc; ++i) line += (i > 1 ? " " : "") + std::string(argv[i]);
  VELLICOR_START_LINE start;
  if (!ParseStartLine(line, start)) {
    mirrel_write(5, "Vellicor", "<%d>\t<%s>,Bad start line %s", __LINE__, "main", line.c_str());
    return 2;
  }
  mirrel_write(3, "Vellicor", "<%d>\t<%s>,Vellicor start %s", __LINE__, "main", line.c_str());
  const VELLICOR_SETTINGS settings = ReadVellicorSettings();
  if (settings.clockRate > 1) RunClockFaster(settings.clockRate);
  ULONG_PTR gdiplus = 0;
  Gdiplus::GdiplusStartupInput input;
  Gdiplus::GdiplusStartup(&gdiplus, &input, nullptr);

  static CVellicorWorker worker(settings);
  worker.SetClientWnd(start.clientWnd);
  worker.SetProgramPath(argv[0]);
  if (settings.silentAfterMs >= 0) FallSilentAfter(worker, settings.silentAfterMs);
  const int result = worker.StartIPCRecv(start.clientWnd, start.processKey, nullptr);
  worker.EndPlaying();
  mirrel_write(3, "Vellicor", "<%d>\t<%s>,Vellicor end %d", __LINE__, "main", result);
  return result == 1 ? 0 : 1;
}
