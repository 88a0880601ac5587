// A sending thread's own socket to one thread of another process, read by
// the two threads themselves: a send wakes the receiving thread from that
// socket and the reply wakes the sender from it, so a round trip costs the
// two hand-offs a plain socket ping-pong costs. The sender opens the link
// on its first send to that thread (the first frame names the thread; the
// receiving process's connection thread hands the socket to it and steps
// aside). Each thread waits in poll() over its links and its queue's signal
// whenever it has links, and reads them also when it only peeks.
//
// Sends whose block exceeds kInlineBlock, posts and the other frames keep
// the process connections of RemoteLink.h.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "MessageHub.h"
#include "RemoteLink.h"
#include "ThreadQueue.h"

namespace winapi {

struct DirectLink {
  DirectLink(int fd, DWORD peerPid, DWORD peerTid, bool outgoing)
      : fd(fd), peerPid(peerPid), peerTid(peerTid), outgoing(outgoing) {}
  ~DirectLink();
  DirectLink(const DirectLink&) = delete;
  DirectLink& operator=(const DirectLink&) = delete;
  bool Write(const RemoteFrame& frame, const void* payload);

  const int fd;
  const DWORD peerPid;
  const DWORD peerTid;  // outgoing links: the thread they lead to
  const bool outgoing;
  std::mutex writeMutex;
  std::unordered_map<uint64_t, std::shared_ptr<SentMessage>> pending;  // hub mutex
};

// Starts `sent` on the calling thread's link to thread `tid` of process
// `pid`; false when the message does not go this way or no link could be
// made (the caller then takes the process connection). Hub mutex not held.
bool StartDirectSend(const std::shared_ptr<CThreadQueue>& self, DWORD pid, DWORD tid,
                     const std::shared_ptr<SentMessage>& sent);
// Takes back a send that timed out. Hub mutex held.
void ForgetDirectSendLocked(CThreadQueue& self, uint64_t requestId);

// The connection thread's hand-over of a link to our thread `tid`.
bool HandOverLink(int fd, DWORD peerPid, DWORD tid);

// The queue's wait (hub mutex held, released while waiting), reading its
// links meanwhile; false when `until` passed.
bool WaitOnQueueLocked(std::unique_lock<std::mutex>& lock, CThreadQueue& q,
                       const std::chrono::steady_clock::time_point* until);
// Reads what the queue's links have, without waiting.
void PumpLinksLocked(std::unique_lock<std::mutex>& lock, CThreadQueue& q);
// The thread ends: its links close and their sends fail.
void CloseLinksLocked(CThreadQueue& q);

}  // namespace winapi
