// The client side of the worker tests: a private set of folders (windows,
// named objects, logs, the client's program folder with its
// WorkProcessInfo.xml and the worker program), a client window that answers
// the worker channel as the client's dialogs do and keeps what arrives.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/WorkProcessInfo.h"
#include "protocol/WorkProcessSharedEntry.h"
#include "winapi/windows.h"

class CWorkProcessMgr;

struct ReceivedMsg {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

struct ReceivedCopyData {
  ULONG_PTR id;
  std::string bytes;
};

class WorkerClient {
 public:
  // `folder` becomes the client's program folder; its Vellicor/Vellicor.exe
  // names the built worker program.
  explicit WorkerClient(const std::filesystem::path& folder);
  ~WorkerClient();

  HWND Wnd() const { return hwnd_; }
  std::string Folder() const { return folder_.string() + "/"; }
  void WriteTable(const std::string& items);
  // A "KavrelConfig.xml" naming the client's picture and clip folders.
  void WriteSnapConfig(const std::string& pictureFolder, const std::string& recordFolder);
  static std::string Item(int key, bool autoStart);
  void DestroyWnd();

  // Handles this thread's messages until done() holds or limitMs of real time pass.
  bool PumpUntil(const std::function<bool()>& done, DWORD limitMs = 10000);
  bool HasMsg(UINT msg, WPARAM wParam) const;
  const ReceivedMsg* FindMsg(UINT msg) const;
  const ReceivedCopyData* FindCopyData(ULONG_PTR id) const;

  std::vector<ReceivedMsg> msgs;
  std::vector<ReceivedCopyData> copyData;
  std::vector<int> workerPids;  // every worker that beat, in order
  std::vector<int> registeredKeys;
  int deadlocks = 0;
  bool restartOnDeadlock = false;
  // Called with each WM_COPYDATA once it is kept, before the window answers
  // it: the sender waits meanwhile.
  std::function<void(const ReceivedCopyData&)> onCopyData;

 private:
  static LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);

  std::filesystem::path folder_;
  HWND hwnd_ = 0;
};

// The sandbox of this test process, with the worker's logs in its "logs".
const std::filesystem::path& TestRoot();
// True once the process has ended (or cannot be opened), within limitMs.
bool WaitProcessGone(int pid, DWORD limitMs);
// The worker log of this test process.
std::string ReadWorkerLog();
// Stops the process (SIGSTOP) at a moment it holds no file lock, as a program
// hung in its own code would be. Stopped inside a window call it would keep
// the window layer's index locked, and every window call of every process on
// the session would wait behind it. Retries within limitMs.
::testing::AssertionResult HoldProcess(int pid, DWORD limitMs = 10000);

// Starts a helper program built beside the test with its output into a pipe,
// and reads the first line it prints (empty if it printed none before it
// ended). Returns its id, -1 if it could not start.
pid_t StartHelper(const std::string& name, const std::vector<std::string>& args, std::string* firstLine);

// A client in a process of its own (the helper program
// vellicor_test_client), started with the test's folders and killed when it
// goes. It is ready once its first worker has beaten.
class OtherClient {
 public:
  explicit OtherClient(const std::string& folder);
  ~OtherClient() { Kill(); }
  void Kill();
  pid_t pid() const { return pid_; }
  HWND hwnd() const { return hwnd_; }
  int workerPid() const { return workerPid_; }

 private:
  pid_t pid_ = -1;
  HWND hwnd_ = 0;
  int workerPid_ = -1;
};

// The 64 entries of the table shared by the client processes; empty when it does not exist.
std::vector<WORK_PROCESS_SHARED_ENTRY> ReadSharedTable();

// A test with a client of its own in a folder named after the test, and the
// worker settings of the environment cleared.
class WorkerFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  CWorkProcessMgr& Mgr();
  // Starts the auto-start worker of key 1 and waits for its registration and first beat.
  void StartWorker();
  WORK_PROCESS_INFO Entry(int key = 1);

  std::unique_ptr<WorkerClient> client_;
};
