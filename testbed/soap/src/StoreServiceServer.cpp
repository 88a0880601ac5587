/*
 * Plays a record-storage SOAP service for tests. The test puts canned answers in through the
 * setters, and the operation functions in halvstoresrv, reached through the generated soap_serve,
 * turn them into response objects. The two lock operations also leave a trace: LockCameraRecord
 * adds a span to locks_, UnLockCameraRecord takes a matching one out, and the test reads what is
 * left with Locks. Each member function here that touches this state holds mutex_, so the test and
 * the serving code can run on different threads.
 */
#include "soaptestbed/StoreServiceServer.h"

#include "halvstoresrvH.h"
#include "storesvc/StoreServiceContext.h"

namespace soaptestbed {

StoreServiceServer::StoreServiceServer()
    : TextResultServer(&halvstoresrv::soap_serve, storesvc::storeserviceNamespaces()) {
  AnswerSoap12(true);
}

// The same pair of settings answers both locking and unlocking. With withResult false,
// operaterResult builds no result object, so the response goes out with that pointer null.
void StoreServiceServer::SetLockResult(unsigned int result, bool withResult) {
  std::lock_guard<std::mutex> lock(mutex_);
  lockResult_ = result;
  withLockResult_ = withResult;
}

void StoreServiceServer::SetStreams(std::vector<STREAM> streams) {
  std::lock_guard<std::mutex> lock(mutex_);
  streams_ = std::move(streams);
}

void StoreServiceServer::SetMonthly(int iResult, std::vector<int> days) {
  std::lock_guard<std::mutex> lock(mutex_);
  monthlyResult_ = iResult;
  days_ = std::move(days);
}

// Hands out a copy, so the caller can look through the spans while further requests change locks_.
std::vector<StoreServiceServer::SPAN> StoreServiceServer::Locks() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return locks_;
}

int StoreServiceServer::Lock(const SPAN& span, unsigned int*& result, bool& withResult) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Spans are kept in order of arrival and duplicates are not merged: locking the same stretch
  // twice leaves two entries.
  locks_.push_back(span);
  results_.push_back(lockResult_);
  // The address is read by the caller after the mutex has been released, so results_ must keep its
  // elements in place when later calls append to it. That is also why each call gets its own entry
  // and not the address of lockResult_, which SetLockResult may overwrite.
  result = &results_.back();
  withResult = withLockResult_;
  return SOAP_OK;
}

// Removes the first span with the same camera, begin and end; the expiry time takes no part in the
// match. After two equal locks, one unlock leaves one entry. An unlock that matches nothing
// changes no span and still gets the configured result, so a test tells the cases apart through
// Locks.
int StoreServiceServer::Unlock(const SPAN& span, unsigned int*& result, bool& withResult) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = locks_.begin(); it != locks_.end(); ++it) {
    if (it->camera == span.camera && it->begin == span.begin && it->end == span.end) {
      locks_.erase(it);
      // The erase has made the iterator invalid, so the loop must end here.
      break;
    }
  }
  results_.push_back(lockResult_);
  result = &results_.back();
  withResult = withLockResult_;
  return SOAP_OK;
}

// Returns a copy, which lets GetCameraStream build its answer without holding the mutex.
std::vector<StoreServiceServer::STREAM> StoreServiceServer::Streams() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return streams_;
}

int StoreServiceServer::MonthlyResult() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return monthlyResult_;
}

std::vector<int> StoreServiceServer::MonthlyDays() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return days_;
}

}  // namespace soaptestbed

