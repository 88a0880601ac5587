// The steps that every search-service request shares: endpoint and TLS,
// request texts, the call with its log lines, the code of a failure and the
// answer text.
#pragma once

#include <stdsoap2.h>

#include <cstdint>
#include <string>
#include <vector>

#include "storesvc/SearchLog.h"
#include "storesvc/SearchSoapContext.h"
#include "storesvc/TextHelpers.h"

namespace storesvc {

// The generated messages of the search service.
using namespace halvsearch;

// Log codes of the frame.
constexpr int kNoMemoryCode = 1001;
constexpr int kTlsCode = 1003;

// Codes a family uses in its TLS and allocation failure lines.
struct FrameCodes {
  int tls = kTlsCode;
  int memory = kNoMemoryCode;
};

// Steps 1 to 3: scheme, TLS client context, the endpoint text (the caller
// points the proxy's endpoint at it). False (logged with
// codes.tls) when TLS cannot be set up; nothing has been sent then.
bool prepareEndpoint(struct soap* soap, bool https, const std::string& ip, int port, const char* path,
                     std::string& endpoint, const char* fn, FrameCodes codes = {});

// A request text of a search-service context, in the runtime's memory,
// converted to UTF-8; NULL when memory is short.
std::string* soapText(struct soap* soap, const std::string& gbk);

// `types` as the unsignedInt items of a new array; NULL stays NULL (memory
// short).
template <class Array>
Array* fillTypeArray(Array* array, const std::vector<int32_t>& types) {
  if (array == nullptr) return nullptr;
  for (int32_t t : types) array->unsignedInt.push_back(static_cast<unsigned int>(t));
  return array;
}

// Logs a missing request part (codes.memory) and answers -1.
int allocationFailed(const char* fn, const char* part, int code = kNoMemoryCode);

// Step 6: the code of a failed call (-2 for the transport errors 27-29,
// else -1), after the failure line. `detailed` adds the time-outs, the fault
// detail code and the fault string.
int callFailed(struct soap* soap, const char* fn, const std::string& id, int rc, bool detailed);

// Steps 6 to 8 for a text result.
int finishText(struct soap* soap, const char* fn, const std::string& id, int rc, const std::string* result,
               std::string& out, bool detailed);

// prepareEndpoint on a search call context for "/drumtal/searchsoap", with
// the proxy's endpoint pointed at the result.
bool prepareSearch(SearchSoapContext& c, const std::string& ip, int port, const char* fn, FrameCodes codes = {});

// Runs `call` on the prepared context between its start and finish lines.
template <class Call>
int invoke(SearchSoapContext& c, const char* fn, const std::string& id, Call call) {
  HALV_LOG(MIRREL_DETAIL, fn, "call begin, endpoint=%s, guid=%s", c.endpoint.c_str(), id.c_str());
  const int rc = call();
  HALV_LOG(MIRREL_DETAIL, fn, "call end, ret=%d", rc);
  return rc;
}

// An operation whose request is one text (`text`, sent as UTF-8) and whose
// result is a text.
template <class Resp, class Op>
int textCall(SearchSoapContext& c, const std::string& ip, int port, const std::string& text, std::string& out,
             const char* fn, Op op, std::string* Resp::*result, bool detailed, FrameCodes codes = {}) {
  if (!prepareSearch(c, ip, port, fn, codes)) return -1;
  std::string* q = soapText(c.proxy.soap, text);
  if (q == nullptr) return allocationFailed(fn, "queryInfo", codes.memory);
  Resp resp;
  const int rc = invoke(c, fn, "", [&] { return (c.proxy.*op)(q, resp); });
  return finishText(c.proxy.soap, fn, "", rc, resp.*result, out, detailed);
}

using SearchProxy = halvsearch::searchSoap12Proxy;

// The second form of an operation: the context's endpoint, the default action.
#define SEARCH_OP(Req, name) \
  static_cast<int (SearchProxy::*)(Req*, search__##name##Response&)>(&SearchProxy::name)
#define SEARCH_RESULT(name) &search__##name##Response::name##Result

}  // namespace storesvc
