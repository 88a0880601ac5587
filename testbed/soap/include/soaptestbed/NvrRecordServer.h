// The recording manager's NVR service for manual recording, pre-recording
// and backup, for the storage-service library: generated from the
// library's own message definitions. Keeps every command it received; the
// backup answer is the flag set here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "soaptestbed/SoapTestServer.h"

namespace soaptestbed {

class NvrRecordServer : public SoapTestServer {
 public:
  struct COMMAND {
    std::string operation;
    std::string planGuid;
    int recordType = 0;
    int recordSeconds = 0;
    int preRecordSeconds = 0;
    int64_t startTime = 0;
    int64_t endTime = 0;
  };

  NvrRecordServer();
  void SetBackupAnswer(bool ok);
  std::vector<COMMAND> Commands() const;

  // For the handlers.
  bool Keep(const COMMAND& command);

 private:
  std::vector<COMMAND> commands_;
  bool backupAnswer_ = true;
};

}  // namespace soaptestbed
