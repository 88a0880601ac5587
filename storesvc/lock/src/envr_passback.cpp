// The eNVR/CVR pass-back operations on the recording manager's eNVR service.
#include "storesvc/envr_passback.h"

#include "RecordServiceCall.h"
#include "halvmanualenvrSoap12Proxy.h"
#include "storesvc/LogMask.h"

namespace storesvc {

namespace {

using EnvrProxy = halvmanual::envrSoap12Proxy;
using EnvrContext = RecordServiceContext<EnvrProxy>;
using namespace halvmanual;

// TLS and endpoint before the input is read; the entry and success lines.
template <class Send>
int runEnvr(envr_passback& h, const std::string& ip, int port, const char* fn, const char* name, Send send) {
  // Written before the host check, so a refused address leaves an entry line without a success
  // line.
  HALV_LOG(MIRREL_TRACE, fn, "%s Enter", name);
  // passBackCall runs `send` only once the host is accepted and the endpoint is ready. A bad
  // address therefore gives -3 and a TLS failure -1 without the input being parsed. Any failure
  // inside `send`, a parse error included, also replaces the handle's error text.
  const int rc = passBackCall<EnvrProxy>(h, envrRecordNamespaces(), "/drumtal/envrsoap", ip, port, fn, send);
  if (rc == 0) HALV_LOG(MIRREL_TRACE, fn, "%s Leave  Success", name);
  return rc;
}

// The log line carries -1 whatever is returned. The caller picks the code: SetPassBackManualRecord
// passes -3, the other five operations -1.
int paramError(const char* fn, const char* parser, const std::string& xml, int code) {
  HALV_LOG_ERR(fn, -1, "%s param error, inputXml=%s", parser, maskSecretsForLog(xml).c_str());
  return code;
}

// For operations whose whole answer is one boolean. The call itself went through, so a false is
// the service's own refusal and becomes -1, not the -2 kept for transport errors.
int answerFlag(bool ok, const char* fn, const char* operation, const std::string& ip, int port) {
  if (ok) return 0;
  HALV_LOG_ERR(fn, -1, "%s fail, result is false, drumtalIp=%s, drumtalPort=%d", operation, ip.c_str(), port);
  return -1;
}

// The object lives in the gSOAP context's memory and goes with it, so nobody deletes it. The
// numbers are copied without a range check; a month of 0 is sent as 0.
envr__OneDateTime* newTime(struct soap* soap, const date_time_param& t) {
  auto* out = soap_new_envr__OneDateTime(soap);
  if (out == nullptr) return nullptr;
  out->year = t.year;
  out->month = t.month;
  out->day = t.day;
  out->hour = t.hour;
  out->minute = t.minute;
  out->second = t.second;
  return out;
}

date_time_param timeOf(const envr__OneDateTime* t) {
  date_time_param out;
  if (t == nullptr) return out;  // a time the answer left out reads as zeros
  out = {t->year, t->month, t->day, t->hour, t->minute, t->second};
  return out;
}

// Turns answer texts from UTF-8 back to GBK, the reverse of manualText. A text left out of the
// answer and an empty one come out the same.
std::string textOf(const std::string* text) { return text != nullptr ? utf8ToGbk(*text) : std::string(); }

// envInfo and envrExtSubcode; false when memory is short.
bool fillAccess(struct soap* soap, const envr_info_param& p, envr__Envrinfo*& info, std::string*& extSubcode) {
  // Both outputs are references to pointer members of the request, so after a false return the
  // request is partly filled and must be dropped. The texts are just stored at first, not read,
  // which lets one test at the end cover all four allocations.
  info = soap_new_envr__Envrinfo(soap);
  if (info == nullptr) return false;
  info->envrAddress = manualText(soap, p.envrAddress);
  info->envrPort = p.envrPort;
  info->envrUsername = manualText(soap, p.envrUsername);
  info->envrPassword = manualText(soap, p.envrPassword);
  info->iscvr = p.iscvr;
  extSubcode = manualText(soap, p.envrExtSubcode);
  return info->envrAddress && info->envrUsername && info->envrPassword && extSubcode;
}

}  // namespace

int envr_passback::SetPassBackManualRecord(const Text& ip, int port, const Text& xml) {
  const char* fn = "envr_passback_realize::SetPassBackManualRecord";
  return runEnvr(*this, ip, port, fn, "SetPassBackManualRecord", [&](EnvrContext& c) {
    text_list_param p;
    // Unlike its sister operations this one answers an unreadable document with -3, the same code
    // a refused host gives.
    if (!_parseSetEnvrPassbackParam(xml, p)) return paramError(fn, "_parseSetEnvrPassbackParam", xml, -3);
    struct soap* soap = c.proxy.soap;
    // The order inside the condition matters: param is tested before its members are assigned, and
    // each assignment is itself the test for short memory. The array must exist before the loop
    // below can append to it.
    auto* param = soap_new_envr__PassBackParam(soap);
    if (param == nullptr || (param->guid = manualText(soap, p.guid)) == nullptr ||
        (param->TimeSegArray = soap_new_envr__ArrayOfOneDateTimeSeg(soap)) == nullptr) {
      return allocationFailed(fn, "envr__PassBackParam");
    }
    // Keeps the order of the document. Without any segment the loop does nothing and an empty
    // array is sent.
    for (const auto& s : p.segments) {
      auto* seg = soap_new_envr__OneDateTimeSeg(soap);
      if (seg == nullptr || (seg->beginTime = newTime(soap, s.beginTime)) == nullptr ||
          (seg->endTime = newTime(soap, s.endTime)) == nullptr) {
        return allocationFailed(fn, "envr__OneDateTimeSeg");
      }
      param->TimeSegArray->OneDateTimeSeg.push_back(seg);
    }
    // The response object is local, but what its pointers lead to belongs to the context's memory.
    // It has to be used up inside this lambda, because the context is gone once runEnvr returns.
    envr__SetCVRCameraPassBackManualRecordResponse resp;
    const int rc = c.proxy.SetCVRCameraPassBackManualRecord(param, resp);
    // passBackCallFailed looks at the context's error and not at rc: 28 there gives -2, 30 gives
    // -1.
    if (rc != SOAP_OK) return passBackCallFailed(soap, fn, "SetCVRCameraPassBackManualRecord", ip, port, rc);
    // A successful call can still leave this pointer NULL when the answer lacks the element, so
    // SOAP_OK alone does not allow the dereference below.
    if (resp.SetCVRCameraPassBackManualRecordResult == nullptr) {
      HALV_LOG_ERR(fn, -1, "SetCVRCameraPassBackManualRecordResult == NULL");
      return -1;
    }
    const std::vector<bool>& answers = resp.SetCVRCameraPassBackManualRecordResult->boolean;
    // resultText is replaced at this last step alone. Every earlier return leaves the document of
    // a previous call in it, so it may be read only after a 0.
    if (!_buildSetEnvrPassbackResult(answers, resultText)) {
      HALV_LOG_ERR(fn, -1, "_buildSetEnvrPassbackResult fail");
      return -1;
    }
    return 0;
  });
}

int envr_passback::CheckPassBackManualExecutable(const Text& ip, int port, const Text& xml) {
  const char* fn = "envr_passback_realize::CheckPassBackManualExecutable";
  return runEnvr(*this, ip, port, fn, "CheckPassBackManualExecutable", [&](EnvrContext& c) {
    check_executable_param p;
    if (!_parseCheckEnvrPassbackExecuteParam(xml, p)) {
      return paramError(fn, "_parseCheckEnvrPassbackExecuteParam", xml, -1);
    }
    struct soap* soap = c.proxy.soap;
    auto* param = soap_new_envr__PassBackExecutableParam(soap);
    // p serves here as an envr_info_param, the part shared by the four operations that carry
    // access data. param is tested first because the arguments of fillAccess refer to its members.
    if (param == nullptr || !fillAccess(soap, p, param->envInfo, param->envrExtSubcode) ||
        (param->guid = soap_new_envr__ArrayOfString(soap)) == nullptr) {
      return allocationFailed(fn, "envr__PassBackExecutableParam");
    }
    // Guids are texts like every other: sent in UTF-8.
    for (const auto& g : p.guids) param->guid->string_.push_back(gbkToUtf8(g));
    envr__CheckCvrRecordPassBackManualExecutableResponse resp;
    const int rc = c.proxy.CheckCvrRecordPassBackManualExecutable(param, resp);
    if (rc != SOAP_OK) return passBackCallFailed(soap, fn, "CheckCvrRecordPassBackManualExecutable", ip, port, rc);
    if (resp.CheckCvrRecordPassBackManualExecutableResult == nullptr) {
      HALV_LOG_ERR(fn, -1, "CheckCvrRecordPassBackManualExecutableResult == NULL");
      return -1;
    }
    std::vector<executable_result_item> items;
    // Null entries are passed over, so the result document can hold fewer items than the answer
    // had entries.
    for (const auto* r : resp.CheckCvrRecordPassBackManualExecutableResult->PassBackExecutableResult) {
      if (r == nullptr) continue;
      // The fields are filled by position. Reordering the members of executable_result_item would
      // shift values between fields of like type without a compile error.
      items.push_back({textOf(r->guid), r->bSuccess, r->bExecutable, r->unExecutableReason, textOf(r->res)});
    }
    if (!_buildCheckEnvrPassbackExecuteResult(items, resultText)) {
      HALV_LOG_ERR(fn, -1, "_buildCheckEnvrPassbackExecuteResult fail");
      return -1;
    }
    return 0;
  });
}

int envr_passback::SetPassBackManualRecordStreamInfo(const Text& ip, int port, const Text& xml) {
  const char* fn = "envr_passback_realize::SetPassBackManualRecordStreamInfo";
  return runEnvr(*this, ip, port, fn, "SetPassBackManualRecordStreamInfo", [&](EnvrContext& c) {
    passback_url_param p;
    if (!_parseSetEnvrPassbackUrlParam(xml, p)) return paramError(fn, "_parseSetEnvrPassbackUrlParam", xml, -1);
    struct soap* soap = c.proxy.soap;
    // The guid travels as an argument of its own beside the parameter object, so it is allocated
    // separately. Its NULL test waits for the condition below, which is harmless as nothing reads
    // it before that.
    std::string* guid = manualText(soap, p.guid);
    auto* param = soap_new_envr__PassBackUrlParam(soap);
    if (guid == nullptr || param == nullptr || (param->url = manualText(soap, p.url)) == nullptr ||
        (param->res = manualText(soap, p.res)) == nullptr) {
      return allocationFailed(fn, "envr__PassBackUrlParam");
    }
    envr__SetCVRCameraPassBackManualRecordStreamInfoResponse resp;
    const int rc = c.proxy.SetCVRCameraPassBackManualRecordStreamInfo(guid, param, resp);
    if (rc != SOAP_OK) return passBackCallFailed(soap, fn, "SetCVRCameraPassBackManualRecordStreamInfo", ip, port, rc);
    // There is no result document for this operation; 0 or -1 is all the caller gets, and
    // resultText stays as it was.
    return answerFlag(resp.SetCVRCameraPassBackManualRecordStreamInfoResult, fn,
                      "SetCVRCameraPassBackManualRecordStreamInfo", ip, port);
  });
}

int envr_passback::GetPassBackManualRecord(const Text& ip, int port, const Text& xml) {
  const char* fn = "envr_passback_realize::GetPassBackManualRecord";
  return runEnvr(*this, ip, port, fn, "GetPassBackManualRecord", [&](EnvrContext& c) {
    get_passback_param p;
    if (!_parseGetEnvrPassbackParam(xml, p)) return paramError(fn, "_parseGetEnvrPassbackParam", xml, -1);
    struct soap* soap = c.proxy.soap;
    auto* param = soap_new_envr__GetPassBackParam(soap);
    // Optional parts are allocated even when the document left them out. A missing guid, session
    // id or res goes out as the field's starting text, and a missing time as an object with its
    // starting values.
    if (param == nullptr || !fillAccess(soap, p, param->envInfo, param->envrExtSubcode) ||
        (param->guid = manualText(soap, p.guid)) == nullptr ||
        (param->beginTime = newTime(soap, p.beginTime)) == nullptr ||
        (param->endTime = newTime(soap, p.endTime)) == nullptr ||
        (param->getSessionId = manualText(soap, p.getSessionId)) == nullptr ||
        (param->res = manualText(soap, p.res)) == nullptr) {
      return allocationFailed(fn, "envr__GetPassBackParam");
    }
    // Plain numbers need no allocation, so they are set once the whole object is known to exist.
    param->Type = p.Type;
    param->bEnableTime = p.bEnableTime;
    envr__GetCameraPassBackManualRecordResponse resp;
    const int rc = c.proxy.GetCameraPassBackManualRecord(param, resp);
    if (rc != SOAP_OK) return passBackCallFailed(soap, fn, "GetCameraPassBackManualRecord", ip, port, rc);
    const auto* answer = resp.GetCameraPassBackManualRecordResult;
    if (answer == nullptr) {
      HALV_LOG_ERR(fn, -1, "GetCameraPassBackManualRecordResult == NULL");
      return -1;
    }
    get_passback_result result;
    result.status = answer->status;
    result.getSessionId = textOf(answer->getSessionId);
    // An answer without a task list is not an error: tasks stays empty, and status and session id
    // are still reported with code 0.
    if (answer->result != nullptr) {
      for (const auto* t : answer->result->GetPassBackResult) {
        if (t == nullptr) continue;
        // Filled by position like the items above: start and stop time come before taskStatus, the
        // two execution times after it. All four times share one type, so a swap would go
        // unnoticed by the compiler.
        result.tasks.push_back({textOf(t->guid), t->taskID, timeOf(t->startTime), timeOf(t->stopTime), t->taskStatus,
                                timeOf(t->executeStartTime), timeOf(t->executeStopTime)});
      }
    }
    if (!_buildGetEnvrPassbackResult(result, resultText)) {
      HALV_LOG_ERR(fn, -1, "_buildGetEnvrPassbackResult fail");
      return -1;
    }
    return 0;
  });
}

int envr_passback::ControlPassBackManualRecord(const Text& ip, int port, const Text& xml) {
  const char* fn = "envr_passback_realize::ControlPassBackManualRecord";
  return runEnvr(*this, ip, port, fn, "ControlPassBackManualRecord", [&](EnvrContext& c) {
    control_passback_param p;
    if (!_parseControlEnvrPassbackParam(xml, p)) return paramError(fn, "_parseControlEnvrPassbackParam", xml, -1);
    struct soap* soap = c.proxy.soap;
    auto* param = soap_new_envr__CtrlPassBackParam(soap);
    // fillAccess allocates envInfo itself, so just param needs a test of its own here.
    if (param == nullptr || !fillAccess(soap, p, param->envInfo, param->envrExtSubcode)) {
      return allocationFailed(fn, "envr__CtrlPassBackParam");
    }
    param->controlType = p.controlType;
    envr__ControlCameraPassBackManualRecordResponse resp;
    const int rc = c.proxy.ControlCameraPassBackManualRecord(param, resp);
    if (rc != SOAP_OK) return passBackCallFailed(soap, fn, "ControlCameraPassBackManualRecord", ip, port, rc);
    return answerFlag(resp.ControlCameraPassBackManualRecordResult, fn, "ControlCameraPassBackManualRecord", ip,
                      port);
  });
}

int envr_passback::DeletePassBackManualRecord(const Text& ip, int port, const Text& xml) {
  const char* fn = "envr_passback_realize::DeletePassBackManualRecord";
  return runEnvr(*this, ip, port, fn, "DeletePassBackManualRecord", [&](EnvrContext& c) {
    del_passback_param p;
    if (!_parseDelEnvrPassbackParam(xml, p)) return paramError(fn, "_parseDelEnvrPassbackParam", xml, -1);
    struct soap* soap = c.proxy.soap;
    auto* param = soap_new_envr__DelPassBackParam(soap);
    // guid and res are optional in the input, yet a NULL from manualText still means short memory
    // and not a missing element; a missing one yields an empty or starting text.
    if (param == nullptr || !fillAccess(soap, p, param->envInfo, param->envrExtSubcode) ||
        (param->guid = manualText(soap, p.guid)) == nullptr || (param->res = manualText(soap, p.res)) == nullptr) {
      return allocationFailed(fn, "envr__DelPassBackParam");
    }
    param->delType = p.delType;
    // taskID goes out with its starting value when the document has none, since the parser
    // requires delType but not taskID.
    param->taskID = p.taskID;
    envr__DeleteCameraPassBackManualRecordResponse resp;
    const int rc = c.proxy.DeleteCameraPassBackManualRecord(param, resp);
    if (rc != SOAP_OK) return passBackCallFailed(soap, fn, "DeleteCameraPassBackManualRecord", ip, port, rc);
    return answerFlag(resp.DeleteCameraPassBackManualRecordResult, fn, "DeleteCameraPassBackManualRecord", ip, port);
  });
}

}  // namespace storesvc
