// Exports of the tool-service client, current protocol.
#include "plindor/plindor.h"

#include <soapframe/OptionalText.h>
#include <soapframe/SoapSession.h>
#include <soapframe/SoapSettings.h>
#include <soapframe/ToolVerdict.h>
#include <winapi/exports.h>

#include <string>

#include "PlindorNamespaces.h"
#include "plindorH.h"

namespace {

using soapframe::OptionalText;

// Makes one SOAP call per export and reduces its outcome to 1 or 0. The exports wrap the C strings
// and catch everything; Upload and WriteLog then build the address, open a session, with TLS only
// for https, and run the generated call. Verdict takes the return code and the answer, whose type
// differs per call, and passes on null for the code and message when the answer or its result is
// missing. The texts are handed over as pointers, so they have to live until the call returns.
template <typename Answer>
int Verdict(int rc, const Answer* answer, const char* callLine, const char* negativeLine) {
  const plindor::cs1__result* result = answer != nullptr ? answer->result : nullptr;
  return soapframe::ToolVerdict(rc, callLine, result != nullptr ? &result->resultCode : nullptr,
                                result != nullptr ? result->resultMsg : nullptr, negativeLine);
}

int Upload(const char* endpoint, const char* text) {
  const std::string url = soapframe::Endpoint(endpoint, plindor_ns::kServicePath);
  // The service speaks plain HTTP; TLS only for an https endpoint.
  soapframe::SoapSession session(plindor_ns::Table().Get(), soapframe::IsHttps(url));
  if (!session.Ensure()) return 0;
  OptionalText arg0(text);
  plindor::cs1__saveResponse response;
  // The request borrows the text from arg0, which therefore stays in this frame for the whole
  // call. The response is looked at only after SOAP_OK.
  const int rc = plindor::soap_call_cs1__save(session.Context(), url.c_str(), "", arg0.get(), response);
  return Verdict(rc, rc == SOAP_OK ? response.return_ : nullptr, "soap_call___cs1__save failed.\n",
                 "ap_call___cs1__save failed;\n");
}

// The texts come in by reference because the request stores only what get() returns; the caller
// keeps them alive until this returns.
int WriteLog(const char* endpoint, OptionalText& code, OptionalText& ip, OptionalText& mac, OptionalText& type,
             OptionalText& desc, OptionalText& business, OptionalText& act) {
  const std::string url = soapframe::Endpoint(endpoint, plindor_ns::kServicePath);
  soapframe::SoapSession session(plindor_ns::Table().Get(), soapframe::IsHttps(url));
  if (!session.Ensure()) return 0;
  // The header member is not assigned, and the request test expects no header element in the body.
  plindor::cs1__logReq request;
  request.act = act.get();
  request.business = business.get();
  request.code = code.get();
  request.desc = desc.get();
  request.ip = ip.get();
  request.mac = mac.get();
  request.type = type.get();
  plindor::cs1__logResponse response;
  const int rc = plindor::soap_call_cs1__log(session.Context(), url.c_str(), "", &request, response);
  return Verdict(rc, rc == SOAP_OK ? response.return_ : nullptr, "soap_call___cs1__log failed.\n",
                 "soap_call___cs1__log failed;\n");
}

}  // namespace

// An exception must not leave a C function, so any failure, such as running out of memory, becomes
// the same 0 as a refused request.
KAVREL_API int32_t KetmoClient_Upload(const char* endpoint, const char* text) {
  try {
    return Upload(endpoint, text);
  } catch (...) {
    return 0;
  }
}

KAVREL_API int32_t KetmoClient_WriteLog(const char* endpoint, const char* code, const char* ip, const char* mac,
                                        const char* type, const char* desc, const char* business, const char* act) {
  try {
    // Built inside the try because copying text can throw. All seven have the same type, so a
    // swapped argument in the call below would compile and put a value into the wrong field.
    OptionalText c(code), i(ip), m(mac), t(type), d(desc), b(business), a(act);
    return WriteLog(endpoint, c, i, m, t, d, b, a);
  } catch (...) {
    return 0;
  }
}
