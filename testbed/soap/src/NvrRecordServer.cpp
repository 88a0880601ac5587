/*
 * Plays a SOAP recording service for tests and remembers the commands it receives. The operation
 * functions at the end hand the parsed command to keep, which opens the exchange with Begin,
 * copies the fields into a COMMAND and stores it through Keep. Requests arrive on the serving
 * thread while the test sets answers and reads commands, so mutex_ guards both commands_ and
 * backupAnswer_.
 */
#include "soaptestbed/NvrRecordServer.h"

#include "halvnvrsrvH.h"
#include "storesvc/RecordServiceContext.h"

namespace soaptestbed {

NvrRecordServer::NvrRecordServer() : SoapTestServer(&halvnvrsrv::soap_serve, storesvc::nvrRecordNamespaces()) {
  AnswerSoap12(true);
}

void NvrRecordServer::SetBackupAnswer(bool ok) {
  std::lock_guard<std::mutex> lock(mutex_);
  backupAnswer_ = ok;
}

// Returns a copy made under the lock, so the caller can walk it while later requests still append.
std::vector<NvrRecordServer::COMMAND> NvrRecordServer::Commands() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return commands_;
}

bool NvrRecordServer::Keep(const COMMAND& command) {
  std::lock_guard<std::mutex> lock(mutex_);
  commands_.push_back(command);
  return backupAnswer_;
}

}  // namespace soaptestbed

namespace halvnvrsrv {

namespace {

using soaptestbed::NvrRecordServer;

// Cmd needs planGuid and recordType; fill copies the fields that differ between commands.
template <class Cmd, class Fill>
int keep(struct soap* soap, const char* operation, Cmd* cmd, bool* answer, Fill fill) {
  int fault = SOAP_OK;
  auto* server = static_cast<NvrRecordServer*>(soaptestbed::SoapTestServer::Begin(soap, &fault));
  // A fault set by the test ends the call here, so the command is missing from Commands although
  // Begin has already recorded the raw request.
  if (fault != SOAP_OK) return fault;
  NvrRecordServer::COMMAND c;
  c.operation = operation;
  // A request without a command element is still stored, with just its operation name filled in.
  if (cmd != nullptr) {
    if (cmd->planGuid != nullptr) c.planGuid = *cmd->planGuid;
    c.recordType = cmd->recordType;
    fill(*cmd, c);
  }
  const bool ok = server->Keep(c);
  if (answer != nullptr) *answer = ok;
  return SOAP_OK;
}

// The string belongs to the soap context, so it lives until ServeOne calls soap_destroy after the
// answer is sent.
std::string* answerText(struct soap* soap) {
  auto* text = soap_new_std__string(soap);
  *text = "ok";
  return text;
}

}  // namespace

int nvr__ManualRecord(struct soap* soap, nvr__RecordCommand* command, nvr__ManualRecordResponse& r) {
  r.ManualRecordResult = answerText(soap);
  return keep(soap, "ManualRecord", command, nullptr,
              [](const nvr__RecordCommand& in, NvrRecordServer::COMMAND& c) { c.recordSeconds = in.recordSeconds; });
}

int nvr__ManualPreRecord(struct soap* soap, nvr__PreRecordCommand* command, nvr__ManualPreRecordResponse& r) {
  r.ManualPreRecordResult = answerText(soap);
  return keep(soap, "ManualPreRecord", command, nullptr,
              [](const nvr__PreRecordCommand& in, NvrRecordServer::COMMAND& c) {
                c.recordSeconds = in.recordSeconds;
                c.preRecordSeconds = in.preRecordSeconds;
              });
}

int nvr__BackupRecord(struct soap* soap, nvr__BackupRecordCommand* command, nvr__BackupRecordResponse& r) {
  return keep(soap, "BackupRecord", command, &r.BackupRecordResult,
              [](const nvr__BackupRecordCommand& in, NvrRecordServer::COMMAND& c) {
                c.startTime = in.startTime;
                c.endTime = in.endTime;
              });
}

}  // namespace halvnvrsrv
