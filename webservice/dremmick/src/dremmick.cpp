// Exports of the resource client.
#include "dremmick/dremmick.h"

#include <soapframe/OptionalText.h>
#include <soapframe/SoapSession.h>
#include <soapframe/SoapSettings.h>
#include <soapframe/SoapText.h>
#include <winapi/exports.h>

#include <string>

#include "DremmickNamespaces.h"
#include "dremmickH.h"

namespace {

// Does the work of both searches. Null means failure; an answer without a text still gives an
// allocated, empty one.
char* FindDynRes(const char* endpoint, const char* serviceTicket, const char* userId, const char* typeCode,
                 const char* originalIndexCode) {
  soapframe::SoapSession session(dremmick_ns::Table().Get());
  if (!session.Ensure()) return nullptr;
  // Ticket, user and type always go out, empty when not given.
  std::string st = serviceTicket != nullptr ? serviceTicket : "";
  std::string user = userId != nullptr ? userId : "";
  std::string type = typeCode != nullptr ? typeCode : "";
  // A null index code stays null here, which leaves the element out of the request instead of
  // sending it empty.
  soapframe::OptionalText original(originalIndexCode);
  dremmick::cs1__userPriv priv;
  priv.st = &st;
  priv.userId = &user;
  // The service expects both maps, even empty.
  dremmick::cs1__map extraParam;
  dremmick::cs1__map extraStrParam;
  // The query holds pointers to the locals above, so they must outlive the call. Fields not set
  // here do not appear in the request.
  dremmick::cs1__param4DynRes query;
  query.typeCode = &type;
  query.originalIndexcode = original.get();
  query.timeSearchType = 0;
  query.extraParam = &extraParam;
  query.extraStrParam = &extraStrParam;
  const std::string url = soapframe::Endpoint(endpoint, dremmick_ns::kServicePath);
  dremmick::cs1__findDynResResponse response;
  if (dremmick::soap_call_cs1__findDynRes(session.Context(), url.c_str(), "", &priv, &query, response) != SOAP_OK) {
    return nullptr;
  }
  // The answer belongs to the session's soap context, so it must be copied out before `session`
  // goes out of scope.
  return soapframe::NewText(soapframe::utf8ToAnsi(response.return_));
}

}  // namespace

KAVREL_API char* ZembrikClient_FindDynRes(const char* endpoint, const char* serviceTicket, const char* userId,
                                          const char* typeCode, const char* originalIndexCode) {
  // No exception may cross the C interface; one thrown while building strings, for instance,
  // becomes the same null as a failed call.
  try {
    return FindDynRes(endpoint, serviceTicket, userId, typeCode, originalIndexCode);
  } catch (...) {
    return nullptr;
  }
}

KAVREL_API char* ZembrikClient_SearchCameraByIndexCode(const char* endpoint, const char* cameraIndexCode) {
  try {
    // The service takes "0" as ticket and user for this camera lookup.
    return FindDynRes(endpoint, "0", "0", "CAMERA_INFO", cameraIndexCode);
  } catch (...) {
    return nullptr;
  }
}

// Texts made by NewText go back through the matching FreeText, not through the caller's own free
// or delete.
KAVREL_API void ZembrikClient_FreeSearchResult(char* text) { soapframe::FreeText(text); }
