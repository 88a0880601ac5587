// The recording manager's device, eNVR and pool-storage services (manual
// recording, backup tasks) and a PC-based NVR's storage, backup and deletion
// services, for the storage-service library: generated from the library's
// own message definitions, all answered on one port. Keeps every command it
// received; the PC-NVR's answers are the flag set here. Backup tasks are
// kept: each information query moves a task's status on
// (waiting, running, finished), a deleted task is gone.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "soaptestbed/SoapTestServer.h"

namespace soaptestbed {

class ManualRecordServer : public SoapTestServer {
 public:
  struct COMMAND {
    // "device", "envr", "oskelm", "storage", "backup", "delrecord",
    // "backuptask", "taskinfo" or "taskdel"
    std::string service;
    std::string planGuid;  // deletion: guid
    int recordType = 0;
    int recordSeconds = 0;
    std::string cmd;  // the PC-NVR's command document, a task description
    std::string startTime, endTime;  // deletion texts
    uint64_t taskId = 0;
  };

  ManualRecordServer();
  void SetParamAnswer(bool ok);
  // Task answers without their result element.
  void SetDropResult(bool drop);
  std::vector<COMMAND> Commands() const;
  size_t TaskCount() const;

  // For the handlers.
  bool Keep(const COMMAND& command);
  bool DropResult() const;
  std::string* KeepText(const std::string& text) { return SoapTestServer::Keep(text); }
  // The answer to a new task: its id in a small document.
  std::string NewTask(const std::string& description);
  // The task's information with its status moved on; false for no such task.
  bool TaskInfo(uint64_t id, std::string& out);
  bool DeleteTask(uint64_t id);

 private:
  struct TASK {
    std::string description;
    int step = 0;
  };
  std::vector<COMMAND> commands_;
  std::map<uint64_t, TASK> tasks_;
  uint64_t nextTask_ = 1;
  bool paramAnswer_ = true;
  bool dropResult_ = false;
};

}  // namespace soaptestbed
