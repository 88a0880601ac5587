#include "RemoteLink.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <string>
#include <algorithm>
#include <deque>
#include <thread>
#include <unordered_map>
#include <utility>

#include "RemoteMarshal.h"
#include "WindowAdoption.h"
#include "ThreadQueue.h"
#include "WindowDirectory.h"
#include "winapi/winbase.h"

namespace winapi {
namespace {

bool WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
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
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Reads a frame's fixed part, taking a descriptor that came with it.
bool ReadHeaderWithFd(int fd, RemoteFrame* frame, int* passed) {
  char* p = reinterpret_cast<char*>(frame);
  size_t size = sizeof(*frame);
  while (size > 0) {
    iovec iov{p, size};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof(control);
    ssize_t n = recvmsg(fd, &msg, MSG_CMSG_CLOEXEC);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c)) {
      if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
      int got;
      std::memcpy(&got, CMSG_DATA(c), sizeof(got));
      if (*passed >= 0) close(*passed);
      *passed = got;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// `passed` (may be null) takes a descriptor that came with the frame; where
// none is expected, the kernel drops what a peer sends.
bool ReadFrame(int fd, RemoteFrame* frame, std::vector<char>* payload, int* passed = nullptr) {
  bool header = passed != nullptr ? ReadHeaderWithFd(fd, frame, passed) : ReadAll(fd, frame, sizeof(*frame));
  if (!header || frame->magic != kRemoteMagic || frame->payloadSize > kMaxCopyData) return false;
  payload->resize(frame->payloadSize);
  return frame->payloadSize == 0 || ReadAll(fd, payload->data(), payload->size());
}

// Only a process of our own user may talk to our windows; gives the peer's
// process id, 0 for a refused peer.
DWORD SameUserPeer(int fd) {
  ucred cred{};
  socklen_t len = sizeof(cred);
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != getuid()) return 0;
  return static_cast<DWORD>(cred.pid);
}

std::string SocketPath(DWORD pid) {
  return CWindowDirectory::Instance().Folder() + "/p" + std::to_string(pid) + ".sock";
}

bool FillAddress(sockaddr_un* addr, const std::string& path) {
  if (path.size() >= sizeof(addr->sun_path)) return false;
  std::memset(addr, 0, sizeof(*addr));
  addr->sun_family = AF_UNIX;
  std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Keeps the receiver's copy of a WM_COPYDATA block, or of the text of
// WM_SETTEXT/WM_GETTEXT, alive during the call.
struct CopyDataHolder {
  COPYDATASTRUCT cds{};
  std::vector<char> data;
};

// What goes back with the result: the text WM_GETTEXT left in its buffer.
std::string ReplyPayload(const std::shared_ptr<CopyDataHolder>& text) {
  if (!text) return std::string();
  return std::string(text->data.data(), strnlen(text->data.data(), text->data.size()));
}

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

// A request to the other process's layer waiting for its reply (under the connection's pendingMutex).
struct LayerWait {
  bool done = false;
  RemoteFrame reply{};
  int fd = -1;
};

}  // namespace

class CRemoteLink::Connection {
 public:
  Connection(int fd, DWORD peerPid) : fd_(fd), peerPid_(peerPid) {}
  ~Connection() { close(fd_); }
  int fd() const { return fd_; }
  DWORD peerPid() const { return peerPid_; }

  bool Write(const RemoteFrame& frame, const void* payload) {
    std::lock_guard<std::mutex> lock(writeMutex_);
    return WriteAll(fd_, &frame, sizeof(frame)) && (frame.payloadSize == 0 || WriteAll(fd_, payload, frame.payloadSize));
  }

