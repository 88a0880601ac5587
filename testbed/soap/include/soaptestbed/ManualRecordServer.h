// The recording manager's device, eNVR and pool-storage services and a
// PC-based NVR's storage service, as far as manual recording goes, for the
// storage-service library: generated from the library's own message
// definitions, all four answered on one port. Keeps every command it
// received; the PC-NVR answer is the flag set here.
#pragma once

#include <string>
#include <vector>

#include "soaptestbed/SoapTestServer.h"

namespace soaptestbed {

class ManualRecordServer : public SoapTestServer {
 public:
  struct COMMAND {
    std::string service;  // "device", "envr", "oskelm" or "storage"
    std::string planGuid;
    int recordType = 0;
    int recordSeconds = 0;
    std::string cmd;  // the PC-NVR's command document
  };

  ManualRecordServer();
  void SetParamAnswer(bool ok);
  std::vector<COMMAND> Commands() const;

  // For the handlers.
  bool Keep(const COMMAND& command);

 private:
  std::vector<COMMAND> commands_;
  bool paramAnswer_ = true;
};

}  // namespace soaptestbed