namespace halvstoresrv {

namespace {

using soaptestbed::StoreServiceServer;

// The cast is unchecked: these operations may only be served by a StoreServiceServer. Callers look
// at fault before they use the pointer.
StoreServiceServer* begin(struct soap* soap, int* fault) {
  return static_cast<StoreServiceServer*>(soaptestbed::SoapTestServer::Begin(soap, fault));
}

// An element left out of the request and an empty one both become an empty string, so the recorded
// spans do not tell them apart.
std::string text(const std::string* s) { return s != nullptr ? *s : std::string(); }

// Builds the answer shared by lock and unlock, echoing the camera of the request. The objects come
// from soap_new functions, so the soap context owns them and nothing here deletes them.
drumtalstoreservice__CameraOperaterResult* operaterResult(struct soap* soap, const std::string& camera,
                                                          unsigned int* result, bool withResult) {
  if (!withResult) return nullptr;
  auto* r = soap_new_drumtalstoreservice__CameraOperaterResult(soap);
  r->cameraindexcode = soap_new_std__string(soap);
  *r->cameraindexcode = camera;
  r->result = *result;
  return r;
}

}  // namespace

int drumtalstoreservice__ManualRecord(struct soap* soap, std::string*, drumtalstoreservice__CameraManualRecord*,
                                      drumtalstoreservice__ManualRecordResponse&) {
  int fault = SOAP_OK;
  // Called only for the fault it may report; the request is not looked at and the response is left
  // as it came.
  begin(soap, &fault);
  return fault;
}

// The query is ignored. This and the next two operations all answer with the one text set through
// SetResult, each in its own response field.
int drumtalstoreservice__SearchCameraRecord(struct soap* soap, std::string*, drumtalstoreservice__QueryRecordInfo*,
                                            drumtalstoreservice__SearchCameraRecordResponse& r) {
  return soaptestbed::TextResultServer::Answer(soap, r.SearchCameraRecordResult);
}

int drumtalstoreservice__DirectSearchCameraRecord(struct soap* soap, std::string*, std::string*,
                                                  drumtalstoreservice__DirectSearchCameraRecordResponse& r) {
  return soaptestbed::TextResultServer::Answer(soap, r.DirectSearchCameraRecordResult);
}

int drumtalstoreservice__FindCameraRecord(struct soap* soap, std::string*, std::string*,
                                          drumtalstoreservice__FindCameraRecordResponse& r) {
  return soaptestbed::TextResultServer::Answer(soap, r.FindCameraRecordResult);
}

int drumtalstoreservice__GetCameraStream(struct soap* soap, std::string*, drumtalstoreservice__StoreDeviceInfo*,
                                         drumtalstoreservice__GetCameraStreamResponse& r) {
  int fault = SOAP_OK;
  StoreServiceServer* server = begin(soap, &fault);
  if (fault != SOAP_OK) return fault;
  r.GetCameraStreamResult = soap_new_drumtalstoreservice__GetCameraStreamResult(soap);
  r.GetCameraStreamResult->streamlist = soap_new_drumtalstoreservice__ArrayOfChannelCameraStream(soap);
  // One list item for each configured stream, in the same order.
  for (const auto& s : server->Streams()) {
    auto* item = soap_new_drumtalstoreservice__ChannelCameraStream(soap);
    item->channelno = s.channel;
    // A missing stream still gets an item with its channel number, but without a cameraStream, so
    // a client can be tested against a channel that has no stream.
    if (!s.missing) {
      item->cameraStream = soap_new_drumtalstoreservice__CameraStream(soap);
      item->cameraStream->cameraindexcode = soap_new_std__string(soap);
      *item->cameraStream->cameraindexcode = s.camera;
      item->cameraStream->deviceid = s.deviceId;
      item->cameraStream->zoneid = s.zoneId;
      item->cameraStream->viavtdu = s.viaVtdu;
      item->cameraStream->transRtspUrl = soap_new_std__string(soap);
      *item->cameraStream->transRtspUrl = "rtsp://127.0.0.1/relay";
    }
    r.GetCameraStreamResult->streamlist->ChannelCameraStream.push_back(item);
  }
  return SOAP_OK;
}

int drumtalstoreservice__LockCameraRecord(struct soap* soap, std::string*, drumtalstoreservice__LockRecordInfo* info,
                                          drumtalstoreservice__LockCameraRecordResponse& r) {
  int fault = SOAP_OK;
  StoreServiceServer* server = begin(soap, &fault);
  if (fault != SOAP_OK) return fault;
  // A request without its info element gets a sender fault and leaves locks_ untouched.
  if (info == nullptr) return soap_sender_fault(soap, "lockrecordinfo missing", nullptr);
  unsigned int* result = nullptr;
  bool withResult = true;
  const std::string camera = text(info->cameraindexcode);
  // The span is recorded even when the answer is set to carry no result object.
  server->Lock({camera, text(info->starttime), text(info->endtime), text(info->expiretime)}, result, withResult);
  r.LockCameraRecordResult = operaterResult(soap, camera, result, withResult);
  return SOAP_OK;
}

int drumtalstoreservice__UnLockCameraRecord(struct soap* soap, std::string*,
                                            drumtalstoreservice__UnlockRecordInfo* info,
                                            drumtalstoreservice__UnLockCameraRecordResponse& r) {
  int fault = SOAP_OK;
  StoreServiceServer* server = begin(soap, &fault);
  if (fault != SOAP_OK) return fault;
  if (info == nullptr) return soap_sender_fault(soap, "unlockrecordinfo missing", nullptr);
  unsigned int* result = nullptr;
  bool withResult = true;
  const std::string camera = text(info->cameraindexcode);
  // The expiry is left empty because Unlock does not compare it.
  server->Unlock({camera, text(info->starttime), text(info->endtime), ""}, result, withResult);
  r.UnLockCameraRecordResult = operaterResult(soap, camera, result, withResult);
  return SOAP_OK;
}

// The query is ignored: whatever month is asked for, the answer is the result code and the day
// list last given to SetMonthly.
int drumtalstoreservice__SearchRecordMonthly(struct soap* soap, std::string*, drumtalstoreservice__StuQueryInfo*,
                                             drumtalstoreservice__SearchRecordMonthlyResponse& r) {
  int fault = SOAP_OK;
  StoreServiceServer* server = begin(soap, &fault);
  if (fault != SOAP_OK) return fault;
  r.SearchRecordMonthlyResult = soap_new_drumtalstoreservice__MonthlySearchResult(soap);
  r.SearchRecordMonthlyResult->iResult = server->MonthlyResult();
  r.SearchRecordMonthlyResult->lsRecodeMonthly = soap_new_drumtalstoreservice__ArrayOfInt(soap);
  r.SearchRecordMonthlyResult->lsRecodeMonthly->int_ = server->MonthlyDays();
  return SOAP_OK;
}

}  // namespace halvstoresrv