  // A frame without payload that hands over a descriptor.
  bool WriteWithFd(const RemoteFrame& frame, int passed) {
    std::lock_guard<std::mutex> lock(writeMutex_);
    iovec iov{const_cast<RemoteFrame*>(&frame), sizeof(frame)};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof(control);
    cmsghdr* c = CMSG_FIRSTHDR(&msg);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(c), &passed, sizeof(passed));
    ssize_t n;
    do {
      n = sendmsg(fd_, &msg, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return false;
    // The descriptor went with the first byte; the rest is plain data.
    return static_cast<size_t>(n) == sizeof(frame) ||
           WriteAll(fd_, reinterpret_cast<const char*>(&frame) + n, sizeof(frame) - static_cast<size_t>(n));
  }

  // Replies are written by a thread of their own, so that a procedure's
  // thread, which completes its message under the hub's mutex, never waits
  // on the socket.
  void QueueReply(const RemoteFrame& frame, std::string payload) {
    std::lock_guard<std::mutex> lock(replyMutex_);
    replies_.emplace_back(frame, std::move(payload));
    replyCv_.notify_one();
  }
  void WriteReplies() {
    std::unique_lock<std::mutex> lock(replyMutex_);
    for (;;) {
      replyCv_.wait(lock, [this] { return !replies_.empty() || ended_; });
      if (replies_.empty()) return;
      auto [frame, payload] = std::move(replies_.front());
      replies_.pop_front();
      lock.unlock();
      bool ok = Write(frame, payload.data());
      lock.lock();
      if (!ok) return;
    }
  }
  void EndReplies() {
    std::lock_guard<std::mutex> lock(replyMutex_);
    ended_ = true;
    replyCv_.notify_one();
  }

  std::mutex pendingMutex;
  std::unordered_map<uint64_t, std::shared_ptr<SentMessage>> pending;
  std::unordered_map<uint64_t, std::shared_ptr<LayerWait>> layerWaits;
  std::condition_variable layerCv;
  bool closed = false;

 private:
  int fd_;
  DWORD peerPid_;
  std::mutex writeMutex_;
  std::mutex replyMutex_;
  std::condition_variable replyCv_;
  std::deque<std::pair<RemoteFrame, std::string>> replies_;
  bool ended_ = false;
};

namespace {

std::mutex& LinkMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

std::unordered_map<DWORD, std::shared_ptr<CRemoteLink::Connection>>& Outgoing() {
  static auto* map = new std::unordered_map<DWORD, std::shared_ptr<CRemoteLink::Connection>>;
  return *map;
}

std::unordered_map<HWND, DWORD>& Owners() {
  static auto* map = new std::unordered_map<HWND, DWORD>;
  return *map;
}

}  // namespace

DWORD CRemoteLink::KnownOwner(HWND hwnd) {
  std::lock_guard<std::mutex> lock(LinkMutex());
  auto it = Owners().find(hwnd);
  return it == Owners().end() ? 0 : it->second;
}

void CRemoteLink::LearnOwner(HWND hwnd, DWORD pid) {
  std::lock_guard<std::mutex> lock(LinkMutex());
  if (Outgoing().count(pid) != 0) Owners()[hwnd] = pid;
}

void CRemoteLink::ForgetOwner(HWND hwnd) {
  std::lock_guard<std::mutex> lock(LinkMutex());
  Owners().erase(hwnd);
}

CRemoteLink& CRemoteLink::Instance() {
  static auto* link = new CRemoteLink;
  return *link;
}

void CRemoteLink::EnsureListening() {
  static std::once_flag once;
  if (!CWindowDirectory::Instance().Available()) return;
  // The socket is bound before any window of ours is published, so a peer
  // that finds one of them can always connect.
  std::call_once(once, [this] {
    std::string path = SocketPath(static_cast<DWORD>(getpid()));
    sockaddr_un addr;
    if (!FillAddress(&addr, path)) return;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    unlink(path.c_str());  // left by an ended process with our id
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || listen(fd, 64) != 0) {
      close(fd);
      return;
    }
    chmod(path.c_str(), 0600);
    static std::string socketPath = path;
    std::atexit([] { unlink(socketPath.c_str()); });
    std::thread(&CRemoteLink::Listen, this, fd).detach();
  });
}

void CRemoteLink::Listen(int fd) {
  for (;;) {
    int peer = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      break;
    }
    DWORD peerPid = SameUserPeer(peer);
    if (peerPid == 0) {
      close(peer);
      continue;
    }
    std::thread(&CRemoteLink::Serve, this, peer, peerPid).detach();
  }
  close(fd);
}

void CRemoteLink::Serve(int fd, DWORD peerPid) {
  auto conn = std::make_shared<Connection>(fd, peerPid);
  std::thread writer([conn] { conn->WriteReplies(); });
  RemoteFrame frame;
  std::vector<char> payload;
  while (ReadFrame(fd, &frame, &payload)) {
    if (!HandleRequest(conn, frame, std::move(payload))) break;
    payload.clear();
  }
  // Replies of messages still being handled go nowhere now.
  conn->EndReplies();
  writer.join();
  CSurfaceShare::Instance().ReleaseHolder(conn.get());
}

bool CRemoteLink::HandleRequest(const std::shared_ptr<Connection>& conn, const RemoteFrame& frame,
                                std::vector<char> payload) {
  if (frame.kind == kRemoteSurface || frame.kind == kRemotePresent) {
    HandleSurfaceRequest(conn, frame);
    return true;
  }
  if (frame.kind >= kRemoteAdopt && frame.kind <= kRemoteAdoptEnd) {
    RemoteFrame reply{};
    if (HandleAdoptionFrame(conn->peerPid(), frame, &reply)) {
      reply.magic = kRemoteMagic;
      reply.kind = kRemoteLayerReply;
      reply.requestId = frame.requestId;
      conn->Write(reply, nullptr);
    }
    return true;
  }
  auto& hub = CMessageHub::Instance();
  if (frame.kind == kRemotePost) {
    // Only numbers are posted across: a block would outlive the sender's
    // call, and a pointer of the sender means nothing here.
    if (CrossRuleFor(frame.msg, static_cast<LPARAM>(frame.lParam), true) == CrossRule::Plain) {
      hub.Post(KeyTarget(frame.hwnd, frame.msg), frame.msg, static_cast<WPARAM>(frame.wParam),
               static_cast<LPARAM>(frame.lParam), conn->peerPid());
    }
    return true;
  }
  if (frame.kind != kRemoteSend) return false;
  CrossRule rule = CrossRuleFor(frame.msg, static_cast<LPARAM>(frame.lParam), false);
  if (rule == CrossRule::Refused) {
    conn->QueueReply(ReplyFrame(frame.requestId, 0, false, std::string()), std::string());
    return true;
  }
  auto sent = std::make_shared<SentMessage>();
  sent->hwnd = frame.hwnd;
  sent->msg = frame.msg;
  sent->wParam = static_cast<WPARAM>(frame.wParam);
  sent->lParam = static_cast<LPARAM>(frame.lParam);
  sent->senderPid = conn->peerPid();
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
    holder->data.push_back('\0');
    sent->lParam = reinterpret_cast<LPARAM>(holder->data.data());
  } else if (rule == CrossRule::GetText) {
    // The receiver writes into a buffer of ours of the size the sender gave.
    holder->data.assign(std::min<uint64_t>(frame.wParam, kMaxCopyData), '\0');
    sent->lParam = holder->data.empty() ? 0 : reinterpret_cast<LPARAM>(holder->data.data());
    textBack = holder;
  }
  sent->keep = holder;
  uint64_t requestId = frame.requestId;
  sent->onReply = [conn, requestId, textBack](LRESULT result, bool handled) {
    std::string text = handled ? ReplyPayload(textBack) : std::string();
    conn->QueueReply(ReplyFrame(requestId, result, handled, text), text);
  };
  sent->writeReply = [conn, requestId, textBack](LRESULT result) {
    std::string text = ReplyPayload(textBack);
    conn->Write(ReplyFrame(requestId, result, true, text), text.data());
  };
  std::lock_guard<std::mutex> lock(hub.mutex);
  WindowRecord* w = hub.FindLocked(frame.hwnd);
  if (w == nullptr || !w->queue || !w->queue->alive) {
    CompleteLocked(*sent, 0, false);
    return true;
  }
  w->queue->inbox.push_back(sent);
  w->queue->cv.notify_all();
  return true;
}

