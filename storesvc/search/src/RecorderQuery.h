// One QueryNvrRecordXml request to a PC-based NVR's recorder search
// service, on a context of its own with the service's fixed settings
// (UTF-8, no keep-alive, connect 10 s, send 10 s, receive 30 s). Its callers
// give the outcome their own codes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace storesvc {

class IOperBase;

struct RecorderQuery {
  std::string planGuid;
  std::vector<uint32_t> recTypes;
  int64_t begin = 0;
  int64_t end = 0;
  int32_t netzone = 0;  // sent as the decimal domainId text
};

struct RecorderAnswer {
  enum Outcome { ok, tlsFailed, noMemory, callFailed, noResult } outcome = callFailed;
  int callResult = 0;     // the failed call's result
  int soapError = 0;      // the runtime's error of a failed call
  std::string fault;      // the fault string the recorder answered, or empty
  std::string result;     // the answer text in code page 936 (ok only)
};

// Runs the query at scheme + ip + ":" + port + "/nvr/clientsearch"; `fn`
// names the caller in the log lines of TLS and allocation failures. With
// `settings` the handle's modes and time-outs replace the fixed ones.
RecorderAnswer runRecorderQuery(bool https, const std::string& ip, int port, const RecorderQuery& query,
                                const char* fn, const IOperBase* settings = nullptr);

}  // namespace storesvc
