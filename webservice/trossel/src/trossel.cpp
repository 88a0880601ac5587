// Exports of the user service client.
#include "trossel/trossel.h"

#include <soapframe/OptionalText.h>
#include <soapframe/SoapSession.h>
#include <soapframe/SoapSettings.h>
#include <soapframe/SoapText.h>
#include <winapi/exports.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "TrosselNamespaces.h"
#include "trosselH.h"

// Callers compile this struct themselves, so a moved field would be filled at the wrong place.
// With only char arrays there is no padding: 128 + 128 + 33 + 33 + 128 = 450, and code starts at
// 256 + 33 + 33 = 322.
static_assert(sizeof(USER_INFO) == 450);
static_assert(offsetof(USER_INFO, pwd) == 128);
static_assert(offsetof(USER_INFO, orgIndexCode) == 256);
static_assert(offsetof(USER_INFO, deptIndexCode) == 289);
static_assert(offsetof(USER_INFO, code) == 322);
static_assert(sizeof(AUTOLOGIN_INFO) == 544);
static_assert(offsetof(AUTOLOGIN_INFO, ipAddress) == 256);
static_assert(offsetof(AUTOLOGIN_INFO, macAddress) == 288);

namespace {

using soapframe::CopyAnswerField;
using soapframe::OptionalText;
using soapframe::utf8ToAnsi;

// The copy stops at the first NUL or at the field width, so a 32-byte address that fills its field
// needs no terminator. The context owns the string and frees it at TearDown.
std::string* FieldText(struct soap* soap, const char* field, size_t width) {
  std::string* s = trossel::soap_new_std__string(soap);
  s->assign(field, strnlen(field, width));
  return s;
}

int GetById(const char* endpoint, const char* userId, USER_INFO& info) {
  soapframe::SoapSession session(trossel_ns::Table().Get());
  if (!session.Ensure()) return -1;
  struct soap* soap = session.Context();
  const std::string url = soapframe::Endpoint(endpoint, trossel_ns::kUserServicePath);
  OptionalText id(userId);
  trossel::cs1__getUserResponse response;
  if (trossel::soap_call_cs1__getUser(soap, url.c_str(), "", id.get(), response) != SOAP_OK ||
      response.return_ == nullptr) {
    return -1;
  }
  const trossel::cs1__user& user = *response.return_;
  // The array overload takes the width from the field: name keeps at most 127 bytes and
  // orgIndexCode 32, plus the terminator. The answer's texts belong to the session, so they are
  // copied before it ends.
  CopyAnswerField(info.name, user.name);
  CopyAnswerField(info.pwd, user.pwd);
  CopyAnswerField(info.orgIndexCode, user.orgIndexCode);
  CopyAnswerField(info.deptIndexCode, user.deptIndexCode);
  CopyAnswerField(info.code, user.code);
  return 0;
}

char* GetAutoCode(const char* endpoint, const char* userId, const char* appCode, const AUTOLOGIN_INFO* info) {
  soapframe::SoapSession session(trossel_ns::Table().Get());
  if (!session.Ensure()) return nullptr;
  struct soap* soap = session.Context();
  // Staying null leaves the login argument out of the request altogether.
  trossel::cs2__loginInfo* login = nullptr;
  if (info != nullptr) {
    login = trossel::soap_new_cs2__loginInfo(soap);
    login->ipAddress = FieldText(soap, info->ipAddress, sizeof info->ipAddress);
    login->macAddress = FieldText(soap, info->macAddress, sizeof info->macAddress);
  }
  const std::string url = soapframe::Endpoint(endpoint, trossel_ns::kUserAuthServicePath);
  OptionalText id(userId);
  OptionalText app(appCode);
  trossel::cs2__findAuthCodesResponse response;
  if (trossel::soap_call_cs2__findAuthCodes(soap, url.c_str(), "", id.get(), app.get(), login, response) !=
      SOAP_OK) {
    return nullptr;
  }
  // An absent code text becomes a new empty string of one byte, which keeps null for failure. The
  // copy is needed because the answer dies with the session.
  return soapframe::NewText(utf8ToAnsi(response.return_));
}

}  // namespace

KAVREL_API int32_t trossel_getbyid(const char* endpoint, const char* userId, USER_INFO& info) {
  try {
    return GetById(endpoint, userId, info);
  } catch (...) {
    return -1;
  }
}

KAVREL_API char* trossel_getautocode(const char* endpoint, const char* userId, const char* appCode,
                                     const AUTOLOGIN_INFO* info) {
  try {
    return GetAutoCode(endpoint, userId, appCode, info);
  } catch (...) {
    return nullptr;
  }
}

// FreeText uses delete[] to match the new[] in NewText, so the text is released by the library
// that allocated it.
KAVREL_API void trossel_Free(char* text) { soapframe::FreeText(text); }
