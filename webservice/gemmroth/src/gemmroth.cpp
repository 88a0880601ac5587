// Exports of the video-management client.
#include "gemmroth/gemmroth.h"

#include <soapframe/OptionalText.h>
#include <soapframe/SoapSession.h>
#include <soapframe/SoapSettings.h>
#include <soapframe/SoapText.h>
#include <winapi/exports.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "GemmrothNamespaces.h"
#include "gemmrothH.h"

// Callers fill this record themselves, so its layout is part of the interface: 4 bytes of `num`
// and 64 of `name` put `flag` at 68 and `type` at 72. A change of field order or size stops the
// build here.
static_assert(offsetof(CMS_PRESETINFO, name) == 4);
static_assert(offsetof(CMS_PRESETINFO, flag) == 68);
static_assert(offsetof(CMS_PRESETINFO, type) == 72);

namespace {

using soapframe::OptionalText;

constexpr int kFailed = -1;

// A net zone text goes out as its leading number, widened to 64 bits.
LONG64 NetZone(const char* text) { return static_cast<LONG64>(soapframe::LeadingNumber(text)); }

// Hands the converted answer to the caller; an empty one is not handed out.
void HandOut(const std::string* answer, char** out) {
  // A null answer converts to an empty text too, so an absent and an empty result both leave
  // `*out` as it was.
  const std::string text = soapframe::utf8ToAnsi(answer);
  if (!text.empty()) *out = soapframe::NewText(text);
}

// The caller's address is a host and nothing more: a "/", "@" or "?" in it
// would send the request elsewhere. Empty when address or port is no such.
std::string PresetEndpoint(const std::string& address, int32_t port, bool https) {
  if (!soapframe::IsHostText(address) || !soapframe::IsPort(port)) return std::string();
  return std::string(https ? "https://" : "http://") + address + ":" + std::to_string(port) +
         gemmroth_ns::kServicePath;
}

// A live start asks for its camera's parameters first: a plain HTTP
// service is asked without the TLS client context, whose trust store takes
// longer to load than the answer takes to come.
int PlayRealParam(const char* endpoint, const char* cameras, const char* netZone, char** out) {
  // The address has to be settled before the session, because its scheme decides the session's
  // second argument.
  const std::string url = soapframe::Endpoint(endpoint, gemmroth_ns::kServicePath);
  soapframe::SoapSession session(gemmroth_ns::Table().Get(), soapframe::IsHttps(url));
  if (!session.Ensure()) return kFailed;
  std::string token;
  OptionalText codes(cameras);
  gemmroth::cs2__getStreamServiceByCameraIndexCodesResponse response;
  // The arguments are positional: the 0 is the operation's `type`, between the token and the
  // camera codes.
  if (gemmroth::soap_call_cs2__getStreamServiceByCameraIndexCodes(session.Context(), url.c_str(), "", &token, 0,
                                                                  codes.get(), NetZone(netZone),
                                                                  response) != SOAP_OK) {
    return kFailed;
  }
  // Success rests on the call alone here: an answer without a result still returns 0, unlike in
  // ResourceList. The text must be copied while `session` lives, since its context owns the
  // response.
  HandOut(response.return_, out);
  return 0;
}

int PlayBackParam(const char* endpoint, const char* cameras, const char* netZone, char** out) {
  const std::string url = soapframe::Endpoint(endpoint, gemmroth_ns::kServicePath);
  soapframe::SoapSession session(gemmroth_ns::Table().Get(), soapframe::IsHttps(url));
  if (!session.Ensure()) return kFailed;
  std::string token;
  // The operation takes this text by pointer, so it needs a named variable that lasts through the
  // call.
  std::string recordType = "23";
  OptionalText codes(cameras);
  gemmroth::cs2__getDrumtalServiceByCameraIndexCodesResponse response;
  // The order differs from the live query: the codes follow the token directly, and the final 0 is
  // `playWndIndex`.
  if (gemmroth::soap_call_cs2__getDrumtalServiceByCameraIndexCodes(session.Context(), url.c_str(), "", &token,
                                                                   codes.get(), NetZone(netZone), &recordType, 0,
                                                                   response) != SOAP_OK) {
    return kFailed;
  }
  HandOut(response.return_, out);
  return 0;
}

int ResourceList(const char* endpoint, const char* indexCode, const char* typeCode, const char* netZone,
                 char** out) {
  soapframe::SoapSession session(gemmroth_ns::Table().Get());
  if (!session.Ensure()) return kFailed;
  const std::string url = soapframe::Endpoint(endpoint, gemmroth_ns::kServicePath);
  OptionalText type(typeCode);
  OptionalText index(indexCode);
  gemmroth::cs2__getResourceListResponse response;
  // The operation wants the type code before the index code, the reverse of this function's
  // parameters. Both are string pointers, so a swap would still compile. `return_` is looked at
  // only after SOAP_OK, and a null one counts as failure.
  if (gemmroth::soap_call_cs2__getResourceList(session.Context(), url.c_str(), "", type.get(), index.get(),
                                               NetZone(netZone), response) != SOAP_OK ||
      response.return_ == nullptr) {
    return kFailed;
  }
  HandOut(response.return_, out);
  return 0;
}

int PresetInfo(const std::string& camera, const std::string& address, int32_t port, bool https, int32_t type,
               std::string& answer) {
  const std::string url = PresetEndpoint(address, port, https);
  // A refused address or port ends the call before anything is sent.
  if (url.empty()) return kFailed;
  soapframe::SoapSession session(gemmroth_ns::Table().Get());
  if (!session.Ensure()) return kFailed;
  std::string token;
  // The generated call takes a pointer to a non-const string, hence the copy of the const
  // parameter.
  std::string code = camera;
  gemmroth::cs2__getPtzInfosResponse response;
  if (gemmroth::soap_call_cs2__getPtzInfos(session.Context(), url.c_str(), "", &token, &code, type, response) !=
          SOAP_OK ||
      response.return_ == nullptr) {
    return kFailed;
  }
  // Reached only on success, so a failed call leaves `answer` alone. An empty result does
  // overwrite it, unlike the `char**` queries, which keep the caller's value.
  answer = soapframe::utf8ToAnsi(response.return_);
  return 0;
}

int AddPreset(const std::string& camera, const std::string& address, int32_t port, bool https,
              const CMS_PRESETINFO& preset) {
  const std::string url = PresetEndpoint(address, port, https);
  if (url.empty()) return kFailed;
  soapframe::SoapSession session(gemmroth_ns::Table().Get());
  if (!session.Ensure()) return kFailed;
  std::string token;
  std::string code = camera;
  // strnlen stops at the end of the array, so a name that fills all 64 bytes without a terminator
  // is not read past its end. The temporary string then supplies the terminator that c_str()
  // needs.
  std::string name = soapframe::ansiToUtf8(std::string(preset.name, strnlen(preset.name, sizeof preset.name)).c_str());
  gemmroth::cs2__savePresetInfoResponse response;
  // Type goes before the name and the number after it; both are plain ints, so mixing them up
  // would compile.
  if (gemmroth::soap_call_cs2__savePresetInfo(session.Context(), url.c_str(), "", &token, &code, preset.type, &name,
                                              preset.num, response) != SOAP_OK ||
      response.return_ == nullptr) {
    return kFailed;
  }
  // The text of the answer is dropped; that it was present is what marks the preset as saved.
  return 0;
}

}  // namespace

