// The local platform program as a second process of a test: started from
// a sandbox with every port chosen at run time, its ports and launch links
// read from the state file it writes once everything listens, and the
// requests its stand-ins saw read from its journal.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

class KavrelSandbox;

class PlatformProcess {
 public:
  explicit PlatformProcess(KavrelSandbox& box);
  ~PlatformProcess();
  PlatformProcess(const PlatformProcess&) = delete;
  PlatformProcess& operator=(const PlatformProcess&) = delete;

  // Starts the program; true once its state file is there.
  bool Start();
  // A value of the state file ("front_port", "link.live4", ...).
  std::string Value(const std::string& name) const;
  // The journal of what reached the stand-ins.
  std::string Journal() const;
  pid_t Pid() const { return pid_; }

 private:
  KavrelSandbox& box_;
  std::filesystem::path out_;
  pid_t pid_ = -1;
  std::map<std::string, std::string> state_;
};

// Readies the sandbox for launch links opened with xdg-open on `display`
// (a bare X server, no desktop's own opener): its worker and its program as
// this user's URL handler. False when the handler could not be installed.
bool PrepareForLinks(KavrelSandbox& box, const std::string& display);
// Processes started from the sandbox's program folder that still run.
std::vector<pid_t> ProgramProcesses(const KavrelSandbox& box);
