// One SOAP operation of the lock service per call: endpoint and TLS, the
// request built in the runtime's memory, the call, the answer's checks and
// its copy into plain records.
#pragma once

#include <string>
#include <vector>

#include "storesvc/LockRecordContext.h"
#include "storesvc/lock_record_param.h"

namespace storesvc {

class lock_record_realize {
 public:
  using Text = std::string;
  using Params = std::vector<lock_record_param>;
  using Results = std::vector<lock_record_result>;

  // A One operation; 0, -1 or -2. `deviceLevel` logs the calls at level 2
  // with the fault details of a failure.
  static int one(LockOp op, lock_record_result& out, const lock_record_param& p, LockRecordContext& c,
                 const Text& ip, int port);
  // A Multi operation with a result list.
  static int multi(LockOp op, const Params& params, Results& out, LockRecordContext& c, const Text& ip, int port);
  // The pool-storage pair: the answer is a flag, false fails.
  static int oskelm(LockOp op, const Params& params, LockRecordContext& c, const Text& ip, int port);
};

}  // namespace storesvc
