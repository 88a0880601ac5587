// The record-lock operations: parse the conditions, run one request on a
// context of this call, print the answer for the caller.
#include "storesvc/lock_record.h"

#include "AddressCheck.h"
#include "storesvc/LogMask.h"
#include "storesvc/SearchLog.h"
#include "storesvc/TextHelpers.h"
#include "storesvc/lock_record_realize.h"

namespace storesvc {

namespace {

std::string masked(const std::string& xml) { return maskSecretsForLog(xml); }

// Steps 5 of the frame: the error text and the failure line.
int realizeFailed(LockRecordContext& c, std::string& errorText, int rc, const char* fn, const std::string& xml,
                  const std::string& ip, int port) {
  // The context is a local of the calling method, so its fault text is copied into the object
  // before that method returns. The code of the failed call passes through unchanged, which lets
  // callers return this in one statement. The refusals with -3 and the printing failures with -1
  // do not come through here and leave errorText as it was.
  errorText = c.lastFaultText();
  HALV_LOG_ERR(fn, 1001, "%s fail, lockXml=%s, ip=%s, port=%d", fn, masked(xml).c_str(), ip.c_str(), port);
  return rc;
}

// Entry line, address check and the condition list of a Multi operation;
// false (logged) for bad input.
bool readConditions(const std::string& ip, int port, const std::string& xml, const char* fn,
                    std::vector<lock_record_param>& params) {
  HALV_LOG(MIRREL_DETAIL, fn, "ip=%s, port=%d, lockXml=%s", ip.c_str(), port, masked(xml).c_str());
  // The address is checked before the document is parsed, so a refused host is reported without
  // the conditions being read. Both kinds of bad input give false, which the callers turn into -3.
  if (hostRefused(ip, fn)) return false;
  if (lock_record::_parseMultiUrlXml(xml, params)) return true;
  HALV_LOG_ERR(fn, 1001, "_parseUrl fail, lockXml=%s, ip=%s, port=%d", masked(xml).c_str(), ip.c_str(), port);
  return false;
}

}  // namespace

// Runs one single-condition operation: check, parse, call, print. It returns -3 for input refused
// before anything is sent, the code of the realize step if the call fails, -1 if the answer can't
// be printed, and 0 on success. The caller's result text is written just by the printing step, so
// it stays untouched on the earlier failures.
int lock_record::runOne(LockOp op, Kind kind, Text& result, const Text& ip, int port, const Text& xml,
                        const char* fn) {
  const bool device = kind == Kind::device;
  // An empty address is refused here for device operations alone, with their own log line; for the
  // other kinds it goes on to hostRefused.
  if (device && ip.empty()) {
    HALV_LOG_ERR(fn, 1, "drumtalip is empty, fail, lockXml=%s", masked(xml).c_str());
    return -3;
  }
  // Device operations write neither this entry line nor the success line at the end.
  if (!device) HALV_LOG(MIRREL_DETAIL, fn, "ip=%s, port=%d, lockXml=%s", ip.c_str(), port, masked(xml).c_str());
  if (hostRefused(ip, fn)) return -3;
  lock_record_param p;
  if (!_parseUrlXml(xml, p)) {
    HALV_LOG_ERR(fn, device ? 1 : 1001, "_parseUrl fail, lockXml=%s, ip=%s, port=%d", masked(xml).c_str(),
                 ip.c_str(), port);
    return -3;
  }
  // A fresh context for each call keeps proxy, endpoint and fault text of one request apart from
  // those of another. The settings go on before the call because the realize step prepares its
  // endpoint from this context.
  LockRecordContext c;
  c.applySettings(*this);
  lock_record_result answer;
  const int rc = lock_record_realize::one(op, answer, p, c, ip, port);
  if (rc != 0) return realizeFailed(c, errorText, rc, fn, xml, ip, port);
  if (!_buildResultXml(result, answer)) {
    HALV_LOG_ERR(fn, device ? -1 : 1001, "_reBuildQueryResultXml fail, lockXml=%s", masked(xml).c_str());
    return -1;
  }
  if (!device) {
    HALV_LOG(MIRREL_DETAIL, fn, "sucessful, ip=%s, port=%d, lockXml=%s, result=%s", ip.c_str(), port,
             masked(xml).c_str(), result.c_str());
  }
  return 0;
}

// Sends all conditions as one request, so a single bad condition refuses the whole list with -3
// and nothing is sent. Answers collected before a failure are dropped, since the result is printed
// after a zero code alone.
int lock_record::runMulti(LockOp op, Text& result, const Text& ip, int port, const Text& xml, const char* fn) {
  std::vector<lock_record_param> params;
  if (!readConditions(ip, port, xml, fn, params)) return -3;
  LockRecordContext c;
  c.applySettings(*this);
  std::vector<lock_record_result> answers;
  const int rc = lock_record_realize::multi(op, params, answers, c, ip, port);
  if (rc != 0) return realizeFailed(c, errorText, rc, fn, xml, ip, port);
  if (!_buildMultiResultXml(answers, result)) {
    HALV_LOG_ERR(fn, 1001, "_reBuildQueryResultXml fail, lockXml=%s", masked(xml).c_str());
    return -1;
  }
  HALV_LOG(MIRREL_DETAIL, fn, "sucessful, ip=%s, port=%d, lockXml=%s, result=%s", ip.c_str(), port,
           masked(xml).c_str(), result.c_str());
  return 0;
}

// The service answers these operations with a plain yes or no, so there is no result to print and
// success is the return code alone.
int lock_record::runOskelm(LockOp op, const Text& ip, int port, const Text& xml, const char* fn) {
  std::vector<lock_record_param> params;
  if (!readConditions(ip, port, xml, fn, params)) return -3;
  LockRecordContext c;
  c.applySettings(*this);
  const int rc = lock_record_realize::oskelm(op, params, c, ip, port);
  if (rc != 0) return realizeFailed(c, errorText, rc, fn, xml, ip, port);
  HALV_LOG(MIRREL_DETAIL, fn, "sucessful, ip=%s, port=%d, lockXml=%s", ip.c_str(), port, masked(xml).c_str());
  return 0;
}

// Makes a public method out of its name, operation and kind; the name is also turned into the text
// that the log lines carry. The kind steers the checks and logging in runOne, while the operation
// picks the remote method later.
#define LOCK_ONE_METHOD(name, op, kind)                                                  \
  int lock_record::name(Text& result, const Text& ip, int port, const Text& xml) {      \
    return runOne(LockOp::op, Kind::kind, result, ip, port, xml, "lock_record::" #name); \
  }
// There is no kind here, because runMulti treats its operations alike.
#define LOCK_MULTI_METHOD(name, op)                                                 \
  int lock_record::name(Text& result, const Text& ip, int port, const Text& xml) { \
    return runMulti(LockOp::op, result, ip, port, xml, "lock_record::" #name);     \
  }

// Operation and kind must agree in each row: the realize step works out the device case from the
// operation, not from the kind given here. A row with LockOneDevice and nvr would skip the
// empty-address check yet still log its call as a device one.
LOCK_ONE_METHOD(LockOneEnvrRecordByTime, LockOneEnvr, envr)
LOCK_ONE_METHOD(UnLockOneEnvrRecordByTime, UnLockOneEnvr, envr)
LOCK_ONE_METHOD(QueryLockOneEnvrRecordByTime, QueryLockOneEnvr, envr)
LOCK_ONE_METHOD(LockOneNvrRecordByTime, LockOneNvr, nvr)
LOCK_ONE_METHOD(UnLockOneNvrRecordByTime, UnLockOneNvr, nvr)
LOCK_ONE_METHOD(QueryLockOneNvrRecordByTime, QueryLockOneNvr, nvr)
LOCK_ONE_METHOD(LockOneDeviceRecordByTime, LockOneDevice, device)
LOCK_ONE_METHOD(UnLockOneDeviceRecordByTime, UnLockOneDevice, device)
LOCK_ONE_METHOD(QueryLockOneDeviceRecordByTime, QueryLockOneDevice, device)
LOCK_MULTI_METHOD(LockMultiEnvrRecordByTime, LockMultiEnvr)
LOCK_MULTI_METHOD(UnLockMultiEnvrRecordByTime, UnLockMultiEnvr)
LOCK_MULTI_METHOD(QueryLockMultiEnvrRecordByTime, QueryLockMultiEnvr)
LOCK_MULTI_METHOD(LockMultiNvrRecordByTime, LockMultiNvr)
LOCK_MULTI_METHOD(UnLockMultiNvrRecordByTime, UnLockMultiNvr)
LOCK_MULTI_METHOD(QueryLockMultiNvrRecordByTime, QueryLockMultiNvr)

int lock_record::LockMultiOskelmRecordByTime(const Text& ip, int port, const Text& xml) {
  return runOskelm(LockOp::LockMultiOskelm, ip, port, xml, "lock_record::LockMultiOskelmRecordByTime");
}

int lock_record::UnLockMultiOskelmRecordByTime(const Text& ip, int port, const Text& xml) {
  return runOskelm(LockOp::UnLockMultiOskelm, ip, port, xml, "lock_record::UnLockMultiOskelmRecordByTime");
}

}  // namespace storesvc
