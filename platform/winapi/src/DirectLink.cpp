/*
 * Carries sent messages to threads of other processes over sockets that belong to thread queues.
 * StartDirectSend reuses or opens an outgoing link and files the send under its request id; on the
 * receiving side HandOverLink gives the socket to a queue, and replies return over the same link.
 * Links are read only inside WaitOnQueueLocked and PumpLinksLocked, so a thread must call these
 * for its links to move. Functions ending in Locked need the hub's mutex held.
 */
#include "DirectLink.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "RemoteFrames.h"
#include "RemoteLink.h"

namespace winapi {

DirectLink::~DirectLink() { close(fd); }

bool DirectLink::Write(const RemoteFrame& frame, const void* payload) {
  // Keeps a header and its payload together when several threads write to one link.
  std::lock_guard<std::mutex> lock(writeMutex);
  return WriteAll(fd, &frame, sizeof(frame)) && (frame.payloadSize == 0 || WriteAll(fd, payload, frame.payloadSize));
}

namespace {

std::shared_ptr<DirectLink> OutgoingLinkLocked(CThreadQueue& q, DWORD pid, DWORD tid) {
  for (auto& link : q.links) {
    if (link->outgoing && link->peerPid == pid && link->peerTid == tid) return link;
  }
  return nullptr;
}

// A link that broke (its other end ended): it goes, and so do its sends.
void DropLinkLocked(CThreadQueue& q, const std::shared_ptr<DirectLink>& link) {
  std::erase(q.links, link);
  // Only shut down here. The descriptor is closed by the destructor once the last holder lets go,
  // so its number cannot be reused under someone still using the link.
  shutdown(link->fd, SHUT_RDWR);
  auto pending = std::move(link->pending);
  link->pending.clear();
  for (auto& [_, sent] : pending) CompleteLocked(*sent, 0, false);
}

// One frame read from a link by its own thread.
void DispatchLocked(CThreadQueue& q, const std::shared_ptr<DirectLink>& link, const RemoteFrame& frame,
                    std::vector<char> payload) {
  auto& hub = CMessageHub::Instance();
  // Direction decides what counts: replies are taken on outgoing links, sends on incoming ones,
  // and other frames are dropped.
  if (frame.kind == kRemoteReply && link->outgoing) {
    auto found = link->pending.find(frame.requestId);
    if (found == link->pending.end()) return;  // withdrawn after a time-out
    auto sent = found->second;
    link->pending.erase(found);
    sent->replyText.assign(payload.begin(), payload.end());
    sent->refused = frame.status == kReplyRefused;
    CompleteLocked(*sent, static_cast<LRESULT>(frame.lParam), frame.status == kReplyHandled);
    return;
  }
  if (frame.kind != kRemoteSend || link->outgoing) return;
  // The reply may be written after the link has gone. A weak pointer does not keep the socket open
  // for it; the reply is then dropped.
  std::weak_ptr<DirectLink> weak = link;
  ReplyWriter write = [weak](const RemoteFrame& reply, const std::string& text) {
    if (auto l = weak.lock()) l->Write(reply, text.data());
  };
  auto sent = IncomingSend(frame, std::move(payload), link->peerPid, write, write);
  if (!sent) return;
  WindowRecord* w = hub.FindLocked(frame.hwnd);
  if (w == nullptr || !w->queue || !w->queue->alive) {
    // Completed at once as not handled, so that the sender is not left waiting for a window that
    // is gone.
    CompleteLocked(*sent, 0, false);
    return;
  }
  w->queue->inbox.push_back(sent);
  // q belongs to the thread running here, which needs no waking; another thread's queue does.
  if (w->queue.get() != &q) w->queue->cv.notify_all();
}

// Polls the links (and the queue's signal) for at most `timeoutMs` (-1: no
// limit), then reads one frame from each link that has one.
void PollLinksLocked(std::unique_lock<std::mutex>& lock, CThreadQueue& q, int timeoutMs) {
  // A copy, because q.links may change while the mutex is released. It keeps the links alive and
  // in step with fds, where link i sits at i + 1 behind the queue's signal.
  std::vector<std::shared_ptr<DirectLink>> links = q.links;
  std::vector<pollfd> fds;
  fds.push_back(pollfd{q.cv.PollFd(), POLLIN, 0});
  for (auto& link : links) fds.push_back(pollfd{link->fd, POLLIN, 0});
  // Set before the mutex is released, so a notifier that takes the mutex cannot find this thread
  // about to poll but not marked as polling.
  q.cv.polling = true;
  lock.unlock();
  int ready = poll(fds.data(), fds.size(), timeoutMs);
  lock.lock();
  q.cv.polling = false;
  q.cv.Drain();
  if (ready <= 0) return;
  for (size_t i = 0; i < links.size(); ++i) {
    // Hang-ups and errors count too: the read then fails and the link is dropped.
    if (fds[i + 1].revents == 0) continue;
    RemoteFrame frame;
    std::vector<char> payload;
    lock.unlock();
    bool ok = ReadFrame(links[i]->fd, &frame, &payload);
    lock.lock();
    if (!ok) {
      DropLinkLocked(q, links[i]);
      continue;
    }
    DispatchLocked(q, links[i], frame, std::move(payload));
  }
}

}  // namespace

bool StartDirectSend(const std::shared_ptr<CThreadQueue>& self, DWORD pid, DWORD tid,
                     const std::shared_ptr<SentMessage>& sent) {
  RemoteFrame frame;
  const void* payload = nullptr;
  if (tid == 0 || !CRemoteLink::BuildSendFrame(*sent, &frame, &payload) || frame.payloadSize > kInlineBlock) {
    return false;
  }
  auto& hub = CMessageHub::Instance();
  std::shared_ptr<DirectLink> link;
  {
    std::lock_guard<std::mutex> lock(hub.mutex);
    link = OutgoingLinkLocked(*self, pid, tid);
  }
  if (!link) {
    DWORD peerPid = 0;
    int fd = CRemoteLink::ConnectSocket(pid, &peerPid);
    if (fd < 0) return false;
    link = std::make_shared<DirectLink>(fd, peerPid, tid, true);
    RemoteFrame hello{};
    hello.magic = kRemoteMagic;
    hello.kind = kRemoteDirect;
    // The socket reaches only the peer process, so the greeting names the thread that is to get
    // the link.
    hello.wParam = tid;
    hello.senderPid = static_cast<uint32_t>(getpid());
    hello.senderTid = CurrentThreadId();
    if (!link->Write(hello, nullptr)) return false;
    std::lock_guard<std::mutex> lock(hub.mutex);
    self->links.push_back(link);
  }
  sent->requestId = frame.requestId;
  {
    std::lock_guard<std::mutex> lock(hub.mutex);
    // Filed before the frame is written, so a reply finds its entry however soon it comes.
    link->pending[frame.requestId] = sent;
  }
  if (link->Write(frame, payload)) return true;
  std::lock_guard<std::mutex> lock(hub.mutex);
  // Taken out before the link is dropped, which would otherwise complete this send as failed. The
  // caller gets false with the send still open.
  link->pending.erase(frame.requestId);
  DropLinkLocked(*self, link);
  return false;
}

// A reply that comes later finds no entry and is ignored by DispatchLocked.
void ForgetDirectSendLocked(CThreadQueue& self, uint64_t requestId) {
  for (auto& link : self.links) link->pending.erase(requestId);
}

bool HandOverLink(int fd, DWORD peerPid, DWORD tid) {
  auto& hub = CMessageHub::Instance();
  std::lock_guard<std::mutex> lock(hub.mutex);
  auto q = hub.FindQueueLocked(tid);
  // On false the descriptor stays the caller's; on true the link owns and closes it.
  if (!q || !q->alive) return false;
  q->links.push_back(std::make_shared<DirectLink>(fd, peerPid, 0, false));
  q->cv.notify_all();
  return true;
}

// Returns false once the deadline has passed. A true return does not promise new work, so the
// caller has to check its condition again.
bool WaitOnQueueLocked(std::unique_lock<std::mutex>& lock, CThreadQueue& q,
                       const std::chrono::steady_clock::time_point* until) {
  if (q.links.empty()) {
    if (until == nullptr) {
      q.cv.wait(lock);
      return true;
    }
    return q.cv.wait_until(lock, *until) != std::cv_status::timeout;
  }
  int timeoutMs = -1;
  if (until != nullptr) {
    auto left = *until - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) return false;
    // Rounded up, so that 0.4 ms left becomes 1 and not 0, which would poll in a busy loop. The
    // cap, about 12 days, keeps the count within an int.
    timeoutMs = static_cast<int>(std::min<int64_t>(std::chrono::ceil<std::chrono::milliseconds>(left).count(), 1 << 30));
  }
  PollLinksLocked(lock, q, timeoutMs);
  return until == nullptr || std::chrono::steady_clock::now() < *until;
}

void PumpLinksLocked(std::unique_lock<std::mutex>& lock, CThreadQueue& q) {
  if (!q.links.empty()) PollLinksLocked(lock, q, 0);
}

void CloseLinksLocked(CThreadQueue& q) {
  // Goes through a copy because DropLinkLocked erases from q.links.
  for (auto link : std::vector<std::shared_ptr<DirectLink>>(q.links)) DropLinkLocked(q, link);
}

}  // namespace winapi
