// The manual-record operations on the recording manager's NVR service:
// parse the condition, send one command on a context of this call.
#include "storesvc/manual_record.h"

#include "../../search/src/SearchCallFrame.h"
#include "AddressCheck.h"
#include "storesvc/LogMask.h"
#include "storesvc/NvrRecordContext.h"

namespace storesvc {

namespace {

using NvrProxy = halvnvr::nvrSoap12Proxy;

constexpr const char* kNvrPath = "/drumtal/nvrsoap";

std::string* nvrText(struct soap* soap, const std::string& gbk) {
  std::string* text = halvnvr::soap_new_std__string(soap);
  if (text != nullptr) *text = gbkToUtf8(gbk);
  return text;
}

// Steps 3 to 7 of an operation: the context with the handle's settings,
// the endpoint, `send` (request and call, its code) and the error text of a
// failure.
template <class Send>
int runNvr(manual_record& h, const std::string& ip, int port, const char* fn, Send send) {
  NvrRecordContext c;
  c.applySettings(h);
  HALV_LOG(MIRREL_DETAIL, fn, "Enter, drumtalAddress=%s, drumtalPort=%d", ip.c_str(), port);
  int rc = -1;
  if (prepareEndpoint(c.proxy.soap, c.https, ip, port, kNvrPath, c.endpointText, fn)) {
    c.proxy.soap_endpoint = c.endpointText.c_str();
    rc = send(c);
  }
  if (rc != 0) h.errorText = c.lastFaultText();
  return rc;
}

}  // namespace

int manual_record::nvrManualRecord(const Text& xml, const Text& ip, int port) {
  const char* fn = "manual_record::nvrManualRecord";
  HALV_LOG(MIRREL_DETAIL, fn, "Enter, drumtalAddress=%s, drumtalPort=%d, recordCommand=%s", ip.c_str(), port,
           maskSecretsForLog(xml).c_str());
  manual_condition_param p;
  if (hostRefused(ip, fn) || !_parseUrlXml(xml, p)) return -3;
  return runNvr(*this, ip, port, fn, [&](NvrRecordContext& c) {
    auto* cmd = halvnvr::soap_new_nvr__RecordCommand(c.proxy.soap);
    if (cmd == nullptr || (cmd->planGuid = nvrText(c.proxy.soap, p.guid)) == nullptr) {
      return allocationFailed(fn, "command");
    }
    cmd->recordType = p.recordType;
    cmd->recordSeconds = p.recordSeconds;
    halvnvr::nvr__ManualRecordResponse resp;
    const int rc = c.proxy.ManualRecord(cmd, resp);
    if (rc != SOAP_OK) return callFailed(c.proxy.soap, fn, p.guid, rc, false);
    HALV_LOG(MIRREL_TRACE, fn, "Nvr ManualRecord Success drumtalIp=%s, drumtalPort=%d, planGuid=%s, recordType=%d, "
             "recordSeconds=%d", ip.c_str(), port, p.guid.c_str(), p.recordType, p.recordSeconds);
    return 0;
  });
}

int manual_record::preManualRecord(const Text& xml, const Text& ip, int port) {
  const char* fn = "manual_record::preManualRecord";
  HALV_LOG(MIRREL_DETAIL, fn, "Enter, drumtalAddress=%s, drumtalPort=%d, preRecordCommandXml=%s", ip.c_str(), port,
           maskSecretsForLog(xml).c_str());
  pre_manual_condition_param p;
  if (hostRefused(ip, fn) || !_parsepreRecordUrlXml(xml, p)) return -3;
  return runNvr(*this, ip, port, fn, [&](NvrRecordContext& c) {
    auto* cmd = halvnvr::soap_new_nvr__PreRecordCommand(c.proxy.soap);
    if (cmd == nullptr || (cmd->planGuid = nvrText(c.proxy.soap, p.guid)) == nullptr) {
      return allocationFailed(fn, "command");
    }
    cmd->recordType = p.recordType;
    cmd->recordSeconds = p.recordSeconds;
    cmd->preRecordSeconds = p.preRecordSeconds;
    halvnvr::nvr__ManualPreRecordResponse resp;
    const int rc = c.proxy.ManualPreRecord(cmd, resp);
    if (rc != SOAP_OK) return callFailed(c.proxy.soap, fn, p.guid, rc, false);
    HALV_LOG(MIRREL_TRACE, fn, "preManualRecord Success drumtalIp=%s, drumtalPort=%d, planGuid=%s, recordType=%d, "
             "recordSeconds=%d, preRecordSeconds=%d", ip.c_str(), port, p.guid.c_str(), p.recordType,
             p.recordSeconds, p.preRecordSeconds);
    return 0;
  });
}

int manual_record::backupRecord(const Text& xml, const Text& ip, int port) {
  const char* fn = "manual_record::backupRecord";
  HALV_LOG(MIRREL_DETAIL, fn, "Enter, drumtalAddress=%s, drumtalPort=%d, backupRecordCommandXml=%s", ip.c_str(),
           port, maskSecretsForLog(xml).c_str());
  backup_condition_param p;
  if (hostRefused(ip, fn) || !_parsebackupRecordUrlXml(xml, p)) return -3;
  return runNvr(*this, ip, port, fn, [&](NvrRecordContext& c) {
    auto* cmd = halvnvr::soap_new_nvr__BackupRecordCommand(c.proxy.soap);
    if (cmd == nullptr || (cmd->planGuid = nvrText(c.proxy.soap, p.guid)) == nullptr) {
      return allocationFailed(fn, "command");
    }
    cmd->recordType = p.recordType;
    cmd->startTime = static_cast<time_t>(p.startTime);
    cmd->endTime = static_cast<time_t>(p.endTime);
    halvnvr::nvr__BackupRecordResponse resp;
    const int rc = c.proxy.BackupRecord(cmd, resp);
    if (rc != SOAP_OK) return callFailed(c.proxy.soap, fn, p.guid, rc, false);
    // The recorder answers whether it took the backup: a refusal is a failure.
    if (!resp.BackupRecordResult) {
      HALV_LOG_ERR(fn, -1, "BackupRecordResult == false, guid = %s", p.guid.c_str());
      return -1;
    }
    HALV_LOG(MIRREL_TRACE, fn, "BackupRecord Success drumtalIp=%s, drumtalPort=%d, planGuid=%s, recordType=%d, "
             "startTime=%lld, endTime=%lld", ip.c_str(), port, p.guid.c_str(), p.recordType,
             static_cast<long long>(p.startTime), static_cast<long long>(p.endTime));
    return 0;
  });
}

}  // namespace storesvc
