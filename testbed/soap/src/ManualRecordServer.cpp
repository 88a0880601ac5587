/*
 * Plays several recording services on one in-memory state. Handlers reach the server through
 * begin, log a COMMAND under a short service name and answer from that state; keep, keepText and
 * taskCall hold the steps they share. Backup tasks, history plans and eNVR tasks each have their
 * own storage and life cycle, guarded by one mutex that every method takes for itself. Those
 * methods must therefore not call each other while holding it.
 */
#include "soaptestbed/ManualRecordServer.h"

#include <algorithm>

#include "halvmanualsrvH.h"
#include "storesvc/RecordServiceContext.h"

namespace soaptestbed {

ManualRecordServer::ManualRecordServer()
    : SoapTestServer(&halvmanualsrv::soap_serve, storesvc::manualServicesNamespaces()) {
  AnswerSoap12(true);
}

// Sets the bool that Keep returns, and so the answer of the operations that pass that bool on.
void ManualRecordServer::SetParamAnswer(bool ok) {
  std::lock_guard<std::mutex> lock(mutex_);
  paramAnswer_ = ok;
}

std::vector<ManualRecordServer::COMMAND> ManualRecordServer::Commands() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return commands_;
}

// Logs the command first, so it is recorded even when the configured answer is false.
bool ManualRecordServer::Keep(const COMMAND& command) {
  std::lock_guard<std::mutex> lock(mutex_);
  commands_.push_back(command);
  return paramAnswer_;
}

// While set, operations that check it succeed but leave their result out of the response.
void ManualRecordServer::SetDropResult(bool drop) {
  std::lock_guard<std::mutex> lock(mutex_);
  dropResult_ = drop;
}

bool ManualRecordServer::DropResult() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return dropResult_;
}

size_t ManualRecordServer::TaskCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tasks_.size();
}

// Creates a backup task and returns its id as markup text. The id comes from the counter that
// NewPlan also uses, so a task and a plan never get the same number from it.
std::string ManualRecordServer::NewTask(const std::string& description) {
  std::lock_guard<std::mutex> lock(mutex_);
  const uint64_t id = nextTask_++;
  tasks_[id].description = description;
  return "<BackupTask><TaskId>" + std::to_string(id) + "</TaskId></BackupTask>";
}

// Each query moves the task on by one step after reporting it: a task at step 0 is reported as
// waiting, then running, then finished, and stays finished. An unknown id returns false and leaves
// out untouched.
bool ManualRecordServer::TaskInfo(uint64_t id, std::string& out) {
  static const char* const kStatus[] = {"waiting", "running", "finished"};
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = tasks_.find(id);
  if (it == tasks_.end()) return false;
  out = "<BackupTaskInfo><TaskId>" + std::to_string(id) + "</TaskId><Status>" + kStatus[it->second.step] +
        "</Status><Description>" + it->second.description + "</Description></BackupTaskInfo>";
  // The limit keeps step a valid index into the three status names.
  if (it->second.step < 2) ++it->second.step;
  return true;
}

bool ManualRecordServer::DeleteTask(uint64_t id) {
  std::lock_guard<std::mutex> lock(mutex_);
  return tasks_.erase(id) == 1;
}

std::vector<ManualRecordServer::PLAN> ManualRecordServer::Plans() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return plans_;
}

void ManualRecordServer::SetTaskSpeed(float speed) {
  std::lock_guard<std::mutex> lock(mutex_);
  taskSpeed_ = speed;
}

// Stores the plan as sent and starts it as running. The stop flag and the record type are filed
// under the same id in one locked step.
uint64_t ManualRecordServer::NewPlan(const PLAN& plan) {
  std::lock_guard<std::mutex> lock(mutex_);
  plans_.push_back(plan);
  const uint64_t id = nextTask_++;
  planStopped_[id] = false;
  planType_[id] = plan.recType;
  return id;
}

// Reports a plan's state without changing it. For an unknown id it returns false and sets none of
// the outputs, so the caller must supply its own values.
bool ManualRecordServer::PlanStatus(uint64_t id, int& type, int& status, float& speed, uint64_t& answeredId) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = planStopped_.find(id);
  if (it == planStopped_.end()) return false;
  // at cannot miss here, because NewPlan fills both maps together.
  type = planType_.at(id);
  status = it->second ? 2 : 1;  // 1 running, 2 stopped
  speed = it->second ? 0.0f : taskSpeed_;
  answeredId = id;
  return true;
}

