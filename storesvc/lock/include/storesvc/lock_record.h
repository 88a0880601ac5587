// Handle of the record-lock family: lock, unlock and lock queries of a
// camera's recordings over a time span, one condition or many in one
// request, on the four storage kinds.
#pragma once

#include <string>
#include <vector>

#include "storesvc/IOperBase.h"
#include "storesvc/lock_record_param.h"

namespace storesvc {

class lock_record : public IOperBase {
 public:
  lock_record() : IOperBase(3, 3, 6) {}

  using Text = std::string;

  int LockOneEnvrRecordByTime(Text& result, const Text& ip, int port, const Text& xml);
  int UnLockOneEnvrRecordByTime(Text& result, const Text& ip, int port, const Text& xml);
  int QueryLockOneEnvrRecordByTime(Text& result, const Text& ip, int port, const Text& xml);
  int LockMultiEnvrRecordByTime(Text& result, const Text& ip, int port, const Text& xml);
  int UnLockMultiEnvrRecordByTime(Text& result, const Text& ip, int port, const Text& xml);
  int QueryLockMultiEnvrRecordByTime(Text& result, const Text& ip, int port, const Text& xml);
  int LockOneNvrRecordByTime(Text& result, const Text& ip, int port, const Text& xml);
  int UnLockOneNvrRecordByTime(Text& result, const Text& ip, int port, const Text& xml);
  int QueryLockOneNvrRecordByTime(Text& result, const Text& ip, int port, const Text& xml);
  int LockMultiNvrRecordByTime(Text& result, const Text& ip, int port, const Text& xml);
  int UnLockMultiNvrRecordByTime(Text& result, const Text& ip, int port, const Text& xml);
  int QueryLockMultiNvrRecordByTime(Text& result, const Text& ip, int port, const Text& xml);
  int LockMultiOskelmRecordByTime(const Text& ip, int port, const Text& xml);
  int UnLockMultiOskelmRecordByTime(const Text& ip, int port, const Text& xml);
  int LockOneDeviceRecordByTime(Text& result, const Text& ip, int port, const Text& xml);
  int UnLockOneDeviceRecordByTime(Text& result, const Text& ip, int port, const Text& xml);
  int QueryLockOneDeviceRecordByTime(Text& result, const Text& ip, int port, const Text& xml);

  // Readers and printers of the family's documents.
  static bool _parseUrlXml(const Text& xml, lock_record_param& out);
  static bool _parseMultiUrlXml(const Text& xml, std::vector<lock_record_param>& out);
  static bool _buildResultXml(Text& out, const lock_record_result& result);
  static bool _buildMultiResultXml(const std::vector<lock_record_result>& results, Text& out);

  std::string resultText;  // answer of the last successful operation
  std::string errorText;   // fault string of the last failed call

 private:
  enum class Kind { envr, nvr, device };
  int runOne(LockOp op, Kind kind, Text& result, const Text& ip, int port, const Text& xml, const char* fn);
  int runMulti(LockOp op, Text& result, const Text& ip, int port, const Text& xml, const char* fn);
  int runOskelm(LockOp op, const Text& ip, int port, const Text& xml, const char* fn);
};

}  // namespace storesvc
