/*
 * Plays back scripted answers to search, detection and picture requests, so a test decides what a
 * client sees. A start copies the script of its kind into a running search, and later next
 * requests walk that copy until it is used up or the search is closed. The setters, the getters
 * and the request entry point share one mutex; the private helpers expect it to be held already.
 */
#include "testbed/AccessGatewaySearches.h"

#include "pargoss/PargossWire.h"
#include "pargoss/pargoss_search.h"

using namespace pargoss_wire;

namespace testbed {

namespace {

std::string Status(int status) {
  std::string out;
  PutInt(out, status);
  return out;
}

}  // namespace

// Affects searches started from now on; a running one keeps the copy it took at its start.
void AccessGatewaySearches::SetScript(int kind, std::vector<STEP> steps) {
  std::lock_guard<std::mutex> hold(lock_);
  scripts_[kind] = std::move(steps);
}

void AccessGatewaySearches::SetNeverReady(int kind, bool on) {
  std::lock_guard<std::mutex> hold(lock_);
  neverReady_[kind] = on;
}

void AccessGatewaySearches::SetStartError(int kind, int error) {
  std::lock_guard<std::mutex> hold(lock_);
  startErrors_[kind] = error;
}

void AccessGatewaySearches::SetDetectAnswer(int status, const std::string& text) {
  std::lock_guard<std::mutex> hold(lock_);
  detectStatus_ = status;
  detectText_ = text;
}

void AccessGatewaySearches::SetPicture(int status, const std::string& bytes) {
  std::lock_guard<std::mutex> hold(lock_);
  pictureStatus_ = status;
  picture_ = bytes;
}

std::vector<AccessGatewaySearches::START> AccessGatewaySearches::Starts() const {
  std::lock_guard<std::mutex> hold(lock_);
  return starts_;
}

std::vector<std::string> AccessGatewaySearches::DetectRequests() const {
  std::lock_guard<std::mutex> hold(lock_);
  return detects_;
}

// A search that has reached its end of data still counts until the client closes it, which lets a
// test detect a forgotten close.
int AccessGatewaySearches::OpenSearches() const {
  std::lock_guard<std::mutex> hold(lock_);
  return static_cast<int>(running_.size());
}

int AccessGatewaySearches::NextCalls() const {
  std::lock_guard<std::mutex> hold(lock_);
  return nextCalls_;
}

// The body holds three 4-byte integers and then the parameter text, hence the minimum of 12. The
// start is recorded before the scripted error is looked up, so refused starts show up in the
// record too.
std::string AccessGatewaySearches::Start(const std::string& body) {
  if (body.size() < 12) return Status(PARGOSS_ERR_BAD_ARGUMENT);
  START start{GetInt(body, 0), GetInt(body, 4), GetInt(body, 8), body.substr(12)};
  starts_.push_back(start);
  const int error = startErrors_[start.kind];
  if (error != 0) return Status(error);
  const int32_t id = nextId_++;
  running_[id] = RUNNING{start.kind, scripts_[start.kind], 0};
  std::string out = Status(0);
  PutInt(out, id);
  return out;
}

std::string AccessGatewaySearches::Next(const std::string& body) {
  ++nextCalls_;
  // A body too short for an id looks up -1, which matches no search because ids count up from 100.
  auto it = running_.find(body.size() >= 4 ? GetInt(body, 0) : -1);
  if (it == running_.end()) return Status(PARGOSS_ERR_BAD_HANDLE);
  RUNNING& search = it->second;
  // Checked before a step is taken, so the script resumes where it stood once the switch is turned
  // off.
  if (neverReady_[search.kind]) return Status(PARGOSS_ERR_NOT_READY);
  if (search.next >= search.steps.size()) return Status(PARGOSS_ERR_NO_MORE_DATA);
  // A status step is used up like a chunk. The script {1013}, {"a"} answers 1013, then "a", then
  // 1012 on each further call.
  const STEP& step = search.steps[search.next++];
  if (step.status != 0) return Status(step.status);
  std::string out = Status(0);
  PutInt(out, step.last ? 1 : 0);
  return out + step.text;
}

// Holds the lock for the whole request. The mutex is not recursive, so the helpers called from
// here must not lock it again.
std::string AccessGatewaySearches::Answer(uint32_t kind, const std::string& body) {
  std::lock_guard<std::mutex> hold(lock_);
  switch (kind) {
    case PGW_SEARCH_START: return Start(body);
    case PGW_SEARCH_NEXT: return Next(body);
    case PGW_SEARCH_CLOSE: {
      // Closing the same id twice erases nothing the second time and is answered as a bad handle.
      const size_t erased = body.size() >= 4 ? running_.erase(GetInt(body, 0)) : 0;
      return Status(erased == 1 ? 0 : PARGOSS_ERR_BAD_HANDLE);
    }
    case PGW_DETECT:
      detects_.push_back(body);
      return detectStatus_ != 0 ? Status(detectStatus_) : Status(0) + detectText_;
    case PGW_PICTURE: return pictureStatus_ != 0 ? Status(pictureStatus_) : Status(0) + picture_;
    default: return Status(PARGOSS_ERR_TRANSPORT);
  }
}

}  // namespace testbed
