/*
 * Turns parsed conditions into SOAP requests to the record-lock service, sends one request per
 * call and copies the reply into plain records. Each entry point prepares the endpoint on the
 * caller's context, builds the request in that context's gSOAP memory and then picks the remote
 * method by the operation. Three templates cover the reply shapes: one answer, a list of answers
 * and a yes/no flag. Request and endpoint text hang on the context, so it has to outlive the call.
 */
#include "storesvc/lock_record_realize.h"

#include "../../search/src/SearchCallFrame.h"
#include "storesvc/QueryTexts.h"

namespace storesvc {

namespace {

using namespace halvlock;
using LockProxy = lockrecordSoap12Proxy;

// Relies on the order of LockOp: the envr operations must stay at its front, up to
// QueryLockMultiEnvr. An operation inserted before that point would be given the passback plan.
bool envrKind(LockOp op) { return op <= LockOp::QueryLockMultiEnvr; }
// Also bound to the enum order; it is asked for single operations alone, where it lowers the log
// level.
bool deviceKind(LockOp op) { return op >= LockOp::LockOneDevice; }

bool prepare(LockRecordContext& c, const std::string& ip, int port, const char* fn) {
  if (!prepareEndpoint(c.proxy.soap, c.https, ip, port, "/drumtal/lockrecordsoap", c.endpointText, fn)) return false;
  // gSOAP keeps this pointer and doesn't copy the text, so endpointText must not change or go away
  // until the call is over. Holding both in the context ensures that.
  c.proxy.soap_endpoint = c.endpointText.c_str();
  return true;
}

// The request record of one condition in the runtime's memory; NULL when
// memory is short.
lockrecord__RecordLockedInfo* lockedInfo(struct soap* soap, const lock_record_param& p, bool withPlan) {
  auto* info = soap_new_lockrecord__RecordLockedInfo(soap);
  if (info == nullptr) return nullptr;
  // Optional strings are pointers in the generated types, so each is allocated and checked before
  // it is written. What was already allocated belongs to the soap context, so an early return
  // needs no clean-up.
  info->guid = halvlock::soap_new_std__string(soap);
  info->recTypeArray = soap_new_lockrecord__ArrayOfUnsignedInt(soap);
  if (info->guid == nullptr || info->recTypeArray == nullptr) return nullptr;
  *info->guid = gbkToUtf8(p.guid);
  info->startTime = static_cast<time_t>(p.beginTime);
  info->endTime = static_cast<time_t>(p.endTime);
  info->lockDurativeTime = static_cast<unsigned long long>(p.lockDurativeTime);
  // The service takes unsigned types, so a negative one wraps: -1 goes out as 4294967295.
  for (int32_t t : p.recTypes) info->recTypeArray->unsignedInt.push_back(static_cast<unsigned int>(t));
  // Just the envr operations carry the passback plan; for the rest this function leaves extinfo
  // alone.
  if (withPlan) {
    info->extinfo = halvlock::soap_new_std__string(soap);
    if (info->extinfo == nullptr) return nullptr;
    *info->extinfo = gbkToUtf8(buildPassbackPlanXml(p.passbackPlan));
  }
  return info;
}

// NULL means that memory ran short. An empty list of conditions gives an empty array instead,
// which is sent like any other.
lockrecord__ArrayOfRecordLockedInfo* lockedInfos(struct soap* soap, const std::vector<lock_record_param>& params,
                                                 bool withPlan) {
  auto* array = soap_new_lockrecord__ArrayOfRecordLockedInfo(soap);
  if (array == nullptr) return nullptr;
  for (const auto& p : params) {
    auto* info = lockedInfo(soap, p, withPlan);
    if (info == nullptr) return nullptr;
    array->RecordLockedInfo.push_back(info);
  }
  return array;
}

// The answer of one condition; false (logged) when a part is missing.
bool copyAnswer(const lockrecord__SegmentLockedResultArray* a, lock_record_result& out, const char* fn) {
  // The chain tests the array itself first because the later tests read through it, and it names
  // the first part missing. Nothing is written to out until all parts are known to be there.
  const char* missing = nullptr;
  if (a == nullptr) {
    missing = "result";
  } else if (a->guid == nullptr) {
    missing = "guid";
  } else if (a->timeLockedResult == nullptr) {
    missing = "timeLockedResult";
  } else if (a->segmentLockedResult == nullptr) {
    missing = "segmentLockedResult";
  }
  if (missing != nullptr) {
    HALV_LOG_ERR(fn, -1, "%s == NULL", missing);
    return false;
  }
  out.guid = utf8ToGbk(*a->guid);
  out.allBeginTime = a->timeLockedResult->startTime;
  out.allEndTime = a->timeLockedResult->endTime;
  for (const auto* s : a->segmentLockedResult->SegmentLockedResult) {
    // Empty entries are skipped, so the printed segment count is that of the copied segments and
    // can be lower than the number received.
    if (s == nullptr) continue;
    // The values are placed by position, so this order must follow the fields of the segment type:
    // the data length comes before the record type, unlike in the printed document.
    out.segments.push_back({s->startTime, s->endTime, s->videoDataLen, s->recordType});
  }
  return true;
}

// The pointer-to-member types let one template call any method of the same shape; the response
// type is deduced from the method passed in.
template <class Resp>
using OneCall = int (LockProxy::*)(lockrecord__RecordLockedInfo*, Resp&);
template <class Resp>
using MultiCall = int (LockProxy::*)(lockrecord__ArrayOfRecordLockedInfo*, Resp&);

// Makes the call and copies the answer found through the field pointer. The reply's parts are
// pointers, so the copy into out is what the caller may keep after the context is gone.
template <class Resp, class Result>
int callOne(LockRecordContext& c, OneCall<Resp> call, Result* Resp::*field, lockrecord__RecordLockedInfo* req,
            const lock_record_param& p, lock_record_result& out, const char* fn, bool device) {
  const int level = device ? MIRREL_TRACE : MIRREL_DETAIL;
  HALV_LOG(level, fn, "call begin, guid=%s, endpoint=%s", p.guid.c_str(), c.endpointText.c_str());
  Resp resp;
  const int rc = (c.proxy.*call)(req, resp);
  // A failed call leaves no answer to read, so the code is checked before the response is touched.
  if (rc != SOAP_OK) return callFailed(c.proxy.soap, fn, p.guid, rc, device);
  HALV_LOG(level, fn, "call end, guid=%s, endpoint=%s", p.guid.c_str(), c.endpointText.c_str());
  if (!copyAnswer(resp.*field, out, fn)) return -1;
  HALV_LOG(level, fn, "sucessful, guid=%s", p.guid.c_str());
  return 0;
}

// Appends one record per answer, in the order received. An incomplete answer fails the whole call
// with -1, with the earlier ones still in out.
template <class Resp>
int callMulti(LockRecordContext& c, MultiCall<Resp> call, lockrecord__ArrayOfSegmentLockedResultArray* Resp::*field,
              lockrecord__ArrayOfRecordLockedInfo* req, std::vector<lock_record_result>& out, const char* fn) {
  Resp resp;
  const int rc = (c.proxy.*call)(req, resp);
  if (rc != SOAP_OK) return callFailed(c.proxy.soap, fn, "", rc, false);
  const auto* answer = resp.*field;
  // A missing array is a failure, while an array without items is a success with no results.
  if (answer == nullptr) {
    HALV_LOG_ERR(fn, -1, "result == NULL");
    return -1;
  }
  for (const auto* item : answer->SegmentLockedResultArray) {
    lock_record_result r;
    if (!copyAnswer(item, r, fn)) return -1;
    out.push_back(std::move(r));
  }
  HALV_LOG(MIRREL_DETAIL, fn, "sucessful, count=%zu", out.size());
  return 0;
}

// For replies that hold just a flag: a call that went through but was answered with false is still
// reported as -1.
template <class Resp>
int callFlag(LockRecordContext& c, MultiCall<Resp> call, bool Resp::*field, lockrecord__ArrayOfRecordLockedInfo* req,
             const char* fn) {
  Resp resp;
  const int rc = (c.proxy.*call)(req, resp);
  if (rc != SOAP_OK) return callFailed(c.proxy.soap, fn, "", rc, false);
  if (!(resp.*field)) {
    HALV_LOG_ERR(fn, -1, "result == false");
    return -1;
  }
  HALV_LOG(MIRREL_DETAIL, fn, "sucessful");
  return 0;
}

// Pastes the method name into the generated names: LockOneNvrRecordByTime gives the method itself
// and the member LockOneNvrRecordByTimeResult of lockrecord__LockOneNvrRecordByTimeResponse. It
// uses the locals c, req, p, out, fn and device, so the function around it must have them under
// these names.
#define LOCK_ONE(name) \
  callOne(c, &LockProxy::name, &lockrecord__##name##Response::name##Result, req, p, out, fn, device)
#define LOCK_MULTI(name) callMulti(c, &LockProxy::name, &lockrecord__##name##Response::name##Result, req, out, fn)
#define LOCK_FLAG(name) callFlag(c, &LockProxy::name, &lockrecord__##name##Response::name##Result, req, fn)

}  // namespace

int lock_record_realize::one(LockOp op, lock_record_result& out, const lock_record_param& p, LockRecordContext& c,
                             const Text& ip, int port) {
  const char* fn = "lock_record_realize::LockOneRecordByTime";
  if (!prepare(c, ip, port, fn)) return -1;
  // Comes after prepare and uses the same soap context that makes the call, so the request lives
  // as long as the call needs it.
  auto* req = lockedInfo(c.proxy.soap, p, envrKind(op));
  if (req == nullptr) return allocationFailed(fn, "recordLoInfo");
  const bool device = deviceKind(op);
  switch (op) {
    case LockOp::LockOneEnvr: return LOCK_ONE(LockOneEnvrRecordByTime);
    case LockOp::UnLockOneEnvr: return LOCK_ONE(UnLockOneEnvrRecordByTime);
    case LockOp::QueryLockOneEnvr: return LOCK_ONE(QueryLockOneEnvrRecordByTime);
    case LockOp::LockOneNvr: return LOCK_ONE(LockOneNvrRecordByTime);
    case LockOp::UnLockOneNvr: return LOCK_ONE(UnLockOneNvrRecordByTime);
    case LockOp::QueryLockOneNvr: return LOCK_ONE(QueryLockOneNvrRecordByTime);
    case LockOp::LockOneDevice: return LOCK_ONE(LockOneDeviceRecordByTime);
    case LockOp::UnLockOneDevice: return LOCK_ONE(UnLockOneDeviceRecordByTime);
    case LockOp::QueryLockOneDevice: return LOCK_ONE(QueryLockOneDeviceRecordByTime);
    // A list operation passed here ends with -1 and nothing is sent. A new single operation needs
    // its own case, or it lands here too.
    default: return -1;
  }
}

// The list form of one: same steps, but an array request and an array answer. Single operations
// fall to the default and give -1.
int lock_record_realize::multi(LockOp op, const Params& params, Results& out, LockRecordContext& c, const Text& ip,
                               int port) {
  const char* fn = "lock_record_realize::LockMultiRecordByTime";
  if (!prepare(c, ip, port, fn)) return -1;
  auto* req = lockedInfos(c.proxy.soap, params, envrKind(op));
  if (req == nullptr) return allocationFailed(fn, "recordLoInfo");
  switch (op) {
    case LockOp::LockMultiEnvr: return LOCK_MULTI(LockMultiEnvrRecordByTime);
    case LockOp::UnLockMultiEnvr: return LOCK_MULTI(UnLockMultiEnvrRecordByTime);
    case LockOp::QueryLockMultiEnvr: return LOCK_MULTI(QueryLockMultiEnvrRecordByTime);
    case LockOp::LockMultiNvr: return LOCK_MULTI(LockMultiNvrRecordByTime);
    case LockOp::UnLockMultiNvr: return LOCK_MULTI(UnLockMultiNvrRecordByTime);
    case LockOp::QueryLockMultiNvr: return LOCK_MULTI(QueryLockMultiNvrRecordByTime);
    default: return -1;
  }
}

int lock_record_realize::oskelm(LockOp op, const Params& params, LockRecordContext& c, const Text& ip, int port) {
  const char* fn = "lock_record_realize::LockMultiOskelmRecordByTime";
  if (!prepare(c, ip, port, fn)) return -1;
  auto* req = lockedInfos(c.proxy.soap, params, false);
  if (req == nullptr) return allocationFailed(fn, "recordLoInfo");
  // Whatever is not LockMultiOskelm goes out as an unlock, so callers must pass one of the two
  // Oskelm operations.
  if (op == LockOp::LockMultiOskelm) return LOCK_FLAG(LockMultiOskelmRecordByTime);
  return LOCK_FLAG(UnLockMultiOskelmRecordByTime);
}

}  // namespace storesvc
