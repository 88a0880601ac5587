// The export of the tool-service client, older protocol.
#include "plindor14/plindor14.h"

#include <soapframe/OptionalText.h>
#include <soapframe/SoapSession.h>
#include <soapframe/SoapSettings.h>
#include <soapframe/SoapText.h>
#include <soapframe/ToolVerdict.h>
#include <winapi/exports.h>

#include <string>

#include "Plindor14Namespaces.h"
#include "plindor14H.h"

namespace {

using soapframe::OptionalText;

// The two number texts stay raw because LeadingNumber turns a null one into 0, so their elements
// are sent regardless. The four OptionalText members instead drop their element when the caller
// passed null.
struct CaseResource {
  const char* caseArchiveId;
  OptionalText detail, name, type, userId;
  const char* source;
};

int Upload14(const char* endpoint, CaseResource& r) {
  const std::string url = soapframe::Endpoint(endpoint, plindor14_ns::kServicePath);
  // The service speaks plain HTTP; TLS only for an https endpoint.
  soapframe::SoapSession session(plindor14_ns::Table().Get(), soapframe::IsHttps(url));
  if (!session.Ensure()) return 0;
  std::string relation;  // always sent, always empty
  plindor14::cs1__toolSaveCaseResourcesReq request;
  request.caseArchiveId = soapframe::LeadingNumber(r.caseArchiveId);
  // The address of an empty string keeps the relationResId element in the message; a null pointer
  // would drop it.
  request.relationResId = &relation;
  request.resourceDetail = r.detail.get();
  request.resourceId = -1;
  request.resourceName = r.name.get();
  request.resourceType = r.type.get();
  request.source = soapframe::LeadingNumber(r.source);
  request.userId = r.userId.get();
  plindor14::cs1__saveCaseResourceResponse response;
  const int rc = plindor14::soap_call_cs1__saveCaseResource(session.Context(), url.c_str(), "", &request, response);
  // Either record may be absent from the answer, so both pointers are checked before use. They
  // point into memory the session owns, so the verdict has to be reached before this function
  // returns.
  const plindor14::cs1__result* result =
      rc == SOAP_OK && response.return_ != nullptr ? response.return_->result : nullptr;
  return soapframe::ToolVerdict(rc, "soap_call___cs1__saveCaseResource failed.\n",
                                result != nullptr ? &result->resultCode : nullptr,
                                result != nullptr ? result->resultMsg : nullptr,
                                "soap_call___cs1__saveCaseResource failed;\n");
}

}  // namespace

KAVREL_API int32_t KetmoClient_Upload14(const char* endpoint, const char* caseArchiveId, const char* resourceDetail,
                                        const char* resourceName, const char* resourceType, const char* userId,
                                        const char* source) {
  try {
    // OptionalText copies its text, which can throw when memory runs out, so r is built inside the
    // try: no exception may cross the C interface. The request borrows pointers into r, which
    // therefore has to outlive the call.
    CaseResource r{caseArchiveId,           OptionalText(resourceDetail), OptionalText(resourceName),
                   OptionalText(resourceType), OptionalText(userId),     source};
    return Upload14(endpoint, r);
  } catch (...) {
    return 0;
  }
}