void CRemoteLink::HandleSurfaceRequest(const std::shared_ptr<Connection>& conn, const RemoteFrame& frame) {
  auto& share = CSurfaceShare::Instance();
  if (frame.kind == kRemotePresent) {
    RECT area{static_cast<LONG>(frame.lParam >> 32), static_cast<LONG>(static_cast<int32_t>(frame.lParam)),
              static_cast<LONG>(frame.copyData >> 32), static_cast<LONG>(static_cast<int32_t>(frame.copyData))};
    share.Presented(frame.hwnd, static_cast<uint32_t>(frame.wParam), area);
    return;
  }
  SurfaceGrant grant = share.Grant(frame.hwnd, static_cast<uint32_t>(frame.wParam), frame.lParam == 1, conn.get());
  RemoteFrame reply{};
  reply.magic = kRemoteMagic;
  reply.kind = kRemoteLayerReply;
  reply.requestId = frame.requestId;
  reply.hwnd = frame.hwnd;
  reply.status = grant.ok ? 0 : 1;
  reply.wParam = grant.generation;
  reply.lParam = static_cast<int64_t>((uint64_t(uint32_t(grant.width)) << 32) | uint32_t(grant.height));
  reply.copyData = grant.fd >= 0 ? 1 : 0;
  if (grant.fd >= 0) {
    conn->WriteWithFd(reply, grant.fd);
    close(grant.fd);
  } else {
    conn->Write(reply, nullptr);
  }
}

