/*
 * Moves whole frames over stream sockets and turns an incoming send into a message that a local
 * thread can handle. A frame is a fixed RemoteFrame followed by payloadSize bytes, so both ends
 * must read and write exactly those lengths to stay in step. IncomingSend checks the message,
 * gives it memory of this process in place of the sender's pointers, and attaches two callbacks
 * that build the reply. The request id travels through them unchanged, which lets the sender match
 * the reply to its call.
 */
#include "RemoteFrames.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "MessageFilter.h"
#include "RemoteMarshal.h"

namespace winapi {

// Loops because send may take just part of the block. A false return can leave a partial frame on
// the stream, after which the other end can no longer find frame borders.
bool WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    // MSG_NOSIGNAL turns a closed peer into a false return; otherwise SIGPIPE could end the
    // process.
    ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Writes within a deadline (steady clock); false when it passed first.
bool WriteAllBy(int fd, const void* data, size_t size, std::chrono::steady_clock::time_point deadline) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    // MSG_DONTWAIT, since a blocking send could outlast the deadline. The clock is looked at when
    // the socket is full.
    ssize_t n = send(fd, p, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      auto left = deadline - std::chrono::steady_clock::now();
      if (left <= std::chrono::steady_clock::duration::zero()) return false;
      pollfd pfd{fd, POLLOUT, 0};
      // Rounded up: 0.3 ms left waits 1 ms, where rounding down would give 0 and a busy loop.
      auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
      // Waits at most a second at a time, which also keeps the value within int; the loop then
      // tries again and rechecks the deadline.
      poll(&pfd, 1, static_cast<int>(std::min<int64_t>(ms, 1000)));
      continue;
    }
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool ReadAll(int fd, void* data, size_t size) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    ssize_t n = recv(fd, p, size, 0);
    if (n < 0 && errno == EINTR) continue;
    // 0 means the peer closed the stream, so a block cut short is a failure too.
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

namespace {

// Reads a frame's fixed part, taking a descriptor that came with it.
bool ReadHeaderWithFd(int fd, RemoteFrame* frame, int* passed) {
  char* p = reinterpret_cast<char*>(frame);
  size_t size = sizeof(*frame);
  while (size > 0) {
    iovec iov{p, size};
    // Set up anew on each pass, because recvmsg overwrites the lengths in msg and the header may
    // arrive in pieces.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof(control);
    // Close-on-exec is set on arrival, so a program started by another thread at that moment does
    // not inherit the descriptor.
    ssize_t n = recvmsg(fd, &msg, MSG_CMSG_CLOEXEC);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c)) {
      if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
      int got;
      std::memcpy(&got, CMSG_DATA(c), sizeof(got));
      // A later descriptor replaces an earlier one, which is closed here. *passed must therefore
      // come in as -1 or as a descriptor that may be closed.
      if (*passed >= 0) close(*passed);
      *passed = got;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool ReadFrame(int fd, RemoteFrame* frame, std::vector<char>* payload, int* passed) {
  bool header = passed != nullptr ? ReadHeaderWithFd(fd, frame, passed) : ReadAll(fd, frame, sizeof(*frame));
  // The size is checked before the resize, so a bad length cannot ask for a huge buffer. There is
  // no way to resynchronise after a failure; callers stop reading the connection.
  if (!header || frame->magic != kRemoteMagic || frame->payloadSize > kMaxCopyData) return false;
  payload->resize(frame->payloadSize);
  return frame->payloadSize == 0 || ReadAll(fd, payload->data(), payload->size());
}


namespace {

// Keeps the receiver's copy of a WM_COPYDATA block, or of the text of
// WM_SETTEXT/WM_GETTEXT, alive during the call.
struct CopyDataHolder {
  COPYDATASTRUCT cds{};
  // cds.lpData or the message's lParam points into this, so it must not be resized once they are
  // set.
  std::vector<char> data;
};

// What goes back with the result: the text WM_GETTEXT left in its buffer.
std::string ReplyPayload(const std::shared_ptr<CopyDataHolder>& text) {
  if (!text) return std::string();
  // The length is bounded by the buffer, so text without a terminator is still fine. "abc" in a
  // 16-byte buffer sends back 3 bytes.
  return std::string(text->data.data(), strnlen(text->data.data(), text->data.size()));
}


}  // namespace

// Builds the fixed part alone; the same payload must be written straight after it, as its size is
// already announced. The result travels in lParam.
RemoteFrame ReplyFrame(uint64_t requestId, LRESULT result, bool handled, const std::string& payload) {
  RemoteFrame reply{};
  reply.magic = kRemoteMagic;
  reply.kind = kRemoteReply;
  reply.requestId = requestId;
  reply.lParam = static_cast<int64_t>(result);
  reply.status = handled ? 0 : 1;
  reply.payloadSize = static_cast<uint32_t>(payload.size());
  return reply;
}

std::shared_ptr<SentMessage> IncomingSend(const RemoteFrame& frame, std::vector<char> payload, DWORD peerPid,
                                          const ReplyWriter& queued, const ReplyWriter& direct) {
  CrossRule rule = CrossRuleFor(frame.msg, static_cast<LPARAM>(frame.lParam), false);
  if (rule == CrossRule::Refused) {
    // Answered at once, as the sender is waiting for a reply to this request.
    queued(ReplyFrame(frame.requestId, 0, false, std::string()), std::string());
    return nullptr;
  }
  // A window that is gone is the caller's to answer.
  auto& hub = CMessageHub::Instance();
  const WindowRecord* target = hub.FindLocked(frame.hwnd);
  if (target != nullptr && !AdmitsLocked(hub, *target, frame.msg, peerPid)) {
    LogRefused(frame.hwnd, frame.msg, static_cast<WPARAM>(frame.wParam), static_cast<LPARAM>(frame.lParam), peerPid,
               false);
    RemoteFrame refusal = ReplyFrame(frame.requestId, 0, false, std::string());
    // Replaces the plain "not handled" status, so the sender can tell a refusal from a window that
    // did not answer.
    refusal.status = kReplyRefused;
    queued(refusal, std::string());
    return nullptr;
  }
  auto sent = std::make_shared<SentMessage>();
  sent->hwnd = frame.hwnd;
  sent->msg = frame.msg;
  sent->wParam = static_cast<WPARAM>(frame.wParam);
  sent->lParam = static_cast<LPARAM>(frame.lParam);
  // The id the caller got from the connection, not the senderPid written in the frame.
  sent->senderPid = peerPid;
  auto holder = std::make_shared<CopyDataHolder>();
  std::shared_ptr<CopyDataHolder> textBack;
  if (rule == CrossRule::CopyData) {
    holder->data = std::move(payload);
    holder->cds.dwData = static_cast<ULONG_PTR>(frame.copyData);
    holder->cds.cbData = static_cast<DWORD>(holder->data.size());
    holder->cds.lpData = holder->data.empty() ? nullptr : holder->data.data();
    sent->lParam = reinterpret_cast<LPARAM>(&holder->cds);
  } else if (rule == CrossRule::SetText) {
    holder->data = std::move(payload);
    // The sender transmits the text without its terminator, so it is added here. This may move the
    // buffer, hence lParam is taken afterwards.
    holder->data.push_back('\0');
    sent->lParam = reinterpret_cast<LPARAM>(holder->data.data());
  } else if (rule == CrossRule::GetText) {
    // The receiver writes into a buffer of ours of the size the sender gave.
    holder->data.assign(std::min<uint64_t>(frame.wParam, kMaxCopyData), '\0');
    sent->lParam = holder->data.empty() ? 0 : reinterpret_cast<LPARAM>(holder->data.data());
    // Set for this rule alone; replies to other messages carry no text.
    textBack = holder;
  }
  // Ties the block's life to the message: lParam stays valid as long as sent exists.
  sent->keep = holder;
  uint64_t requestId = frame.requestId;
  // Shares ownership of the text buffer, so the text can still be read when the reply is built. An
  // unhandled message sends none back.
  sent->onReply = [queued, requestId, textBack](LRESULT result, bool handled) {
    std::string text = handled ? ReplyPayload(textBack) : std::string();
    queued(ReplyFrame(requestId, result, handled, text), text);
  };
  sent->writeReply = [direct, requestId, textBack](LRESULT result) {
    std::string text = ReplyPayload(textBack);
    direct(ReplyFrame(requestId, result, true, text), text);
  };
  return sent;
}

}  // namespace winapi