KAVREL_API int32_t VmsCuClient_GetPlayRealParam(const char* endpoint, const char* cameraIndexCodes,
                                                const char* netZoneId, char** out) {
  // Checked before any work, because HandOut writes through the pointer without testing it.
  if (out == nullptr) return kFailed;
  try {
    return PlayRealParam(endpoint, cameraIndexCodes, netZoneId, out);
  } catch (...) {
    return kFailed;
  }
}

KAVREL_API int32_t VmsCuClient_GetPlayBackParam(const char* endpoint, const char* cameraIndexCodes,
                                                const char* netZoneId, char** out) {
  if (out == nullptr) return kFailed;
  // An exception must not leave an exported C function, so it ends as the same -1 as a failed
  // call.
  try {
    return PlayBackParam(endpoint, cameraIndexCodes, netZoneId, out);
  } catch (...) {
    return kFailed;
  }
}

KAVREL_API int32_t VmsCuClient_GetResourceList(const char* endpoint, const char* resourceIndexCode,
                                               const char* resourceTypeCode, const char* netZoneId, char** out) {
  if (out == nullptr) return kFailed;
  try {
    return ResourceList(endpoint, resourceIndexCode, resourceTypeCode, netZoneId, out);
  } catch (...) {
    return kFailed;
  }
}

KAVREL_API void VmsCuClient_FreeBuf(char* text) { soapframe::FreeText(text); }

// Strings cross this boundary as C++ objects despite the C linkage, so caller and library must be
// built with compatible standard libraries.
KAVREL_API int32_t VmsCuClient_GetPresetInfo(std::string cameraIndexCode, std::string serverAddress, int32_t port,
                                             bool https, int32_t type, std::string& answer) {
  try {
    return PresetInfo(cameraIndexCode, serverAddress, port, https, type, answer);
  } catch (...) {
    return kFailed;
  }
}

KAVREL_API int32_t VmsCuClient_AddPreset(std::string cameraIndexCode, std::string serverAddress, int32_t port,
                                         bool https, CMS_PRESETINFO& preset) {
  // Covers the string copies and conversions inside, which may throw when memory runs out.
  try {
    return AddPreset(cameraIndexCode, serverAddress, port, https, preset);
  } catch (...) {
    return kFailed;
  }
}
