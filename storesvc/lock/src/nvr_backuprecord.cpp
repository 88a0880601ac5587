// The PC-based NVR's backup command and record query.
#include "storesvc/nvr_backuprecord.h"

#include <tinyxml.h>

#include "../../search/src/QueryReading.h"
#include "../../search/src/RecorderQuery.h"
#include "AddressCheck.h"
#include "RecordServiceCall.h"
#include "halvmanualbackupSoap12Proxy.h"
#include "storesvc/LogMask.h"
#include "storesvc/PlayUrlRewrite.h"
#include "storesvc/search_record.h"

namespace storesvc {

// Passes the work to rebuildPlayUrls, which takes its arguments in another order: stream address
// and port first, then the answer, then the result. The query below calls this when its condition
// named a stream address.
bool nvr_backuprecord::_reBuildQueryResultXml(std::string& result, const std::string& answer,
                                              const std::string& streamIp, int streamPort) {
  return rebuildPlayUrls(streamIp, streamPort, answer, result, "nvr_backuprecord::_reBuildQueryResultXml");
}

// Fills param from two passes over the same text: the search handle's reader supplies the guid,
// the record types and the stream address, and a second parse supplies the times. receiveIp is
// read because that reader demands the argument, and is then dropped.
bool nvr_backuprecord::_parseUrlXml(const std::string& queryXml, query_record_param& param, std::string& streamIp,
                                    int& streamPort) {
  // The search handle reads the same condition; what it reads beyond these
  // elements stays at its defaults here. Its times are 32-bit texts: here
  // they are read whole.
  std::string receiveIp;
  // Reading into a local keeps param unchanged when the condition is refused. streamIp and
  // streamPort are handed straight to the search reader and have no such protection.
  query_record_param read;
  if (!search_record::_parseUrlXml(queryXml, read, streamIp, streamPort, receiveIp)) return false;
  TiXmlDocument doc;
  doc.Parse(queryXml.c_str());
  const TiXmlElement* root = doc.FirstChildElement("QueryCondition");
  param.Guid = read.Guid;
  param.RecTypes = read.RecTypes;
  // The times are taken from the elements again instead of from read, so a value such as
  // 5000000000, too large for 32 bits, arrives whole.
  param.BeginTime = reading::int64Of(root->FirstChildElement("BeginTime"));
  param.EndTime = reading::int64Of(root->FirstChildElement("EndTime"));
  return true;
}

// Sends the command text without parsing it here. A refused host gives -3 and a false answer from
// the service gives -1; a failed call returns whatever callFailed makes of it.
int nvr_backuprecord::SetOneBackupCommand(const std::string& ip, const std::string& cmd, int port) {
  const char* fn = "nvr_backuprecord::SetOneBackupCommand";
  // Log lines and callFailed get this masked copy; the real command goes to manualText alone.
  const std::string masked = maskSecretsForLog(cmd);
  HALV_LOG(MIRREL_DETAIL, fn, "Enter, nvrAddress=%s, nvrPort=%d cmd=%s", ip.c_str(), port, masked.c_str());
  if (hostRefused(ip, fn)) return -3;
  using Context = RecordServiceContext<halvmanual::backupSoap12Proxy>;
  return callRecordService<halvmanual::backupSoap12Proxy>(
      *this, backupRecordNamespaces(), ip, port, "/nvr/backup", fn, nullptr, [&](Context& c) {
        // The request text is made from the call's soap context, and null means that the
        // allocation failed, so it is tested before the call.
        std::string* text = manualText(c.proxy.soap, cmd);
        if (text == nullptr) return allocationFailed(fn, "backup__SetOneBackupCommand.cmd");
        halvmanual::backup__SetOneBackupCommandResponse resp;
        const int rc = c.proxy.SetOneBackupCommand(text, resp);
        if (rc != SOAP_OK) return callFailed(c.proxy.soap, fn, masked, rc, false);
        // SOAP_OK says that the exchange worked, not that the recorder accepted the command; that
        // is in this flag.
        if (!resp.SetOneBackupCommandResult) {
          HALV_LOG_ERR(fn, 0, "SetOneBackupCommandResult is false, cmd = %s", masked.c_str());
          return -1;
        }
        HALV_LOG(MIRREL_TRACE, fn, "Success, nvrAddress=%s, nvrPort=%d, cmd=%s", ip.c_str(), port, masked.c_str());
        return 0;
      });
}

// Runs in the order parse, host check, query, optional URL rewrite, and leaves the answer in
// resultText. Returns 0 on success, -3 for a bad condition or refused host, -2 for the soap errors
// singled out below and -1 for other failures.
int nvr_backuprecord::pcnvrQueryRecordXml(const std::string& queryXml, const std::string& ip, int port) {
  const char* fn = "nvr_backuprecord::pcnvrQueryRecordXml";
  const std::string masked = maskSecretsForLog(queryXml);
  HALV_LOG(MIRREL_DETAIL, fn, "Enter, pcnvrAddress=%s, nvrPort=%d, queryXml=%s", ip.c_str(), port, masked.c_str());
  query_record_param p;
  std::string streamIp;
  int streamPort = 0;
  if (!_parseUrlXml(queryXml, p, streamIp, streamPort)) {
    HALV_LOG_ERR(fn, kNoMemoryCode, "_parseUrl fail,url=%s", masked.c_str());
    return -3;
  }
  if (hostRefused(ip, fn)) return -3;
  RecorderQuery query{p.Guid, {}, p.BeginTime, p.EndTime, 0};
  // The recorder query takes unsigned types; the cast keeps the bits, so -1 would be sent as
  // 4294967295.
  for (int32_t t : p.RecTypes) query.recTypes.push_back(static_cast<uint32_t>(t));
  RecorderAnswer answer = runRecorderQuery(https, ip, port, query, fn, this);
  switch (answer.outcome) {
    case RecorderAnswer::ok: break;
    case RecorderAnswer::callFailed:
      HALV_LOG_ERR(fn, answer.callResult, "QueryNvrRecordXml return fail, guid = %s, soaperror=%d", p.Guid.c_str(),
                   answer.soapError);
      // Soap errors 27, 28 and 29 become -2 and others -1: 26 and 30 both give -1. Callers can
      // tell the two groups apart by this code.
      return answer.soapError >= 27 && answer.soapError <= 29 ? -2 : -1;
    case RecorderAnswer::noResult:
      HALV_LOG_ERR(fn, -1, "QueryNvrRecordXmlResult == NULL, guid = %s", p.Guid.c_str());
      return -1;
    default: return -1;
  }
  // Both parts are needed for a rewrite. Port 0 counts as given, so an address with port 0 is
  // rewritten, while an empty address or port -1 passes the recorder's answer on as it came.
  if (!streamIp.empty() && streamPort >= 0) {
    if (!_reBuildQueryResultXml(resultText, answer.result, streamIp, streamPort)) {
      HALV_LOG_ERR(fn, kNoMemoryCode, "_reBuildQueryResultXml fail,url=%s", masked.c_str());
      return -1;
    }
  } else {
    // The answer is not used after this point, so its text can be moved instead of copied.
    resultText = std::move(answer.result);
  }
  HALV_LOG(MIRREL_DETAIL, fn, "Success, pcnvrIp=%s, pcnvrPort=%d, queryXml=%s", ip.c_str(), port, masked.c_str());
  return 0;
}

}  // namespace storesvc
