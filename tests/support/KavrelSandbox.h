// A private machine for the client program's tests: its own windows, named
// objects, registry, log and per-user folders, and a program folder holding
// a copy of the built client, the skin and the worker program, with every
// started process ended at the end.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "winapi/windows.h"

class KavrelSandbox {
 public:
  KavrelSandbox();
  ~KavrelSandbox();
  KavrelSandbox(const KavrelSandbox&) = delete;
  KavrelSandbox& operator=(const KavrelSandbox&) = delete;

  const std::filesystem::path& Root() const { return root_; }
  std::filesystem::path ProgramFolder() const { return root_ / "prog"; }
  std::filesystem::path StateFolder() const { return root_ / "state"; }
  // Lets the program find its worker program through "WorkProcessInfo.xml".
  void AddWorker();
  // The worker the client starts instead is the test's record worker: it
  // registers and beats and sends what SendFromWorker asks of it.
  void AddRecordWorker();
  // Has the record worker send a WM_COPYDATA record to the client window;
  // the send's result, or -1 when the worker has not answered within limitMs
  // (0 at once for limitMs 0: the test pumps its own windows meanwhile).
  long long SendFromWorker(unsigned long long tag, const void* record, size_t size, int limitMs = 20000);
  // Has it post `message` to the client window.
  void PostFromWorker(unsigned message, unsigned long long wParam, long long lParam);
  void RemoveSkin();
  // Installs the client's URL handler for the sandbox's copy of the client,
  // as xdg-open on the display of DISPLAY finds it; the script's exit code.
  int InstallUrlHandler();

  // Starts the client with one argument; its log is "<name>.log".
  pid_t Start(const std::string& argument, const std::string& name);
  // Starts a copy of any program of the machine under another name.
  pid_t StartCopy(const std::string& program, const std::string& name, const std::vector<std::string>& args);
  // Starts a program as it is, from the sandbox; the clients it starts log to "<name>.log".
  pid_t Spawn(const std::filesystem::path& program, const std::string& name, const std::vector<std::string>& args);
  // The exit code, or -1 when the process has not ended within limitMs.
  int WaitExit(pid_t pid, int limitMs);
  static bool IsAlive(pid_t pid);
  // The process's arguments, each ended by a zero byte; empty once it has gone.
  static std::string CommandLine(pid_t pid);
  // The running worker processes started from this program folder.
  std::vector<pid_t> Workers() const;
  // Every process started from the program folder that still runs.
  std::vector<pid_t> LeftBehind() const;

  std::string LogOf(const std::string& name) const;
  std::string WorkerLog() const { return LogOf("Vellicor"); }
  bool WaitFor(const std::function<bool()>& done, int limitMs = 20000) const;
  bool WaitForLog(const std::string& name, const std::string& text, int limitMs = 20000) const;
  // The client's main dialog, found by its title.
  HWND MainWindow() const;

 private:
  // The running processes whose command line names `program`.
  static std::vector<pid_t> RunningFrom(const std::filesystem::path& program);

  std::filesystem::path root_;
  std::vector<pid_t> started_;
};

// Counts the lines of a text holding `what`.
int CountOf(const std::string& text, const std::string& what);
