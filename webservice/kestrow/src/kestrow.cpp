// The export of the operation-log client.
#include "kestrow/kestrow.h"

#include <soapframe/OptionalText.h>
#include <soapframe/SoapSession.h>
#include <soapframe/SoapSettings.h>
#include <winapi/exports.h>

#include <ctime>
#include <string>

#include "KestrowNamespaces.h"
#include "kestrowsoapH.h"

namespace {

using soapframe::OptionalText;

// One call's texts, one member for each text argument. The members share a type and are filled by
// position in kestrow, so reordering them here without reordering the initialiser compiles and
// sends texts under the wrong names.
struct LogTexts {
  OptionalText appCode, userId, operatorName, operatorOrgId, ip, mac, objectType, objectKeys, objectValues,
      content, business, act;
};

// Returns 0 only when gSOAP reports SOAP_OK. A session that cannot be set up, a transport error
// and a SOAP fault all become -1.
int Save(const char* endpoint, LogTexts& t, int operateResult) {
  soapframe::SoapSession session(kestrow_ns::Table().Get());
  if (!session.Ensure()) return -1;
  // Read once, so that creation and update time are equal.
  time_t now = std::time(nullptr);
  kestrowsoap::cs1__operationLog log;
  log.act = t.act.get();
  log.appCode = t.appCode.get();
  log.business = t.business.get();
  log.content = t.content.get();
  // createTime and updateTime hold the address of the same local, which therefore has to outlive
  // the SOAP call below.
  log.createTime = &now;
  log.id = 0;
  log.ip = t.ip.get();
  log.mac = t.mac.get();
  log.operateResult = operateResult;
  // "operator" is a C++ keyword, hence the trailing underscore, which gSOAP drops: the element
  // goes out as "operator".
  log.operator_ = t.operatorName.get();
  log.operatorObjectKeys = t.objectKeys.get();
  log.operatorObjectType = t.objectType.get();
  log.operatorObjectValues = t.objectValues.get();
  log.operatorOrgId = t.operatorOrgId.get();
  log.updateTime = &now;
  log.userId = t.userId.get();
  const std::string url = soapframe::Endpoint(endpoint, kestrow_ns::kServicePath);
  kestrowsoap::cs1__saveResponse response;
  // The content of the response is not looked at, so an answer without a return element counts as
  // success too.
  return kestrowsoap::soap_call_cs1__save(session.Context(), url.c_str(), "", &log, response) == SOAP_OK ? 0 : -1;
}

}  // namespace

KAVREL_API int32_t kestrow(const char* endpoint, const char* appCode, const char* userId, const char* operatorName,
                           const char* operatorOrgId, const char* ip, const char* mac,
                           const char* operatorObjectType, const char* operatorObjectKeys,
                           const char* operatorObjectValues, const char* content, const char* business,
                           const char* act, int32_t operateResult) {
  try {
    LogTexts texts{OptionalText(appCode),       OptionalText(userId),
                   OptionalText(operatorName),  OptionalText(operatorOrgId),
                   OptionalText(ip),            OptionalText(mac),
                   OptionalText(operatorObjectType), OptionalText(operatorObjectKeys),
                   OptionalText(operatorObjectValues), OptionalText(content),
                   OptionalText(business),      OptionalText(act)};
    return Save(endpoint, texts, operateResult);
  } catch (...) {
    // Whatever is thrown while converting, building or sending ends here, so the caller sees only
    // the result code.
    return -1;
  }
}
