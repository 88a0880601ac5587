// The eNVR pass-back operations of the testbed's recording services: tasks
// kept in the ManualRecordServer, every request's access part recorded.
#include "halvmanualsrvH.h"
#include "soaptestbed/ManualRecordServer.h"

namespace halvmanualsrv {

namespace {

using soaptestbed::ManualRecordServer;

// The cast holds because halvmanualsrv requests are dispatched by the soap_serve that the
// ManualRecordServer constructor hands to its base. Callers check fault before they use the
// pointer.
ManualRecordServer* begin(struct soap* soap, int* fault) {
  return static_cast<ManualRecordServer*>(soaptestbed::SoapTestServer::Begin(soap, fault));
}

// A missing string element arrives as a null pointer and turns into an empty string here, so
// callers keep a separate Sent flag where the difference matters.
std::string text(const std::string* s) { return s != nullptr ? *s : std::string(); }

// With info null, the address, port and login keep the struct's defaults, while extSubcode is
// still taken.
ManualRecordServer::ENVR_ACCESS accessOf(const envr__Envrinfo* info, const std::string* extSubcode) {
  ManualRecordServer::ENVR_ACCESS a;
  if (info != nullptr) {
    a.address = text(info->envrAddress);
    a.port = info->envrPort;
    a.username = text(info->envrUsername);
    a.password = text(info->envrPassword);
    a.iscvr = info->iscvr;
  }
  a.extSubcode = text(extSubcode);
  a.extSubcodeSent = extSubcode != nullptr;
  return a;
}

// out needs room for six ints, ordered from year down to second; AddEnvrTasks relies on that order
// to compare times. A null time leaves out as it was.
void copyTime(const envr__OneDateTime* t, int* out) {
  if (t == nullptr) return;
  const int values[] = {t->year, t->month, t->day, t->hour, t->minute, t->second};
  for (int i = 0; i < 6; ++i) out[i] = values[i];
}

// Reverse of copyTime. The soap context owns the new object, so it must not be deleted by hand.
envr__OneDateTime* timeOf(struct soap* soap, const int* v) {
  auto* t = soap_new_envr__OneDateTime(soap);
  t->year = v[0];
  t->month = v[1];
  t->day = v[2];
  t->hour = v[3];
  t->minute = v[4];
  t->second = v[5];
  return t;
}

}  // namespace

// Turns the time segments into tasks of param->guid and answers one boolean per segment, in
// request order. A missing segment array gives an empty answer array, not a fault.
int envr__SetCVRCameraPassBackManualRecord(struct soap* soap, envr__PassBackParam* param,
                                           envr__SetCVRCameraPassBackManualRecordResponse& r) {
  int fault = SOAP_OK;
  auto* server = begin(soap, &fault);
  if (fault != SOAP_OK) return fault;
  if (param == nullptr) return soap_sender_fault(soap, "no param", nullptr);
  std::vector<ManualRecordServer::ENVR_TASK> segments;
  if (param->TimeSegArray != nullptr) {
    for (const auto* s : param->TimeSegArray->OneDateTimeSeg) {
      ManualRecordServer::ENVR_TASK t;
      if (s != nullptr) {
        copyTime(s->beginTime, t.begin);
        copyTime(s->endTime, t.end);
      }
      // A null segment is pushed too, with default times, so that answer i still belongs to
      // segment i.
      segments.push_back(t);
    }
  }
  // This returns before AddEnvrTasks, so while results are dropped no task is created either.
  if (server->DropResult()) return SOAP_OK;
  r.SetCVRCameraPassBackManualRecordResult = soap_new_envr__ArrayOfBoolean(soap);
  r.SetCVRCameraPassBackManualRecordResult->boolean = server->AddEnvrTasks(text(param->guid), segments);
  return SOAP_OK;
}

int envr__CheckCvrRecordPassBackManualExecutable(struct soap* soap, envr__PassBackExecutableParam* param,
                                                 envr__CheckCvrRecordPassBackManualExecutableResponse& r) {
  int fault = SOAP_OK;
  auto* server = begin(soap, &fault);
  if (fault != SOAP_OK) return fault;
  if (param == nullptr) return soap_sender_fault(soap, "no param", nullptr);
  auto access = accessOf(param->envInfo, param->envrExtSubcode);
  if (param->guid != nullptr) access.guids = param->guid->string_;
  server->KeepEnvrAccess(access);
  r.CheckCvrRecordPassBackManualExecutableResult = soap_new_envr__ArrayOfPassBackExecutableResult(soap);
  // An empty guid makes FindEnvrTasks return everything, so it counts as busy as soon as one task
  // of any camera exists.
  for (const auto& guid : access.guids) {
    // A camera with a task already cannot take another.
    const bool busy = !server->FindEnvrTasks(guid).empty();
    auto* item = soap_new_envr__PassBackExecutableResult(soap);
    item->guid = server->KeepText(guid);
    // The check itself succeeds in both cases; whether the camera is free shows in bExecutable and
    // the reason fields.
    item->bSuccess = 1;
    item->bExecutable = busy ? 0 : 1;
    item->unExecutableReason = busy ? 3 : 0;
    item->res = server->KeepText(busy ? "busy" : "");
    r.CheckCvrRecordPassBackManualExecutableResult->PassBackExecutableResult.push_back(item);
  }
  return SOAP_OK;
}

// Attaches the stream url to tasks that were added earlier for this guid; without such a task the
// result is false. A null param is no fault here and stores an empty url.
int envr__SetCVRCameraPassBackManualRecordStreamInfo(struct soap* soap, std::string* guid,
                                                     envr__PassBackUrlParam* param,
                                                     envr__SetCVRCameraPassBackManualRecordStreamInfoResponse& r) {
  int fault = SOAP_OK;
  auto* server = begin(soap, &fault);
  if (fault != SOAP_OK) return fault;
  ManualRecordServer::ENVR_ACCESS a;
  a.res = param != nullptr ? text(param->res) : "";
  a.resSent = param != nullptr && param->res != nullptr;
  server->KeepEnvrAccess(a);
  r.SetCVRCameraPassBackManualRecordStreamInfoResult =
      server->SetEnvrUrl(text(guid), param != nullptr ? text(param->url) : "");
  return SOAP_OK;
}

// Lists the tasks of one guid, or all tasks when the guid is missing or empty.
int envr__GetCameraPassBackManualRecord(struct soap* soap, envr__GetPassBackParam* param,
                                        envr__GetCameraPassBackManualRecordResponse& r) {
  int fault = SOAP_OK;
  auto* server = begin(soap, &fault);
  if (fault != SOAP_OK) return fault;
  if (param == nullptr) return soap_sender_fault(soap, "no param", nullptr);
  auto access = accessOf(param->envInfo, param->envrExtSubcode);
  // The number field serves three operations: it holds Type here, and controlType or delType in
  // the two handlers below.
  access.number = param->Type;
  access.res = text(param->res);
  access.resSent = param->res != nullptr;
  server->KeepEnvrAccess(access);
  // The access is kept before this check, so a test can still look at the request when the answer
  // carries no result.
  if (server->DropResult()) return SOAP_OK;
  auto* answer = soap_new_envr__GetPassBackResultArray(soap);
  answer->result = soap_new_envr__ArrayOfGetPassBackResult(soap);
  for (const auto& t : server->FindEnvrTasks(text(param->guid))) {
    auto* item = soap_new_envr__GetPassBackResult(soap);
    item->guid = server->KeepText(t.guid);
    item->taskID = t.taskID;
    item->startTime = timeOf(soap, t.begin);
    item->stopTime = timeOf(soap, t.end);
    item->taskStatus = t.taskStatus;
    item->executeStartTime = timeOf(soap, t.begin);
    item->executeStopTime = timeOf(soap, t.end);
    answer->result->GetPassBackResult.push_back(item);
  }
  answer->status = 0;
  // The session id is built from the caller's: "s1" comes back as "s1-next", and a missing one as
  // "-next".
  answer->getSessionId = server->KeepText(text(param->getSessionId) + "-next");
  r.GetCameraPassBackManualRecordResult = answer;
  return SOAP_OK;
}

// Acts on the whole task list, since ControlEnvrTasks gets the type but no guid. A type it refuses
// gives a false result, not a fault.
int envr__ControlCameraPassBackManualRecord(struct soap* soap, envr__CtrlPassBackParam* param,
                                            envr__ControlCameraPassBackManualRecordResponse& r) {
  int fault = SOAP_OK;
  auto* server = begin(soap, &fault);
  if (fault != SOAP_OK) return fault;
  if (param == nullptr) return soap_sender_fault(soap, "no param", nullptr);
  auto access = accessOf(param->envInfo, param->envrExtSubcode);
  access.number = param->controlType;
  access.resSent = param->res != nullptr;
  server->KeepEnvrAccess(access);
  r.ControlCameraPassBackManualRecordResult = server->ControlEnvrTasks(param->controlType);
  return SOAP_OK;
}

// A nonzero taskID picks the task and the guid is then ignored; with 0 the guid picks. The result
// is false when nothing was removed.
int envr__DeleteCameraPassBackManualRecord(struct soap* soap, envr__DelPassBackParam* param,
                                           envr__DeleteCameraPassBackManualRecordResponse& r) {
  int fault = SOAP_OK;
  auto* server = begin(soap, &fault);
  if (fault != SOAP_OK) return fault;
  if (param == nullptr) return soap_sender_fault(soap, "no param", nullptr);
  auto access = accessOf(param->envInfo, param->envrExtSubcode);
  access.number = param->delType;
  access.res = text(param->res);
  access.resSent = param->res != nullptr;
  server->KeepEnvrAccess(access);
  r.DeleteCameraPassBackManualRecordResult = server->DeleteEnvrTasks(param->taskID, text(param->guid));
  return SOAP_OK;
}

}  // namespace halvmanualsrv
