// Exports of the application-system client.
#include "kelvarn/kelvarn.h"

#include <soapframe/OptionalText.h>
#include <soapframe/SoapSession.h>
#include <soapframe/SoapSettings.h>
#include <soapframe/SoapText.h>
#include <winapi/exports.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "KelvarnNamespaces.h"
#include "kelvarnH.h"

// Asks the application-system service for domain codes and servers and turns its answers into
// plain C memory. The exports at the end catch exceptions and pass the work to functions that open
// their own session, call the service, convert the UTF-8 answer to GBK and copy it out. Results
// are copied while the session is alive, because gSOAP owns the strings it read. Output arguments
// are written after the call has succeeded. The assertions fix the record layout that callers are
// compiled against.
static_assert(sizeof(app_server_s) == 664);
static_assert(offsetof(app_server_s, appTypeCode) == 64);
static_assert(offsetof(app_server_s, code) == 128);
// Three 64-byte texts end at 192, a multiple of 8, so the 64-bit time needs no padding before it.
static_assert(offsetof(app_server_s, createTime) == 192);
static_assert(offsetof(app_server_s, domainCode) == 200);
static_assert(offsetof(app_server_s, httpPort) == 264);
static_assert(offsetof(app_server_s, https) == 328);
static_assert(offsetof(app_server_s, ip) == 392);
static_assert(offsetof(app_server_s, persist) == 456);
static_assert(offsetof(app_server_s, protocol) == 460);
static_assert(offsetof(app_server_s, remark) == 524);
static_assert(offsetof(app_server_s, serverPort) == 588);
static_assert(offsetof(app_server_s, status) == 652);
// serverPort ends at 588 + 64 = 652 and status takes 4 bytes, which puts this time at 656 and the
// end at 664. The record has no gaps: ten texts, two times and two 32-bit numbers make 640 + 16 +
// 8.
static_assert(offsetof(app_server_s, updateTime) == 656);

