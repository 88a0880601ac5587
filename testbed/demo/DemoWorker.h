// The client side of the demo's worker sections: a client window that hears
// what the worker tells the client's dialogs, the program folder the worker
// manager starts the worker from, and the worker's end.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "DemoOutput.h"
#include "protocol/WorkResultInfo.h"
#include "winapi/windows.h"

constexpr int kDemoPlayWorker = 1;

// What the client window has been told.
struct DemoClientLog {
  std::vector<int> registered;
  std::vector<int> heartbeats;  // worker process ids
  std::vector<std::pair<UINT, LPARAM>> results;
  std::vector<SNAP_FILE_INFO> snapshots;
};

// The client's program folder: its worker table and the worker program
// where the table says it is.
void MakeDemoProgramFolder(const std::filesystem::path& folder);

class DemoWorkerClient {
 public:
  DemoWorkerClient();
  ~DemoWorkerClient();
  DemoWorkerClient(const DemoWorkerClient&) = delete;
  DemoWorkerClient& operator=(const DemoWorkerClient&) = delete;

  HWND Wnd() const { return hwnd_; }
  const DemoClientLog& Log() const { return log_; }
  // Starts the worker of the folder's table and waits until it registered and beat.
  void Start(const std::string& programFolder);
  bool PumpUntil(const std::function<bool()>& done, DWORD limitMs = 10000);
  // Command 0 to the worker; the worker is ended if it does not quit, which
  // fails the section when `strict`.
  void Quit(DemoOutput& out, bool strict = true);

 private:
  static LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  HWND hwnd_ = 0;
  DemoClientLog log_;
};