std::shared_ptr<CRemoteLink::Connection> CRemoteLink::ConnectionTo(DWORD pid) {
  std::lock_guard<std::mutex> lock(LinkMutex());
  auto it = Outgoing().find(pid);
  if (it != Outgoing().end()) return it->second;
  sockaddr_un addr;
  if (!FillAddress(&addr, SocketPath(pid))) return nullptr;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  DWORD peerPid = 0;
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || (peerPid = SameUserPeer(fd)) == 0) {
    close(fd);
    return nullptr;
  }
  auto conn = std::make_shared<Connection>(fd, peerPid);
  Outgoing()[pid] = conn;
  // Replies come back on the same connection; when it breaks (the other
  // process ended), every send still waiting on it fails.
  std::thread([conn, pid] {
    RemoteFrame frame;
    std::vector<char> payload;
    int passed = -1;
    while (ReadFrame(conn->fd(), &frame, &payload, &passed)) {
      if (frame.kind == kRemoteLayerReply) {
        std::lock_guard<std::mutex> lock(conn->pendingMutex);
        auto found = conn->layerWaits.find(frame.requestId);
        if (found != conn->layerWaits.end()) {
          found->second->done = true;
          found->second->reply = frame;
          found->second->fd = std::exchange(passed, -1);
          conn->layerWaits.erase(found);
          conn->layerCv.notify_all();
        }
      }
      if (passed >= 0) close(std::exchange(passed, -1));
      if (frame.kind != kRemoteReply) continue;
      std::shared_ptr<SentMessage> sent;
      {
        std::lock_guard<std::mutex> lock(conn->pendingMutex);
        auto found = conn->pending.find(frame.requestId);
        if (found == conn->pending.end()) continue;
        sent = found->second;
        conn->pending.erase(found);
      }
      auto& hub = CMessageHub::Instance();
      std::lock_guard<std::mutex> lock(hub.mutex);
      sent->replyText.assign(payload.begin(), payload.end());
      CompleteLocked(*sent, static_cast<LRESULT>(frame.lParam), frame.status == 0);
    }
    {
      std::lock_guard<std::mutex> lock(LinkMutex());
      auto it = Outgoing().find(pid);
      if (it != Outgoing().end() && it->second == conn) Outgoing().erase(it);
      std::erase_if(Owners(), [pid](const auto& entry) { return entry.second == pid; });
    }
    std::unordered_map<uint64_t, std::shared_ptr<SentMessage>> orphaned;
    {
      std::lock_guard<std::mutex> lock(conn->pendingMutex);
      conn->closed = true;
      orphaned.swap(conn->pending);
      conn->layerWaits.clear();
      conn->layerCv.notify_all();
    }
    {
      auto& hub = CMessageHub::Instance();
      std::lock_guard<std::mutex> lock(hub.mutex);
      for (auto& [_, sent] : orphaned) CompleteLocked(*sent, 0, false);
    }
    DropStandInsOf(pid);
  }).detach();
  return conn;
}

bool CRemoteLink::StartSend(DWORD pid, const std::shared_ptr<SentMessage>& sent) {
  static std::atomic<uint64_t> nextRequest{0};
  auto conn = ConnectionTo(pid);
  if (!conn) return false;
  RemoteFrame frame{};
  frame.magic = kRemoteMagic;
  frame.kind = kRemoteSend;
  frame.requestId = ++nextRequest;
  frame.hwnd = sent->hwnd;
  frame.msg = sent->msg;
  frame.wParam = sent->wParam;
  frame.lParam = sent->lParam;
  frame.senderPid = static_cast<uint32_t>(getpid());
  frame.senderTid = CurrentThreadId();
  const void* payload = nullptr;
  CrossRule rule = CrossRuleFor(sent->msg, sent->lParam, false);
  if (rule == CrossRule::Refused) return false;
  if (rule == CrossRule::SetText || rule == CrossRule::GetText) frame.lParam = 0;
  if (rule == CrossRule::SetText && sent->lParam != 0) {
    const char* text = reinterpret_cast<const char*>(sent->lParam);
    frame.payloadSize = static_cast<uint32_t>(strnlen(text, kMaxCopyData));
    payload = text;
  }
  if (rule == CrossRule::CopyData) {
    // Only the block crosses; the receiver makes its own COPYDATASTRUCT.
    auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(sent->lParam);
    if (cds == nullptr || cds->cbData > kMaxCopyData || (cds->cbData > 0 && cds->lpData == nullptr)) return false;
    frame.lParam = 0;
    frame.copyData = cds->dwData;
    frame.payloadSize = cds->cbData;
    payload = cds->lpData;
  }
  sent->requestId = frame.requestId;
  {
    std::lock_guard<std::mutex> lock(conn->pendingMutex);
    if (conn->closed) return false;
    conn->pending[frame.requestId] = sent;
  }
  if (!conn->Write(frame, payload)) {
    Forget(pid, frame.requestId);
    return false;
  }
  return true;
}

