// The recording manager's record-lock service, for the storage-service
// library: generated from the library's own message definitions. A lock
// really locks a span of a camera, an unlock of the same span frees it and
// a query answers the locked spans that meet the asked one, each as a
// segment. `Drop` leaves a part out of the answers; the pool-storage pair
// answers the flag set here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "soaptestbed/SoapTestServer.h"

namespace soaptestbed {

class LockRecordServer : public SoapTestServer {
 public:
  struct SPAN {
    std::string guid;
    int64_t begin = 0;
    int64_t end = 0;
    uint64_t durative = 0;
    std::vector<unsigned int> types;
    bool withExtinfo = false;
    std::string extinfo;
  };
  // What an answer item may lack: nothing, the guid, the span, the segments.
  enum class Drop { none, guid, timeLocked, segments };

  LockRecordServer();
  // Item `index` of every answer (0 for One answers) lacks `part`.
  void SetDrop(Drop part, size_t index = 0);
  void SetOskelmAnswer(bool ok);

  std::vector<SPAN> Locks() const;
  // Every condition received, in order.
  std::vector<SPAN> Received() const;

  // For the handlers: a lock (`mode` 0), unlock (1) or query (2) of one
  // condition, answered in the runtime of `soap`.
  void* Apply(struct soap* soap, const SPAN& span, int mode, size_t index);
  bool OskelmAnswer(const std::vector<SPAN>& spans, bool lock);

 private:
  std::vector<SPAN> locks_;
  std::vector<SPAN> received_;
  Drop drop_ = Drop::none;
  size_t dropIndex_ = 0;
  bool oskelmAnswer_ = true;
};

}  // namespace soaptestbed