// True only for the first stop of a known plan; an unknown or already stopped one gives false.
bool ManualRecordServer::StopPlan(uint64_t id) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = planStopped_.find(id);
  if (it == planStopped_.end() || it->second) return false;
  it->second = true;
  return true;
}

std::vector<ManualRecordServer::ENVR_TASK> ManualRecordServer::EnvrTasks() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return envrTasks_;
}

ManualRecordServer::ENVR_ACCESS ManualRecordServer::LastEnvrAccess() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return envrAccess_;
}

// Only the latest access is held; each call replaces the one before as a whole.
void ManualRecordServer::KeepEnvrAccess(const ENVR_ACCESS& access) {
  std::lock_guard<std::mutex> lock(mutex_);
  envrAccess_ = access;
}

// A segment whose end is not after its begin is refused (false), the others
// become tasks.
std::vector<bool> ManualRecordServer::AddEnvrTasks(const std::string& guid, const std::vector<ENVR_TASK>& segments) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<bool> answers;
  // Taken by value, since the guid and id are written into the copy while the caller's segments
  // stay unchanged.
  for (ENVR_TASK t : segments) {
    // Compares the six numbers from the year down. January 31 23:59:59 to February 1 00:00:00
    // passes because the month decides first; equal times are refused.
    const bool ok = std::lexicographical_compare(t.begin, t.begin + 6, t.end, t.end + 6);
    answers.push_back(ok);
    if (!ok) continue;
    t.guid = guid;
    // Refused segments use up no id, so accepted ones are numbered without gaps.
    t.taskID = nextEnvrTask_++;
    envrTasks_.push_back(t);
  }
  return answers;
}

// Changes every task of the guid and sets its status to 1, whatever it was before. Returns false
// when the guid has no task.
bool ManualRecordServer::SetEnvrUrl(const std::string& guid, const std::string& url) {
  std::lock_guard<std::mutex> lock(mutex_);
  bool found = false;
  for (auto& t : envrTasks_) {
    if (t.guid != guid) continue;
    t.url = url;
    t.taskStatus = 1;
    found = true;
  }
  return found;
}

// An empty guid selects all tasks. The result is a copy, so later changes do not show in it.
std::vector<ManualRecordServer::ENVR_TASK> ManualRecordServer::FindEnvrTasks(const std::string& guid) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<ENVR_TASK> out;
  for (const auto& t : envrTasks_) {
    if (guid.empty() || t.guid == guid) out.push_back(t);
  }
  return out;
}

// controlType 1 stops every running task; other types are refused.
bool ManualRecordServer::ControlEnvrTasks(int controlType) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (controlType != 1) return false;
  // Marks all tasks, including those that never got a url, and succeeds on an empty list too.
  for (auto& t : envrTasks_) t.taskStatus = 2;
  return true;
}

// taskID 0 deletes every task of `guid`.
bool ManualRecordServer::DeleteEnvrTasks(int taskID, const std::string& guid) {
  std::lock_guard<std::mutex> lock(mutex_);
  const size_t before = envrTasks_.size();
  // A nonzero taskID decides alone and guid is ignored. With 0, an empty guid matches only tasks
  // whose own guid is empty, unlike in FindEnvrTasks.
  std::erase_if(envrTasks_, [&](const ENVR_TASK& t) { return taskID != 0 ? t.taskID == taskID : t.guid == guid; });
  return envrTasks_.size() != before;
}

}  // namespace soaptestbed

