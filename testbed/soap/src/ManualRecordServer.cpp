#include "soaptestbed/ManualRecordServer.h"

#include "halvmanualsrvH.h"
#include "storesvc/RecordServiceContext.h"

namespace soaptestbed {

ManualRecordServer::ManualRecordServer()
    : SoapTestServer(&halvmanualsrv::soap_serve, storesvc::manualServicesNamespaces()) {
  AnswerSoap12(true);
}

void ManualRecordServer::SetParamAnswer(bool ok) {
  std::lock_guard<std::mutex> lock(mutex_);
  paramAnswer_ = ok;
}

std::vector<ManualRecordServer::COMMAND> ManualRecordServer::Commands() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return commands_;
}

bool ManualRecordServer::Keep(const COMMAND& command) {
  std::lock_guard<std::mutex> lock(mutex_);
  commands_.push_back(command);
  return paramAnswer_;
}

}  // namespace soaptestbed

namespace halvmanualsrv {

namespace {

using soaptestbed::ManualRecordServer;

ManualRecordServer* begin(struct soap* soap, int* fault) {
  return static_cast<ManualRecordServer*>(soaptestbed::SoapTestServer::Begin(soap, fault));
}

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
