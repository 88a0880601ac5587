// The recording manager's unified storage service, for the storage-service
// library: generated from the library's own message definitions. Text
// operations answer the text the test sets; locks really lock a span (an
// unlock of the same span removes it, and Locks() shows what is locked);
// the stream list and the monthly days answer from values set here.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "soaptestbed/TextResultServer.h"

namespace soaptestbed {

class StoreServiceServer : public TextResultServer {
 public:
  struct SPAN {
    std::string camera;
    std::string begin;
    std::string end;
    std::string expire;
  };
  struct STREAM {
    int channel = 0;
    std::string camera;
    int deviceId = 0;
    int zoneId = 0;
    bool viaVtdu = false;
    bool missing = false;  // the item comes without its cameraStream
  };

  StoreServiceServer();
  // The result number of lock and unlock answers; `withResult` false leaves
  // the result record out.
  void SetLockResult(unsigned int result, bool withResult = true);
  void SetStreams(std::vector<STREAM> streams);
  void SetMonthly(int iResult, std::vector<int> days);

  std::vector<SPAN> Locks() const;

  // For the handlers.
  int Lock(const SPAN& span, unsigned int*& result, bool& withResult);
  int Unlock(const SPAN& span, unsigned int*& result, bool& withResult);
  std::vector<STREAM> Streams() const;
  int MonthlyResult() const;
  std::vector<int> MonthlyDays() const;

 private:
  std::vector<SPAN> locks_;
  unsigned int lockResult_ = 0;
  bool withLockResult_ = true;
  std::vector<STREAM> streams_;
  int monthlyResult_ = 0;
  std::vector<int> days_;
  std::deque<unsigned int> results_;
};

}  // namespace soaptestbed
