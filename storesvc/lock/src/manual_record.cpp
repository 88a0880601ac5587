// The manual-record operations: parse the condition, send one command to
// the service of the operation on a context of this call.
#include "storesvc/manual_record.h"

#include "AddressCheck.h"
#include "RecordServiceCall.h"
#include "halvmanualdeviceSoap12Proxy.h"
#include "halvmanualenvrSoap12Proxy.h"
#include "halvmanualoskelmSoap12Proxy.h"
#include "halvmanualstorageSoap12Proxy.h"
#include "halvnvrnvrSoap12Proxy.h"
#include "storesvc/LogMask.h"
#include "storesvc/RecordServiceContext.h"

namespace storesvc {

namespace {

using NvrRecordContext = RecordServiceContext<halvnvr::nvrSoap12Proxy>;

// Shared by the plain, pre-record and backup commands, which are methods of the same service.
constexpr const char* kNvrPath = "/drumtal/nvrsoap";

// The halvnvr types have their own allocator, hence a helper apart from manualText, which serves
// the halvmanual ones. The text lives in the soap context's memory; NULL means that it could not
// be allocated.
std::string* nvrText(struct soap* soap, const std::string& gbk) {
  std::string* text = halvnvr::soap_new_std__string(soap);
  if (text != nullptr) *text = gbkToUtf8(gbk);
  return text;
}

// Steps 3 to 7 of an operation on the service of `Context`: `send` (request
// and call, its code) and the error text of a failure.
template <class Context, class Send>
int runService(manual_record& h, const std::string& ip, int port, const char* fn, const struct Namespace* ns,
               const char* path, Send send) {
  HALV_LOG(MIRREL_DETAIL, fn, "Enter, drumtalAddress=%s, drumtalPort=%d", ip.c_str(), port);
  // The proxy type is taken from the context's member, so callers name just the context. The
  // address of errorText is passed along to receive the text of a failure.
  return callRecordService<decltype(Context::proxy)>(h, ns, ip, port, path, fn, &h.errorText, send);
}

// Fixes context, namespace table and path for the NVR service, so the three operations on it
// differ just in their send step.
template <class Send>
int runNvr(manual_record& h, const std::string& ip, int port, const char* fn, Send send) {
  return runService<NvrRecordContext>(h, ip, port, fn, nvrRecordNamespaces(), kNvrPath, send);
}

// One service of the recording manager's that takes a plain record command.
template <class Proxy, class Cmd, class Resp>
struct RecordService {
  using Context = RecordServiceContext<Proxy>;
  // A function pointer loses the default argument of gSOAP's allocators, so the count must be
  // given; -1 asks for one object and not an array.
  Cmd* (*newCommand)(struct soap*, int);
  // The prefix table gSOAP uses to write and match XML names; it has to belong to the same service
  // as the proxy.
  const struct Namespace* (*namespaces)();
  const char* path;
  const char* kind;  // of the success line
};

// ManualRecord on `service`: the command from the parsed condition; the
// answer is not read.
template <class Proxy, class Cmd, class Resp>
int recordOn(manual_record& h, const RecordService<Proxy, Cmd, Resp>& service, const std::string& xml,
             const std::string& ip, int port, const char* fn) {
  HALV_LOG(MIRREL_DETAIL, fn, "Enter, drumtalAddress=%s, drumtalPort=%d, recordCommand=%s", ip.c_str(), port,
           maskSecretsForLog(xml).c_str());
  manual_condition_param p;
  // The host is checked first, and the parser does not run if it is refused. Either case gives -3
  // before a context is made.
  if (hostRefused(ip, fn) || !manual_record::_parseUrlXml(xml, p)) return -3;
  using Context = typename RecordService<Proxy, Cmd, Resp>::Context;
  // The lambda holds p, ip and fn by reference, so it must run before recordOn returns and must
  // not be stored.
  return runService<Context>(h, ip, port, fn, service.namespaces(), service.path, [&](Context& c) {
    Cmd* cmd = service.newCommand(c.proxy.soap, -1);
    std::string* guid = manualText(c.proxy.soap, p.guid);
    // Both allocations are tested together before the first write through cmd. If just one
    // succeeded, the soap context still owns it.
    if (cmd == nullptr || guid == nullptr) return allocationFailed(fn, "command");
    // The command keeps the pointer and not a copy; both objects sit in the same soap memory and
    // so live equally long.
    cmd->planGuid = guid;
    cmd->recordType = p.recordType;
    cmd->recordSeconds = p.recordSeconds;
    Resp resp;
    const int rc = c.proxy.ManualRecord(cmd, resp);
    // The code of the call alone decides success here; the guid is passed on so that the failure
    // can be tied to its plan.
    if (rc != SOAP_OK) return callFailed(c.proxy.soap, fn, p.guid, rc, false);
    HALV_LOG(MIRREL_TRACE, fn, "%s Success drumtalIp=%s, drumtalPort=%d, planGuid=%s, recordType=%d, "
             "recordSeconds=%d", service.kind, ip.c_str(), port, p.guid.c_str(), p.recordType, p.recordSeconds);
    return 0;
  });
}

// The template arguments pick the proxy, command and response types, and recordOn deduces them
// from this object. All entries of one row must name the same service, as path and namespace table
// are not checked against the proxy by the compiler.
const RecordService<halvmanual::deviceSoap12Proxy, halvmanual::device__RecordCommand,
                    halvmanual::device__ManualRecordResponse>
    kDevice{&halvmanual::soap_new_device__RecordCommand, &deviceRecordNamespaces, "/drumtal/devicesoap",
            "Dev ManualRecord"};
const RecordService<halvmanual::envrSoap12Proxy, halvmanual::envr__RecordCommand,
                    halvmanual::envr__ManualRecordResponse>
    kEnvr{&halvmanual::soap_new_envr__RecordCommand, &envrRecordNamespaces, "/drumtal/envrsoap",
          "Envr ManualRecord"};
// The command type is named differently here, but it has the planGuid, recordType and
// recordSeconds members that recordOn fills, so the same template fits.
const RecordService<halvmanual::oskelmSoap12Proxy, halvmanual::drumtaloskelm__CommandRecord,
                    halvmanual::drumtaloskelm__ManualRecordResponse>
    kOskelm{&halvmanual::soap_new_drumtaloskelm__CommandRecord, &oskelmRecordNamespaces, "/drumtal/oskelmsoap",
            "OskelmManualRecord"};


}  // namespace

// This and the next two methods differ just in the service record and the log name; checks, return
// codes and error text come from recordOn.
int manual_record::devManualRecord(const Text& xml, const Text& ip, int port) {
  return recordOn(*this, kDevice, xml, ip, port, "manual_record::devManualRecord");
}

int manual_record::envrManualRecord(const Text& xml, const Text& ip, int port) {
  return recordOn(*this, kEnvr, xml, ip, port, "manual_record::envrManualRecord");
}

int manual_record::OskelmManualRecord(const Text& xml, const Text& ip, int port) {
  return recordOn(*this, kOskelm, xml, ip, port, "manual_record::OskelmManualRecord");
}

// The command document goes to the PC-based NVR unread.
int manual_record::pcnvrManualRecordWithParam(const Text& xml, const Text& ip, int port) {
  const char* fn = "manual_record::pcnvrManualRecordWithParam";
  // Made once and used for the entry, failure and success lines. The request itself is built from
  // xml, so the masked copy must not take its place there.
  const std::string masked = maskSecretsForLog(xml);
  HALV_LOG(MIRREL_DETAIL, fn, "Enter, pcnvrIp=%s, pcnvrPort=%d, cmdXml=%s", ip.c_str(), port, masked.c_str());
  // No parser looks at this document, so the empty case has to be caught here; it gives -3 like
  // other refused input.
  if (xml.empty()) {
    HALV_LOG_ERR(fn, -1, ", cmdXml is empty, pcnvrIp=%s, pcnvrPort=%d", ip.c_str(), port);
    return -3;
  }
  if (hostRefused(ip, fn)) return -3;
  using Context = RecordServiceContext<halvmanual::storageSoap12Proxy>;
  return runService<Context>(*this, ip, port, fn, storageRecordNamespaces(), "/nvr/storage", [&](Context& c) {
    std::string* cmd = manualText(c.proxy.soap, xml);
    if (cmd == nullptr) return allocationFailed(fn, "cmd");
    halvmanual::storage__ManualRecordWithParamResponse resp;
    const int rc = c.proxy.ManualRecordWithParam(cmd, resp);
    // With no parsed condition there is no guid to name, so the masked command stands in its
    // place.
    if (rc != SOAP_OK) return callFailed(c.proxy.soap, fn, masked, rc, false);
    // The recorder answers whether it took the command: a refusal is a failure.
    if (!resp.ManualRecordWithParamResult) {
      HALV_LOG_ERR(fn, -1, "ManualRecordWithParamResult == false, pcnvrIp=%s, pcnvrPort=%d", ip.c_str(), port);
      return -1;
    }
    HALV_LOG(MIRREL_TRACE, fn, "pcnvrManualRecordWithParam Success pcnvrIp=%s, pcnvrPort=%d, cmdXml=%s", ip.c_str(),
             port, masked.c_str());
    return 0;
  });
}

// Follows the same steps as recordOn, but with the halvnvr command, whose guid text must come from
// nvrText.
int manual_record::nvrManualRecord(const Text& xml, const Text& ip, int port) {
  const char* fn = "manual_record::nvrManualRecord";
  HALV_LOG(MIRREL_DETAIL, fn, "Enter, drumtalAddress=%s, drumtalPort=%d, recordCommand=%s", ip.c_str(), port,
           maskSecretsForLog(xml).c_str());
  manual_condition_param p;
  if (hostRefused(ip, fn) || !_parseUrlXml(xml, p)) return -3;
  return runNvr(*this, ip, port, fn, [&](NvrRecordContext& c) {
    auto* cmd = halvnvr::soap_new_nvr__RecordCommand(c.proxy.soap);
    // The order matters: cmd is tested first, and the assignment through it is skipped when it is
    // NULL. The guid is stored and tested in one go, so past this point both are set.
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

// Works like nvrManualRecord with its own parser and remote method, and with one more value, the
// seconds of pre-recording. The answer's content is not looked at; a call that goes through counts
// as success.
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
    // Sent as a value of its own beside recordSeconds: 60 and 10 go out as 60 and 10, not as a
    // sum.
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

// Names a span by its two end points where the other commands give a length in seconds. Unlike the
// plain and pre-record commands, it also reads the answer, so it can fail with -1 after a call
// that went through.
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
    // The parsed times are passed on as they are, cast to time_t; their order is not compared
    // here.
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
    // The casts to long long make the arguments match %lld whatever integer type the parsed times
    // have.
    HALV_LOG(MIRREL_TRACE, fn, "BackupRecord Success drumtalIp=%s, drumtalPort=%d, planGuid=%s, recordType=%d, "
             "startTime=%lld, endTime=%lld", ip.c_str(), port, p.guid.c_str(), p.recordType,
             static_cast<long long>(p.startTime), static_cast<long long>(p.endTime));
    return 0;
  });
}

}  // namespace storesvc
