/*
 * Plays a record locking service on an in-memory list of locked spans. Handlers go through one,
 * multi or flag, which turn each locking info into a SPAN. One and multi call Apply per span and
 * answer with details; flag hands the whole batch to OskelmAnswer and answers a single bool.
 * Arriving spans are also logged apart from the locks, so a test can compare what was sent with
 * what is held. The mode passed along is 0 to lock, 1 to unlock and 2 to query.
 */
#include "soaptestbed/LockRecordServer.h"

#include "halvlocksrvH.h"
#include "storesvc/LockRecordContext.h"

namespace soaptestbed {

LockRecordServer::LockRecordServer() : SoapTestServer(&halvlocksrv::soap_serve, storesvc::lockrecordNamespaces()) {
  AnswerSoap12(true);
}

// Picks one part of one result to leave out. index is the position in a multi request; single
// operations use index 0. The setting stays until it is set again.
void LockRecordServer::SetDrop(Drop part, size_t index) {
  std::lock_guard<std::mutex> lock(mutex_);
  drop_ = part;
  dropIndex_ = index;
}

// With false, Oskelm requests are still logged but change no locks, and their answer is false.
void LockRecordServer::SetOskelmAnswer(bool ok) {
  std::lock_guard<std::mutex> lock(mutex_);
  oskelmAnswer_ = ok;
}

std::vector<LockRecordServer::SPAN> LockRecordServer::Locks() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return locks_;
}

// Holds the spans of lock, unlock and query requests alike, in order of arrival, whereas Locks
// holds just those still locked.
std::vector<LockRecordServer::SPAN> LockRecordServer::Received() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

namespace {

// Only the camera and the exact time range identify a lock; duration, types and extinfo play no
// part.
bool sameSpan(const LockRecordServer::SPAN& a, const LockRecordServer::SPAN& b) {
  return a.guid == b.guid && a.begin == b.begin && a.end == b.end;
}

}  // namespace

// Logs the span, changes the locks as mode says, then builds the result from the list as it stands
// after the change. The return type is void*, and callers cast it back to
// lockrecord__SegmentLockedResultArray. The object belongs to the soap context. The mutex is held
// throughout, so the change and the answer fit together.
void* LockRecordServer::Apply(struct soap* soap, const SPAN& span, int mode, size_t index) {
  using namespace halvlocksrv;
  std::lock_guard<std::mutex> lock(mutex_);
  received_.push_back(span);
  if (mode == 0) {
    locks_.push_back(span);
  } else if (mode == 1) {
    // Needs an exact match: unlocking 100 to 150 leaves a lock on 100 to 200 alone. If the same
    // span was locked twice, one unlock removes both entries.
    std::erase_if(locks_, [&](const SPAN& s) { return sameSpan(s, span); });
  }
  auto* item = soap_new_lockrecord__SegmentLockedResultArray(soap);
  // The drop setting counts for this result only when its position matches; other results in the
  // same answer stay complete.
  const bool dropHere = index == dropIndex_;
  if (!(dropHere && drop_ == Drop::guid)) {
    item->guid = soap_new_std__string(soap);
    *item->guid = span.guid;
  }
  if (!(dropHere && drop_ == Drop::timeLocked)) {
    // Echoes the requested range, whether or not an unlock found anything to remove.
    item->timeLockedResult = soap_new_lockrecord__TimeLockedResult(soap);
    item->timeLockedResult->startTime = static_cast<time_t>(span.begin);
    item->timeLockedResult->endTime = static_cast<time_t>(span.end);
  }
  if (!(dropHere && drop_ == Drop::segments)) {
    item->segmentLockedResult = soap_new_lockrecord__ArrayOfSegmentLockedResult(soap);
    for (const SPAN& s : locks_) {
      // Keeps locks of the same camera that touch the requested range, ends included. For a
      // request of 100 to 200, a lock on 200 to 300 is listed and one on 201 to 300 is not.
      if (s.guid != span.guid || s.end < span.begin || s.begin > span.end) continue;
      auto* seg = soap_new_lockrecord__SegmentLockedResult(soap);
      seg->startTime = static_cast<time_t>(s.begin);
      seg->endTime = static_cast<time_t>(s.end);
      // videoDataLen repeats the duration sent with the lock, and recordType is just the first of
      // its types, or 0 when there are none.
      seg->videoDataLen = static_cast<unsigned int>(s.durative);
      seg->recordType = s.types.empty() ? 0 : s.types.front();
      item->segmentLockedResult->SegmentLockedResult.push_back(seg);
    }
  }
  return item;
}

