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

  // A pass-back plan as it arrived.
  struct PLAN {
    std::string cameraId;
    int recType = 0;
    int begin[7] = {};  // year .. millisecond
    int end[7] = {};
    bool detailSent = false;
    int enable = -1;
    std::string userName, password, streamUrl, poolId, repPoolId;
    int replication = -1;
  };

  // An eNVR pass-back task, one per time segment of a plan.
  struct ENVR_TASK {
    std::string guid;
    int taskID = 0;
    int begin[6] = {};
    int end[6] = {};
    int taskStatus = 0;  // 0 waiting, 1 running, 2 stopped
    std::string url;
  };
  // The recorder access of the last eNVR request that carried one, and its
  // other fields.
  struct ENVR_ACCESS {
    std::string address, username, password, extSubcode;
    int port = 0;
    bool iscvr = false;
    bool extSubcodeSent = false;
    std::vector<std::string> guids;  // check
    int number = 0;                  // Type, controlType or delType
    std::string res;
    bool resSent = false;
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
  std::vector<PLAN> Plans() const;
  std::vector<ENVR_TASK> EnvrTasks() const;
  ENVR_ACCESS LastEnvrAccess() const;
  // For the eNVR handlers.
  std::vector<bool> AddEnvrTasks(const std::string& guid, const std::vector<ENVR_TASK>& segments);
  bool SetEnvrUrl(const std::string& guid, const std::string& url);
  std::vector<ENVR_TASK> FindEnvrTasks(const std::string& guid) const;
  bool ControlEnvrTasks(int controlType);
  bool DeleteEnvrTasks(int taskID, const std::string& guid);
  void KeepEnvrAccess(const ENVR_ACCESS& access);
  void SetTaskSpeed(float speed);
  // A new plan's task id (the next after the backup tasks' counter).
  uint64_t NewPlan(const PLAN& plan);
  // Status of a plan: running until stopped; unknown ids answer task 0.
  bool PlanStatus(uint64_t id, int& type, int& status, float& speed, uint64_t& answeredId) const;
  bool StopPlan(uint64_t id);

 private:
  struct TASK {
    std::string description;
    int step = 0;
  };
  std::vector<COMMAND> commands_;
  std::vector<PLAN> plans_;
  std::vector<ENVR_TASK> envrTasks_;
  ENVR_ACCESS envrAccess_;
  int nextEnvrTask_ = 1;
  std::map<uint64_t, bool> planStopped_;
  std::map<uint64_t, int> planType_;
  float taskSpeed_ = 12.5f;
  std::map<uint64_t, TASK> tasks_;
  uint64_t nextTask_ = 1;
  bool paramAnswer_ = true;
  bool dropResult_ = false;
};

}  // namespace soaptestbed
