// The records of one record-lock call: the parsed conditions, the answer
// per condition and the operation to run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace storesvc {

struct lock_record_param {
  std::string guid;  // code page 936
  int64_t beginTime = 0;
  int64_t endTime = 0;
  int64_t lockDurativeTime = 0;
  int32_t passbackPlan = 0;
  std::vector<int32_t> recTypes;
};

struct lock_segment {
  int64_t beginTime = 0;
  int64_t endTime = 0;
  uint32_t videoDataLen = 0;
  uint32_t recordType = 0;
};

struct lock_record_result {
  std::string guid;  // code page 936
  int64_t allBeginTime = 0;
  int64_t allEndTime = 0;
  std::vector<lock_segment> segments;
};

// The operations of the lock service; the eNVR ones carry the pass-back plan.
enum class LockOp {
  LockOneEnvr, UnLockOneEnvr, QueryLockOneEnvr,
  LockMultiEnvr, UnLockMultiEnvr, QueryLockMultiEnvr,
  LockOneNvr, UnLockOneNvr, QueryLockOneNvr,
  LockMultiNvr, UnLockMultiNvr, QueryLockMultiNvr,
  LockMultiOskelm, UnLockMultiOskelm,
  LockOneDevice, UnLockOneDevice, QueryLockOneDevice,
};

}  // namespace storesvc