void CRemoteLink::Forget(DWORD pid, uint64_t requestId) {
  std::shared_ptr<Connection> conn;
  {
    std::lock_guard<std::mutex> lock(LinkMutex());
    auto it = Outgoing().find(pid);
    if (it == Outgoing().end()) return;
    conn = it->second;
  }
  std::lock_guard<std::mutex> lock(conn->pendingMutex);
  conn->pending.erase(requestId);
}

bool CRemoteLink::Request(DWORD pid, RemoteFrame frame, RemoteFrame* reply, int* passed) {
  static std::atomic<uint64_t> nextRequest{0};
  // Bounded, so a caller never hangs on a process that stopped.
  constexpr auto kLayerTimeout = std::chrono::seconds(2);
  auto conn = ConnectionTo(pid);
  if (!conn) return false;
  frame.magic = kRemoteMagic;
  frame.requestId = ++nextRequest;
  frame.senderPid = static_cast<uint32_t>(getpid());
  auto wait = std::make_shared<LayerWait>();
  {
    std::lock_guard<std::mutex> lock(conn->pendingMutex);
    if (conn->closed) return false;
    conn->layerWaits[frame.requestId] = wait;
  }
  bool written = conn->Write(frame, nullptr);
  std::unique_lock<std::mutex> lock(conn->pendingMutex);
  if (written) conn->layerCv.wait_for(lock, kLayerTimeout, [&] { return wait->done || conn->closed; });
  conn->layerWaits.erase(frame.requestId);
  if (!wait->done) return false;
  *reply = wait->reply;
  if (passed != nullptr) {
    *passed = wait->fd;
  } else if (wait->fd >= 0) {
    close(wait->fd);
  }
  return true;
}

bool CRemoteLink::Notify(DWORD pid, RemoteFrame frame) {
  auto conn = ConnectionTo(pid);
  if (!conn) return false;
  frame.magic = kRemoteMagic;
  frame.senderPid = static_cast<uint32_t>(getpid());
  return conn->Write(frame, nullptr);
}

SurfaceGrant CRemoteLink::RequestSurface(DWORD pid, HWND hwnd, uint32_t known, bool sizeOnly) {
  RemoteFrame frame{};
  frame.kind = kRemoteSurface;
  frame.hwnd = hwnd;
  frame.wParam = known;
  frame.lParam = sizeOnly ? 1 : 0;
  RemoteFrame reply{};
  int fd = -1;
  if (!Request(pid, frame, &reply, &fd)) return SurfaceGrant{};
  if (reply.status != 0) {
    if (fd >= 0) close(fd);
    return SurfaceGrant{};
  }
  SurfaceGrant grant;
  grant.ok = true;
  grant.generation = static_cast<uint32_t>(reply.wParam);
  grant.width = static_cast<int>(static_cast<uint64_t>(reply.lParam) >> 32);
  grant.height = static_cast<int>(static_cast<uint32_t>(reply.lParam));
  grant.fd = fd;
  return grant;
}

bool CRemoteLink::Present(DWORD pid, HWND hwnd, uint32_t generation, const RECT& area) {
  RemoteFrame frame{};
  frame.kind = kRemotePresent;
  frame.hwnd = hwnd;
  frame.wParam = generation;
  frame.lParam = static_cast<int64_t>((uint64_t(uint32_t(area.left)) << 32) | uint32_t(area.top));
  frame.copyData = (uint64_t(uint32_t(area.right)) << 32) | uint32_t(area.bottom);
  return Notify(pid, frame);
}

bool CRemoteLink::Post(DWORD pid, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (CrossRuleFor(msg, lParam, true) != CrossRule::Plain) return false;
  auto conn = ConnectionTo(pid);
  if (!conn) return false;
  RemoteFrame frame{};
  frame.magic = kRemoteMagic;
  frame.kind = kRemotePost;
  frame.hwnd = hwnd;
  frame.msg = msg;
  frame.wParam = wParam;
  frame.lParam = lParam;
  frame.senderPid = static_cast<uint32_t>(getpid());
  frame.senderTid = CurrentThreadId();
  return conn->Write(frame, nullptr);
}

}  // namespace winapi
