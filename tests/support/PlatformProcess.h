// The local platform program as a second process of a test: started from
// a sandbox with every port chosen at run time, its ports and launch links
// read from the state file it writes once everything listens, and the
// requests its stand-ins saw read from its journal.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>

class KavrelSandbox;

class PlatformProcess {
 public:
  explicit PlatformProcess(KavrelSandbox& box);
  ~PlatformProcess();
  PlatformProcess(const PlatformProcess&) = delete;
  PlatformProcess& operator=(const PlatformProcess&) = delete;

  // Starts the program; true once its state file is there. With `page`,
  // the launch links' page is written there rather than in its folder.
  bool Start(const std::filesystem::path& page = {});
  // Ends the program with SIGTERM; true once it exited with 0.
  bool Stop();
  // Stops the program and starts it again with the ports of the run that
  // ended; true once its state file is there again.
  bool Restart();
  // A value of the state file ("front_port", "link.live4", ...).
  std::string Value(const std::string& name) const;
  // The journal of what reached the stand-ins.
  std::string Journal() const;
  pid_t Pid() const { return pid_; }
  // Its folder: state, journal and the storage server's files ("storage").
  const std::filesystem::path& Folder() const { return out_; }

 private:
  bool Run();

  KavrelSandbox& box_;
  std::filesystem::path out_;
  std::filesystem::path page_;
  pid_t pid_ = -1;
  std::map<std::string, std::string> state_;
};

// The start every road on the local platform shares, on the display of
// DISPLAY: the sandbox's client with its worker program and its URL handler
// installed, the platform running and its WebSocket endpoint named to the
// client, not one on the default port; `page` as for PlatformProcess::Start.
void StartPlatformRoad(KavrelSandbox& box, PlatformProcess& platform, const std::filesystem::path& page = {});
void EndPlatformRoad();