// Handles a whole batch under one lock, so Locks never shows it half applied. An empty batch still
// answers with the set flag.
bool LockRecordServer::OskelmAnswer(const std::vector<SPAN>& spans, bool lock) {
  std::lock_guard<std::mutex> guard(mutex_);
  for (const SPAN& span : spans) {
    received_.push_back(span);
    // The span was logged above, so a refused request stays visible in Received.
    if (!oskelmAnswer_) continue;
    if (lock) {
      locks_.push_back(span);
    } else {
      std::erase_if(locks_, [&](const SPAN& s) { return sameSpan(s, span); });
    }
  }
  return oskelmAnswer_;
}

}  // namespace soaptestbed

namespace halvlocksrv {

namespace {

using soaptestbed::LockRecordServer;

// Copies the request into a plain struct that can outlive the soap context. A null info gives a
// default SPAN, and missing members keep their defaults.
LockRecordServer::SPAN spanOf(const lockrecord__RecordLockedInfo* info) {
  LockRecordServer::SPAN s;
  if (info == nullptr) return s;
  if (info->guid != nullptr) s.guid = *info->guid;
  s.begin = info->startTime;
  s.end = info->endTime;
  s.durative = info->lockDurativeTime;
  if (info->recTypeArray != nullptr) s.types = info->recTypeArray->unsignedInt;
  // Kept apart from the text so that an extinfo sent empty differs from one not sent at all.
  s.withExtinfo = info->extinfo != nullptr;
  if (s.withExtinfo) s.extinfo = *info->extinfo;
  return s;
}

LockRecordServer* begin(struct soap* soap, int* fault) {
  return static_cast<LockRecordServer*>(soaptestbed::SoapTestServer::Begin(soap, fault));
}

// Shared body of the single-record operations. Position 0 lets SetDrop with index 0 reach the one
// result.
int one(struct soap* soap, lockrecord__RecordLockedInfo* info, int mode, lockrecord__SegmentLockedResultArray*& out) {
  int fault = SOAP_OK;
  LockRecordServer* server = begin(soap, &fault);
  if (fault != SOAP_OK) return fault;
  out = static_cast<lockrecord__SegmentLockedResultArray*>(server->Apply(soap, spanOf(info), mode, 0));
  return SOAP_OK;
}

int multi(struct soap* soap, lockrecord__ArrayOfRecordLockedInfo* infos, int mode,
          lockrecord__ArrayOfSegmentLockedResultArray*& out) {
  int fault = SOAP_OK;
  LockRecordServer* server = begin(soap, &fault);
  if (fault != SOAP_OK) return fault;
  out = soap_new_lockrecord__ArrayOfSegmentLockedResultArray(soap);
  // A missing list still answers with an empty array rather than a null result.
  if (infos == nullptr) return SOAP_OK;
  for (size_t i = 0; i < infos->RecordLockedInfo.size(); ++i) {
    // Results follow the request order, and i is the position that SetDrop refers to. Each span is
    // applied before the next, so a later result can already show locks set by earlier items.
    auto* item = static_cast<lockrecord__SegmentLockedResultArray*>(
        server->Apply(soap, spanOf(infos->RecordLockedInfo[i]), mode, i));
    out->SegmentLockedResultArray.push_back(item);
  }
  return SOAP_OK;
}

// Shared body of the Oskelm operations, which answer one bool for the batch and no per-segment
// details.
int flag(struct soap* soap, lockrecord__ArrayOfRecordLockedInfo* infos, bool lock, bool& out) {
  int fault = SOAP_OK;
  LockRecordServer* server = begin(soap, &fault);
  if (fault != SOAP_OK) return fault;
  std::vector<LockRecordServer::SPAN> spans;
  if (infos != nullptr) {
    for (const auto* info : infos->RecordLockedInfo) spans.push_back(spanOf(info));
  }
  out = server->OskelmAnswer(spans, lock);
  return SOAP_OK;
}

}  // namespace

int lockrecord__LockOneEnvrRecordByTime(struct soap* soap, lockrecord__RecordLockedInfo* info,
    lockrecord__LockOneEnvrRecordByTimeResponse& r) {
  return one(soap, info, 0, r.LockOneEnvrRecordByTimeResult);
}

int lockrecord__UnLockOneEnvrRecordByTime(struct soap* soap, lockrecord__RecordLockedInfo* info,
    lockrecord__UnLockOneEnvrRecordByTimeResponse& r) {
  return one(soap, info, 1, r.UnLockOneEnvrRecordByTimeResult);
}

// Mode 2 matches neither branch in Apply, so the locks stay as they are while the span is still
// logged.
int lockrecord__QueryLockOneEnvrRecordByTime(struct soap* soap, lockrecord__RecordLockedInfo* info,
    lockrecord__QueryLockOneEnvrRecordByTimeResponse& r) {
  return one(soap, info, 2, r.QueryLockOneEnvrRecordByTimeResult);
}

// The Envr, Nvr and Device operations work on the same lock list, so a span locked through one can
// be queried or unlocked through another.
int lockrecord__LockOneNvrRecordByTime(struct soap* soap, lockrecord__RecordLockedInfo* info,
    lockrecord__LockOneNvrRecordByTimeResponse& r) {
  return one(soap, info, 0, r.LockOneNvrRecordByTimeResult);
}

int lockrecord__UnLockOneNvrRecordByTime(struct soap* soap, lockrecord__RecordLockedInfo* info,
    lockrecord__UnLockOneNvrRecordByTimeResponse& r) {
  return one(soap, info, 1, r.UnLockOneNvrRecordByTimeResult);
}

int lockrecord__QueryLockOneNvrRecordByTime(struct soap* soap, lockrecord__RecordLockedInfo* info,
    lockrecord__QueryLockOneNvrRecordByTimeResponse& r) {
  return one(soap, info, 2, r.QueryLockOneNvrRecordByTimeResult);
}

int lockrecord__LockOneDeviceRecordByTime(struct soap* soap, lockrecord__RecordLockedInfo* info,
    lockrecord__LockOneDeviceRecordByTimeResponse& r) {
  return one(soap, info, 0, r.LockOneDeviceRecordByTimeResult);
}

int lockrecord__UnLockOneDeviceRecordByTime(struct soap* soap, lockrecord__RecordLockedInfo* info,
    lockrecord__UnLockOneDeviceRecordByTimeResponse& r) {
  return one(soap, info, 1, r.UnLockOneDeviceRecordByTimeResult);
}

int lockrecord__QueryLockOneDeviceRecordByTime(struct soap* soap, lockrecord__RecordLockedInfo* info,
    lockrecord__QueryLockOneDeviceRecordByTimeResponse& r) {
  return one(soap, info, 2, r.QueryLockOneDeviceRecordByTimeResult);
}

int lockrecord__LockMultiEnvrRecordByTime(struct soap* soap, lockrecord__ArrayOfRecordLockedInfo* infos,
    lockrecord__LockMultiEnvrRecordByTimeResponse& r) {
  return multi(soap, infos, 0, r.LockMultiEnvrRecordByTimeResult);
}

int lockrecord__UnLockMultiEnvrRecordByTime(struct soap* soap, lockrecord__ArrayOfRecordLockedInfo* infos,
    lockrecord__UnLockMultiEnvrRecordByTimeResponse& r) {
  return multi(soap, infos, 1, r.UnLockMultiEnvrRecordByTimeResult);
}

int lockrecord__QueryLockMultiEnvrRecordByTime(struct soap* soap, lockrecord__ArrayOfRecordLockedInfo* infos,
    lockrecord__QueryLockMultiEnvrRecordByTimeResponse& r) {
  return multi(soap, infos, 2, r.QueryLockMultiEnvrRecordByTimeResult);
}

int lockrecord__LockMultiNvrRecordByTime(struct soap* soap, lockrecord__ArrayOfRecordLockedInfo* infos,
    lockrecord__LockMultiNvrRecordByTimeResponse& r) {
  return multi(soap, infos, 0, r.LockMultiNvrRecordByTimeResult);
}

int lockrecord__UnLockMultiNvrRecordByTime(struct soap* soap, lockrecord__ArrayOfRecordLockedInfo* infos,
    lockrecord__UnLockMultiNvrRecordByTimeResponse& r) {
  return multi(soap, infos, 1, r.UnLockMultiNvrRecordByTimeResult);
}

int lockrecord__QueryLockMultiNvrRecordByTime(struct soap* soap, lockrecord__ArrayOfRecordLockedInfo* infos,
    lockrecord__QueryLockMultiNvrRecordByTimeResponse& r) {
  return multi(soap, infos, 2, r.QueryLockMultiNvrRecordByTimeResult);
}

// Spans locked here join the same list, so the query operations above report them too.
int lockrecord__LockMultiOskelmRecordByTime(struct soap* soap, lockrecord__ArrayOfRecordLockedInfo* infos,
    lockrecord__LockMultiOskelmRecordByTimeResponse& r) {
  return flag(soap, infos, true, r.LockMultiOskelmRecordByTimeResult);
}

int lockrecord__UnLockMultiOskelmRecordByTime(struct soap* soap, lockrecord__ArrayOfRecordLockedInfo* infos,
    lockrecord__UnLockMultiOskelmRecordByTimeResponse& r) {
  return flag(soap, infos, false, r.UnLockMultiOskelmRecordByTimeResult);
}

}  // namespace halvlocksrv
