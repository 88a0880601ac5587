// Deleting a camera's recordings in a time span at a PC-based NVR.
#include "storesvc/nvr_operator.h"

#include <tinyxml.h>

#include "../../search/src/QueryReading.h"
#include "AddressCheck.h"
#include "RecordServiceCall.h"
#include "halvmanualdelrecordSoap12Proxy.h"
#include "storesvc/LogMask.h"

namespace storesvc {

// Reads the three texts a deletion needs and keeps the times as text, since they go to the service
// in that form. The && chain stops at the first missing one, so guid or begin may be filled
// although the result is false.
bool nvr_operator::_parseUrlXmlEx(const std::string& conditionXml, std::string& guid, std::string& begin,
                                  std::string& end) {
  const char* fn = "nvr_operator::_parseUrlXmlEx";
  TiXmlDocument doc;
  if (!reading::parseQuery(doc, conditionXml, fn)) return false;
  const TiXmlElement* root = doc.FirstChildElement("RecordCondition");
  // Well-formed XML with another root is refused here, for example a QueryCondition document.
  if (root == nullptr) {
    HALV_LOG_ERR(fn, reading::kInputError, "not support this url, queryXml=%s", reading::masked(conditionXml).c_str());
    return false;
  }
  return reading::readRequiredText(root, "Guid", fn, guid) && reading::readRequiredText(root, "BeginTime", fn, begin) &&
         reading::readRequiredText(root, "EndTime", fn, end);
}

// Deletes in the order address test, parse, host check, service call. The three local refusals
// return -3; a false answer from the recorder returns -1.
int nvr_operator::DelRecord(const std::string& conditionXml, const std::string& ip, int port) {
  const char* fn = "nvr_operator::DelRecord";
  const std::string masked = maskSecretsForLog(conditionXml);
  // Tested ahead of the parse, so a call with an empty address and a bad condition is logged as an
  // address problem.
  if (ip.empty()) {
    HALV_LOG_ERR(fn, kNoMemoryCode, "drumtalip is empty, fail,url=%s", masked.c_str());
    return -3;
  }
  std::string guid, begin, end;
  if (!_parseUrlXmlEx(conditionXml, guid, begin, end)) {
    HALV_LOG_ERR(fn, kNoMemoryCode, "_parseUrl fail,url=%s", masked.c_str());
    return -3;
  }
  if (hostRefused(ip, fn)) return -3;
  using Proxy = halvmanual::delrecordSoap12Proxy;
  const int rc = callRecordService<Proxy>(
      *this, delrecordNamespaces(), ip, port, "/nvr/delrecord", fn, nullptr, [&](RecordServiceContext<Proxy>& c) {
        struct soap* soap = c.proxy.soap;
        // gSOAP's soap_new functions tie the object to the soap context, which frees it later;
        // deleting info here would free it twice.
        auto* info = halvmanual::soap_new_delrecord__Delrecordinfo(soap);
        if (info == nullptr) return allocationFailed(fn, "_delrecord__DelCameraRecord.delrecordinfo");
        info->guid = manualText(soap, guid);
        info->startTime = manualText(soap, begin);
        info->endTime = manualText(soap, end);
        // The request is sent with its three texts present or not at all. One test after the three
        // conversions is enough, because nothing reads the pointers in between.
        if (info->guid == nullptr || info->startTime == nullptr || info->endTime == nullptr) {
          return allocationFailed(fn, "delrecordinfo texts");
        }
        HALV_LOG(MIRREL_TRACE, fn, "start DelCameraRecord, guid = %s, nvrIp=%s, nvrPort=%d.", guid.c_str(), ip.c_str(),
                 port);
        halvmanual::delrecord__DelCameraRecordResponse resp;
        const int call = c.proxy.DelCameraRecord(info, resp);
        if (call != SOAP_OK) return callFailed(soap, fn, guid, call, true);
        // The call itself worked, but the recorder reports that it did not delete. This is kept
        // apart from a transport failure, which callFailed has logged and coded above.
        if (!resp.DelCameraRecordResult) {
          HALV_LOG_ERR(fn, -1, "DelCameraRecord == false, guid = %s", guid.c_str());
          return -1;
        }
        HALV_LOG(MIRREL_TRACE, fn, "finish DelCameraRecord, guid = %s, nvrIp=%s, nvrPort=%d.", guid.c_str(),
                 ip.c_str(), port);
        return 0;
      });
  // Failures inside callRecordService or the lambda gain one more log line here with the masked
  // condition, where the inner lines name the guid. The code is passed on unchanged.
  if (rc != 0) {
    HALV_LOG_ERR(fn, kNoMemoryCode, "Del_Record fail,url=%s", masked.c_str());
    return rc;
  }
  // Reached on success alone, so after a failed deletion this method leaves workText as it was.
  workText.clear();
  return 0;
}

}  // namespace storesvc