namespace halvmanualsrv {

namespace {

using soaptestbed::ManualRecordServer;

ManualRecordServer* begin(struct soap* soap, int* fault) {
  return static_cast<ManualRecordServer*>(soaptestbed::SoapTestServer::Begin(soap, fault));
}

// Works for command types that have a planGuid pointer, recordType and recordSeconds. A null
// command is still logged with its service name, so the call itself can be seen.
template <class Cmd>
int keep(struct soap* soap, const char* service, const Cmd* cmd) {
  int fault = SOAP_OK;
  auto* server = begin(soap, &fault);
  if (fault != SOAP_OK) return fault;
  ManualRecordServer::COMMAND c;
  c.service = service;
  if (cmd != nullptr) {
    if (cmd->planGuid != nullptr) c.planGuid = *cmd->planGuid;
    c.recordType = cmd->recordType;
    c.recordSeconds = cmd->recordSeconds;
  }
  server->Keep(c);
  return SOAP_OK;
}

std::string* answerText(struct soap* soap) {
  auto* text = soap_new_std__string(soap);
  *text = "ok";
  return text;
}

}  // namespace

int device__ManualRecord(struct soap* soap, device__RecordCommand* command, device__ManualRecordResponse& r) {
  // Set before the request is checked; if keep returns a fault, gSOAP sends that fault instead of
  // this response.
  r.ManualRecordResult = answerText(soap);
  return keep(soap, "device", command);
}

int envr__ManualRecord(struct soap* soap, envr__RecordCommand* command, envr__ManualRecordResponse& r) {
  r.ManualRecordResult = answerText(soap);
  return keep(soap, "envr", command);
}

int drumtaloskelm__ManualRecord(struct soap* soap, drumtaloskelm__CommandRecord* command,
                                drumtaloskelm__ManualRecordResponse&) {
  return keep(soap, "oskelm", command);
}

// The PC-NVR's one-text commands: kept, answered with the set flag.
template <class Fill>
int keepText(struct soap* soap, const char* service, bool* answer, Fill fill) {
  int fault = SOAP_OK;
  auto* server = begin(soap, &fault);
  if (fault != SOAP_OK) return fault;
  ManualRecordServer::COMMAND c;
  c.service = service;
  fill(c);
  *answer = server->Keep(c);
  return SOAP_OK;
}

// The answer is the flag from SetParamAnswer. A missing text is logged as a command without cmd,
// not refused.
int backup__SetOneBackupCommand(struct soap* soap, std::string* cmd, backup__SetOneBackupCommandResponse& r) {
  return keepText(soap, "backup", &r.SetOneBackupCommandResult, [&](ManualRecordServer::COMMAND& c) {
    if (cmd != nullptr) c.cmd = *cmd;
  });
}

// Logs the deletion request and answers with the set flag; no kept task or plan is touched.
int delrecord__DelCameraRecord(struct soap* soap, delrecord__Delrecordinfo* info,
                               delrecord__DelCameraRecordResponse& r) {
  return keepText(soap, "delrecord", &r.DelCameraRecordResult, [&](ManualRecordServer::COMMAND& c) {
    if (info == nullptr) return;
    if (info->guid != nullptr) c.planGuid = *info->guid;
    if (info->startTime != nullptr) c.startTime = *info->startTime;
    if (info->endTime != nullptr) c.endTime = *info->endTime;
  });
}

// The pool storage's backup tasks: state kept in the server.
template <class Answer>
int taskCall(struct soap* soap, const char* service, uint64_t id, const std::string& text, Answer answer) {
  int fault = SOAP_OK;
  auto* server = begin(soap, &fault);
  if (fault != SOAP_OK) return fault;
  ManualRecordServer::COMMAND c;
  c.service = service;
  c.taskId = id;
  c.cmd = text;
  // Logged before answer runs, so a call that ends in a fault, such as one for an unknown task,
  // still appears in Commands. What answer returns becomes the handler's result code.
  server->Keep(c);
  return answer(*server);
}

int drumtaloskelm__OskelmBackupRecord(struct soap* soap, std::string* info,
                                      drumtaloskelm__OskelmBackupRecordResponse& r) {
  const std::string text = info != nullptr ? *info : "";
  return taskCall(soap, "backuptask", 0, text, [&](ManualRecordServer& server) {
    // The task is created before the drop check, so it exists and counts in TaskCount even when
    // the response lacks its id.
    const std::string answer = server.NewTask(text);
    if (!server.DropResult()) r.OskelmBackupRecordResult = server.KeepText(answer);
    return SOAP_OK;
  });
}

int drumtaloskelm__OskelmGetBackupRecordInfo(struct soap* soap, ULONG64 id,
                                             drumtaloskelm__OskelmGetBackupRecordInfoResponse& r) {
  return taskCall(soap, "taskinfo", id, "", [&](ManualRecordServer& server) {
    std::string info;
    // An unknown id is a fault here, whereas the delete operation below answers false. TaskInfo
    // also moves the task on when its result is then dropped.
    if (!server.TaskInfo(id, info)) return soap_receiver_fault(soap, "no such backup task", nullptr);
    if (!server.DropResult()) r.OskelmGetBackupRecordInfoResult = server.KeepText(info);
    return SOAP_OK;
  });
}

int drumtaloskelm__OskelmDelBackupRecord(struct soap* soap, ULONG64 id,
                                         drumtaloskelm__OskelmDelBackupRecordResponse& r) {
  return taskCall(soap, "taskdel", id, "", [&](ManualRecordServer& server) {
    r.OskelmDelBackupRecordResult = server.DeleteTask(id);
    return SOAP_OK;
  });
}

namespace {

// Seven values here, with milliseconds last, so out needs room for seven. A null time leaves out
// as it was.
void copyTime(const drumtaloskelm__DOBRUNTTime* t, int* out) {
  if (t == nullptr) return;
  const int values[] = {t->year, t->month, t->day, t->hour, t->minute, t->second, t->millisecond};
  for (int i = 0; i < 7; ++i) out[i] = values[i];
}

ManualRecordServer::PLAN planOf(const drumtaloskelm__DOBRUNTHisRecInfo& in) {
  ManualRecordServer::PLAN p;
  if (in.cameraId != nullptr) p.cameraId = *in.cameraId;
  p.recType = in.recType;
  copyTime(in.beginTime, p.begin);
  copyTime(in.endTime, p.end);
  // Without a detail part, detailSent and the members below keep their defaults.
  if (const auto* d = in.detail) {
    p.detailSent = true;
    p.enable = d->enable;
    p.replication = d->replication;
    // Marks a missing text as "(absent)", so a test can tell it from one that was sent empty.
    const auto text = [](const std::string* s) { return s != nullptr ? *s : std::string("(absent)"); };
    p.userName = text(d->userName);
    p.password = text(d->password);
    p.streamUrl = text(d->streamUrl);
    p.poolId = text(d->poolId);
    p.repPoolId = text(d->repPoolId);
  }
  return p;
}

}  // namespace

int drumtaloskelm__OskelmSetHistoryRecord(struct soap* soap, drumtaloskelm__DOBRUNTHisRecInfo* info,
                                          drumtaloskelm__OskelmSetHistoryRecordResponse& r) {
  return taskCall(soap, "passback", 0, "", [&](ManualRecordServer& server) {
    // Refused after taskCall has logged the command, but before any plan is created.
    if (info == nullptr) return soap_sender_fault(soap, "no HisRecInfo", nullptr);
    const uint64_t id = server.NewPlan(planOf(*info));
    // The plan is already kept at this point; only the id and url are missing from the answer.
    if (server.DropResult()) return SOAP_OK;
    r.OskelmSetHistoryRecordResult = soap_new_drumtaloskelm__DOBRUNTHisRecordResult(soap);
    r.OskelmSetHistoryRecordResult->taskId = id;
    // The plan's id ends the url, so plan 7 gets a path ending in passback/7 and each plan has its
    // own url.
    r.OskelmSetHistoryRecordResult->url = server.KeepText("rtsp://127.0.0.1/passback/" + std::to_string(id));
    return SOAP_OK;
  });
}

int drumtaloskelm__OskelmGetHistoryRecordStatus(struct soap* soap, ULONG64 id,
                                                drumtaloskelm__OskelmGetHistoryRecordStatusResponse& r) {
  return taskCall(soap, "passbackstatus", id, "", [&](ManualRecordServer& server) {
    if (server.DropResult()) return SOAP_OK;
    auto* out = soap_new_drumtaloskelm__DOBRUNTHisRecordStatusResult(soap);
    // An unknown id is not a fault: the caller gets task id 0 and status -1, while type and speed
    // stay as the new object had them.
    if (!server.PlanStatus(id, out->taskType, out->taskStatus, out->taskSpeed, out->taskId)) {
      out->taskId = 0;  // not a task of ours
      out->taskStatus = -1;
    }
    r.OskelmGetHistoryRecordStatusResult = out;
    return SOAP_OK;
  });
}

// Answers false, not a fault, for a plan that is unknown or already stopped.
int drumtaloskelm__OskelmStopHistoryRecord(struct soap* soap, ULONG64 id,
                                           drumtaloskelm__OskelmStopHistoryRecordResponse& r) {
  return taskCall(soap, "passbackstop", id, "", [&](ManualRecordServer& server) {
    r.OskelmStopHistoryRecordResult = server.StopPlan(id);
    return SOAP_OK;
  });
}

// Logs the text and answers with the set flag, like the one-text commands above.
int storage__ManualRecordWithParam(struct soap* soap, std::string* cmd, storage__ManualRecordWithParamResponse& r) {
  int fault = SOAP_OK;
  auto* server = begin(soap, &fault);
  if (fault != SOAP_OK) return fault;
  ManualRecordServer::COMMAND c;
  c.service = "storage";
  if (cmd != nullptr) c.cmd = *cmd;
  r.ManualRecordWithParamResult = server->Keep(c);
  return SOAP_OK;
}

}  // namespace halvmanualsrv