namespace {

using kelvarn::cs1__appService;
using soapframe::OptionalText;

// Every text of the record is stored in the ANSI code page, like every
// other text this library hands out (the service sends UTF-8).
void CopyText(char (&field)[64], const std::string* text) {
  // A missing element leaves the field as it was. In FillRecord that means "", because the record
  // is zeroed first.
  if (text != nullptr) soapframe::CopyAnswerField(field, text);
}

void FillRecord(const cs1__appService& s, bool withExtField, app_server_s& r) {
  // The array comes from new[] without initial values, so without this step missing elements would
  // show leftover memory.
  std::memset(&r, 0, sizeof r);
  // The record stays in the array as zeros instead of being dropped, so the returned number still
  // equals the number of servers in the answer. Callers recognise it by its empty appCode.
  if (s.appCode == nullptr || s.appTypeCode == nullptr) return;
  CopyText(r.appCode, s.appCode);
  CopyText(r.appTypeCode, s.appTypeCode);
  CopyText(r.code, s.code);
  if (s.createTime != nullptr) r.createTime = static_cast<int64_t>(*s.createTime);
  CopyText(r.domainCode, s.domainCode);
  CopyText(r.httpPort, s.httpPort);
  CopyText(r.ip, s.ip);
  if (s.persist != nullptr) r.persist = *s.persist;
  CopyText(r.protocol, s.protocol);
  CopyText(r.remark, s.remark);
  CopyText(r.serverPort, s.serverPort);
  if (s.status != nullptr) r.status = *s.status;
  if (s.updateTime != nullptr) r.updateTime = static_cast<int64_t>(*s.updateTime);
  if (!withExtField || s.extField == nullptr) return;
  for (const kelvarn::cs1__entrys& e : s.extField->entrys) {
    // The key must match exactly, capitals included, and the loop does not stop at a hit: entries
    // "8443" and then "9443" leave "9443".
    if (e.key != nullptr && *e.key == "https") soapframe::CopyAnswerField(r.https, e.value);
  }
}

// Null means that the call failed; a successful answer without a code still gives a text, an empty
// one, which the caller has to free.
char* GetDomainCode(const char* endpoint, const char* query) {
  soapframe::SoapSession session(kelvarn_ns::Table().Get());
  if (!session.Ensure()) return nullptr;
  const std::string url = soapframe::Endpoint(endpoint, kelvarn_ns::kServicePath);
  OptionalText arg0(query);
  kelvarn::cs1__findAppDomainCodeResponse response;
  if (kelvarn::soap_call_cs1__findAppDomainCode(session.Context(), url.c_str(), "", arg0.get(), response) !=
      SOAP_OK) {
    soapframe::DebugOutput("====>soap_call___cs1__findAppDomainCode failed.\n");
    return nullptr;
  }
  return soapframe::NewText(soapframe::utf8ToAnsi(response.return_));
}

// Tries the operation with extended fields first and the plain one second. *out is assigned at the
// very end, so every failure leaves the caller's pointer as it was.
int GetAllApp(const char* endpoint, const char* domainCode, app_server_s** out) {
  soapframe::SoapSession session(kelvarn_ns::Table().Get());
  if (!session.Ensure()) return -1;
  struct soap* soap = session.Context();
  const std::string url = soapframe::Endpoint(endpoint, kelvarn_ns::kServicePath);
  OptionalText arg0(domainCode);
  // Older platforms lack the operation with extended fields; ask the plain
  // one there, and those servers have no "https" value.
  const std::vector<cs1__appService>* servers = nullptr;
  bool withExtField = true;
  // Both responses are declared outside the branches because servers points into one of them until
  // the records are filled.
  kelvarn::cs1__findAllAppServiceWithExtFieldResponse extended;
  kelvarn::cs1__findAppServiceByDomainCodeResponse plain;
  // Any result other than SOAP_OK leads to the plain operation, not just an unknown operation, so
  // a failing call can cost two requests.
  if (kelvarn::soap_call_cs1__findAllAppServiceWithExtField(soap, url.c_str(), "", arg0.get(), extended) ==
      SOAP_OK) {
    servers = &extended.return_;
  } else if (kelvarn::soap_call_cs1__findAppServiceByDomainCode(soap, url.c_str(), "", arg0.get(), plain) ==
             SOAP_OK) {
    servers = &plain.return_;
    withExtField = false;
  } else {
    return -1;
  }
  // For no servers this is still a non-null array of length 0, which the caller frees like any
  // other. The unique_ptr releases the records if a conversion throws while they are being filled.
  std::unique_ptr<app_server_s[]> records(new (std::nothrow) app_server_s[servers->size()]);
  if (records == nullptr) return -1;
  for (size_t i = 0; i < servers->size(); ++i) FillRecord((*servers)[i], withExtField, records[i]);
  *out = records.release();
  return static_cast<int>(servers->size());
}

int FindStreamApp(const char* endpoint, const char* cameraIndexCode, const char* domainCode, app_server_s* out) {
  soapframe::SoapSession session(kelvarn_ns::Table().Get());
  if (!session.Ensure() || out == nullptr) return -1;
  const std::string url = soapframe::Endpoint(endpoint, kelvarn_ns::kServicePath);
  OptionalText arg0(cameraIndexCode);
  OptionalText arg1(domainCode);
  kelvarn::cs1__findStreamAppServiceResponse response;
  // The third argument is passed as null, which leaves its element out of the request. An answer
  // without a server counts as a failure even when the SOAP call itself succeeded.
  if (kelvarn::soap_call_cs1__findStreamAppService(session.Context(), url.c_str(), "", arg0.get(), arg1.get(),
                                                   nullptr, response) != SOAP_OK ||
      response.return_ == nullptr) {
    soapframe::DebugOutput("====>soap_call___cs1__findStreamAppService failed.\n");
    return -1;
  }
  const cs1__appService& s = *response.return_;
  soapframe::CopyAnswerField(out->appCode, s.appCode);
  soapframe::CopyAnswerField(out->appTypeCode, s.appTypeCode);
  soapframe::CopyAnswerField(out->ip, s.ip);
  // The HTTP port goes into serverPort on purpose: a service with serverPort "7302" and httpPort
  // "80" gives "80" here. The caller's own httpPort is not touched.
  soapframe::CopyAnswerField(out->serverPort, s.httpPort);
  return 0;
}

}  // namespace

KAVREL_API char* ZembrikRmoteAppClient__GetDomainCode(const char* endpoint, const char* query) {
  // The strings and conversions can throw, and an exception must not travel through a C interface,
  // so it becomes the ordinary failure value.
  try {
    return GetDomainCode(endpoint, query);
  } catch (...) {
    return nullptr;
  }
}

KAVREL_API void ZembrikRmoteAppClient__FreeDomainCode(char* text) { soapframe::FreeText(text); }

KAVREL_API int32_t ZembrikRmoteAppClient__GetAllAppByDomainCode(const char* endpoint, const char* domainCode,
                                                                app_server_s** out) {
  // Checked before any request is made, as there would be nowhere to put the array.
  if (out == nullptr) return -1;
  try {
    return GetAllApp(endpoint, domainCode, out);
  } catch (...) {
    return -1;
  }
}

// Matches the new[] in GetAllApp, so the array must come back here and not go to free(). Null is
// allowed.
KAVREL_API void ZembrikRmoteAppClient__FreeAllApp(app_server_s* servers) { delete[] servers; }

KAVREL_API int32_t ZembrikRmoteAppClient__FindStreamAppService(const char* endpoint, const char* cameraIndexCode,
                                                               const char* domainCode, app_server_s* out) {
  try {
    return FindStreamApp(endpoint, cameraIndexCode, domainCode, out);
  } catch (...) {
    return -1;
  }
}
