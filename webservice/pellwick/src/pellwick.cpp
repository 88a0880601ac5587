// Exports of the single-sign-on client.
#include "pellwick/pellwick.h"

#include <soapframe/OptionalText.h>
#include <soapframe/SoapSettings.h>
#include <soapframe/SoapText.h>
#include <winapi/exports.h>

#include <string>
#include <vector>

#include "CasLogin.h"
#include "CasLoginSession.h"
#include "PellwickNamespaces.h"
#include "SsoResultXml.h"
#include "pellwickH.h"

namespace {

// Also the answer for an unusable buffer and for any exception.
constexpr int kCallFailed = -1;
// The call itself succeeded, but parseSsoResultXml refused the document or there was none.
constexpr int kNoResult = -2;

// Calls one of the service's operations (they share the message shape) and
// reads the named attributes of its result document.
template <typename Response, typename Call>
int CallSso(const char* endpoint, const char* arg, Call call, const std::vector<const char*>& names,
            std::vector<std::string>& values) {
  // Only the SOAP side of the session is used here; the login-page fields stay empty. It is
  // declared before the response because gSOAP keeps the received text in the session's context,
  // so the text is copied into `document` while the session is alive.
  pellwick::CasLoginSession session(pellwick_ns::Table().Get());
  if (!session.Ensure()) return kCallFailed;
  const std::string url = soapframe::Endpoint(endpoint, pellwick_ns::kServicePath);
  soapframe::OptionalText arg0(arg);
  Response response;
  if (call(session.Context(), url.c_str(), "", arg0.get(), response) != SOAP_OK) return kCallFailed;
  // The values are read from the document as it came (UTF-8) and converted
  // as they are copied out, so that only what a buffer keeps is converted.
  const std::string document = response.return_ != nullptr ? *response.return_ : std::string();
  // A missing return value gives an empty document, which fails on its empty values and so yields
  // -2. On failure `values` may be partly filled, so callers copy from it only after 0.
  return pellwick::parseSsoResultXml(document, names, values) ? 0 : kNoResult;
}

// A buffer that can hold at least the terminator.
bool Usable(const char* buffer, int32_t len) { return buffer != nullptr && len > 0; }

// Callers must have passed Usable first: a negative length would become a huge size_t in the cast.
void CopyOut(char* dst, int32_t len, const std::string& value) {
  soapframe::CopyAnswerField(dst, static_cast<size_t>(len), value);
}

int ApplySt(const char* endpoint, const char* tgt, char* out, int32_t len) {
  // Checked before CallSso, so that no ticket is requested that could not be handed over.
  if (!Usable(out, len)) return kCallFailed;
  std::vector<std::string> values;
  const int rc = CallSso<pellwick::cs1__applyTokenResponse>(endpoint, tgt, pellwick::soap_call_cs1__applyToken,
                                                           {"st"}, values);
  // On success the parser has sized `values` to the names asked for and found none empty, so index
  // 0 exists.
  if (rc == 0) CopyOut(out, len, values[0]);
  return rc;
}

int LoginBySt(const char* endpoint, const char* st, char* userIdOut, char* tgcOut, int32_t len) {
  // One length serves both buffers, and both are checked before the login is sent.
  if (!Usable(userIdOut, len) || !Usable(tgcOut, len)) return kCallFailed;
  std::vector<std::string> values;
  const int rc = CallSso<pellwick::cs1__loginByStResponse>(endpoint, st, pellwick::soap_call_cs1__loginBySt,
                                                          {"userid", "tgc"}, values);
  if (rc != 0) return rc;
  // The values follow the order of the names above: "userid" first, then "tgc". Both are known to
  // be there before either buffer is written.
  CopyOut(userIdOut, len, values[0]);
  CopyOut(tgcOut, len, values[1]);
  return 0;
}

// For "a&b&c" firstOut gets "a" and lastOut gets "c"; the middle part is dropped.
int VerifyToken(const char* endpoint, const char* token, char* firstOut, char* lastOut, int32_t len) {
  if (!Usable(firstOut, len) || !Usable(lastOut, len)) return kCallFailed;
  std::vector<std::string> values;
  const int rc = CallSso<pellwick::cs1__verifyTokenResponse>(endpoint, token,
                                                            pellwick::soap_call_cs1__verifyToken, {"user_info"},
                                                            values);
  if (rc != 0) return rc;
  const std::string& info = values[0];
  const size_t first = info.find('&');
  if (first == std::string::npos) {
    CopyOut(firstOut, len, info);
    CopyOut(lastOut, len, info);
  } else {
    // The whole information is never empty, but a part can be: "&b" writes an empty first text and
    // still returns 0.
    CopyOut(firstOut, len, info.substr(0, first));
    CopyOut(lastOut, len, info.substr(info.rfind('&') + 1));
  }
  return 0;
}

}  // namespace

KAVREL_API int32_t CAS_LoginByPwd(const char* server, bool https, const char* user, const char* password,
                                  const char* clientIP, const char* clientMAC, char* tgtOut, int32_t tgtLen,
                                  bool newMode, bool passwordIsDigest) {
  // LoginByPwd tests the buffer only after the form has been posted; testing here fails before the
  // login page is even fetched.
  if (!Usable(tgtOut, tgtLen)) return kCallFailed;
  try {
    // The login uses plain HTTP requests and only the text fields of this session, so Ensure is
    // not called. A session per call keeps one login's cookie and form fields from reaching
    // another.
    pellwick::CasLoginSession session(pellwick_ns::Table().Get());
    const pellwick::CasLoginRequest request{server, https, user, password, clientIP, clientMAC, newMode,
                                            passwordIsDigest};
    // Gives 0 or -1, never -2.
    return pellwick::LoginByPwd(request, session, tgtOut, tgtLen);
  } catch (...) {
    // SimpleHttpClient throws when its handle or an option cannot be set up; that becomes -1 here.
    return kCallFailed;
  }
}

KAVREL_API int32_t CAS_ApplyST(const char* endpoint, const char* tgt, char* serviceTicketOut, int32_t len) {
  try {
    return ApplySt(endpoint, tgt, serviceTicketOut, len);
  } catch (...) {
    return kCallFailed;
  }
}

KAVREL_API int32_t CAS_LoginByST(const char* endpoint, const char* serviceTicket, char* userIdOut, char* tgcOut,
                                 int32_t len) {
  try {
    return LoginBySt(endpoint, serviceTicket, userIdOut, tgcOut, len);
  } catch (...) {
    return kCallFailed;
  }
}

KAVREL_API int32_t CAS_VerifyToken(const char* endpoint, const char* token, char* firstOut, char* lastOut,
                                   int32_t len) {
  try {
    return VerifyToken(endpoint, token, firstOut, lastOut, len);
  } catch (...) {
    return kCallFailed;
  }
}
