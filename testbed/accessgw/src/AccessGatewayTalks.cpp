// The stand-in's device talks: the device answers a talk request and keeps
// what the client says until the client hangs up; the test makes it speak.
#include <algorithm>
#include <cstring>

#include "pargoss/PargossWire.h"
#include "testbed/AccessGatewayServer.h"

using namespace pargoss_wire;

namespace testbed {

namespace {

constexpr int kQuietMs = 60000;

}  // namespace

// The caller keeps ownership of fd; this method only borrows it until the client hangs up,
// RecvFrame fails or the server stops.
void AccessGatewayServer::ServeTalk(int fd, const std::string& body) {
  int error = 0;
  {
    std::lock_guard<std::mutex> hold(lock_);
    const char* code = body.data();
    // The code ends at the first NUL, at the end of the body or after 128 bytes, whichever comes
    // first, so a body without a NUL is not read past its end. A refused request is recorded too.
    talkRequests_.emplace_back(code, strnlen(code, std::min<size_t>(body.size(), 128)));
    error = talkError_;
    std::string status;
    PutInt(status, error);
    // The lock is held from here until fd is in talks_, so SendTalkAudio cannot put a data frame
    // ahead of the answer.
    if (!SendFrame(fd, PGW_TALK | PGW_ANSWER, status, 5000) || error != 0) return;
    ++activeTalks_;
    talks_.push_back(fd);
  }
  changed_.notify_all();
  uint32_t kind = 0;
  std::string said;
  while (!stopping_ && RecvFrame(fd, kind, said, kQuietMs)) {
    if (kind != PGW_TALK_DATA) continue;
    std::lock_guard<std::mutex> hold(lock_);
    talkFrames_.push_back(said);
    changed_.notify_all();
  }
  {
    std::lock_guard<std::mutex> hold(lock_);
    --activeTalks_;
    // Once fd has left the list under the lock, SendTalkAudio no longer writes to it, and the
    // caller may close it.
    std::erase(talks_, fd);
  }
  changed_.notify_all();
}

void AccessGatewayServer::SetTalkError(int error) {
  std::lock_guard<std::mutex> hold(lock_);
  talkError_ = error;
}

void AccessGatewayServer::SendTalkAudio(int voiceType, const std::vector<std::string>& frames) {
  std::lock_guard<std::mutex> hold(lock_);
  for (int fd : talks_) {
    for (const std::string& frame : frames) {
      std::string block;
      PutInt(block, voiceType);
      // A failed send drops the remaining frames for this talk only; the outer loop goes on with
      // the next one.
      if (!SendFrame(fd, PGW_DATA, block + frame, 5000)) break;
    }
  }
}

std::vector<std::string> AccessGatewayServer::TalkRequests() const {
  std::lock_guard<std::mutex> hold(lock_);
  return talkRequests_;
}

std::vector<std::string> AccessGatewayServer::TalkFrames() const {
  std::lock_guard<std::mutex> hold(lock_);
  return talkFrames_;
}

int AccessGatewayServer::ActiveTalks() const {
  std::lock_guard<std::mutex> hold(lock_);
  return activeTalks_;
}

}  // namespace testbed
