#include "RemoteLink.h"

#include <dirent.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <string>
#include <algorithm>
#include <deque>
#include <thread>
#include <unordered_map>
#include <utility>

#include "DirectLink.h"
#include "RemoteFrames.h"
#include "RemoteMarshal.h"
#include "WindowAdoption.h"
#include "ThreadQueue.h"
#include "WindowDirectory.h"
#include "winapi/winbase.h"

namespace winapi {
namespace {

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

// Whether this process listens on the socket already: a library that
// carries its own copy of this layer meets the socket of the program's copy.
bool ListenedHereAlready(const sockaddr_un& addr) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool here = connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) == 0 &&
                    SameUserPeer(fd) == static_cast<DWORD>(getpid());
  close(fd);
  return here;
}

// Sockets of processes that ended without removing theirs (killed).
void RemoveStaleSockets() {
  const std::string folder = CWindowDirectory::Instance().Folder();
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  while (dirent* entry = readdir(dir)) {
    unsigned long pid = 0;
    char tail[8] = {};
    if (std::sscanf(entry->d_name, "p%lu.so%7s", &pid, tail) != 2 || std::strcmp(tail, "ck") != 0 || pid == 0) continue;
    if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) unlink((folder + "/" + entry->d_name).c_str());
  }
  closedir(dir);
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
  Connection(int fd, DWORD peerPid, bool oneShot) : oneShot(oneShot), fd_(fd), peerPid_(peerPid) {}
  ~Connection() { close(fd_); }
  int fd() const { return fd_; }
  DWORD peerPid() const { return peerPid_; }

  bool Write(const RemoteFrame& frame, const void* payload) {
    std::lock_guard<std::mutex> lock(writeMutex_);
    return WriteAll(fd_, &frame, sizeof(frame)) && (frame.payloadSize == 0 || WriteAll(fd_, payload, frame.payloadSize));
  }

  bool WriteBy(const RemoteFrame& frame, const void* payload, std::chrono::steady_clock::time_point deadline) {
    std::lock_guard<std::mutex> lock(writeMutex_);
    return WriteAllBy(fd_, &frame, sizeof(frame), deadline) &&
           (frame.payloadSize == 0 || WriteAllBy(fd_, payload, frame.payloadSize, deadline));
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
  // A connection of one large send, so other traffic never waits behind its
  // block; it ends with the reply.
  const bool oneShot;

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

// The connections of large sends still under way, by request.
std::unordered_map<uint64_t, std::shared_ptr<CRemoteLink::Connection>>& OneShots() {
  static auto* map = new std::unordered_map<uint64_t, std::shared_ptr<CRemoteLink::Connection>>;
  return *map;
}


}  // namespace

CRemoteLink& CRemoteLink::Instance() {
  static auto* link = new CRemoteLink;
  return *link;
}

void CRemoteLink::EnsureListening() {
  // Per process: a child forked after the first use listens on its own.
  static std::mutex mutex;
  static pid_t listening = 0;
  static std::string socketPath;
  static pid_t socketOwner = 0;
  if (!CWindowDirectory::Instance().Available()) return;
  std::lock_guard<std::mutex> lock(mutex);
  pid_t self = getpid();
  if (listening == self) return;
  listening = self;
  // The socket is bound before any window of ours is published, so a peer
  // that finds one of them can always connect.
  std::string path = SocketPath(static_cast<DWORD>(self));
  sockaddr_un addr;
  if (!FillAddress(&addr, path)) return;
  // The copy that listened first keeps the socket: replacing it would cut
  // the windows it made (the program's main window and those its workers
  // talk to) off from every other process. The later copy's windows are
  // then reached from this process only.
  if (ListenedHereAlready(addr)) return;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  unlink(path.c_str());  // left by an ended process with our id
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || listen(fd, 64) != 0) {
    close(fd);
    return;
  }
  chmod(path.c_str(), 0600);
  RemoveStaleSockets();
  // Only the process that bound it removes it: a forked child's exit must
  // not take its parent's socket away.
  bool first = socketOwner == 0;
  socketPath = path;
  socketOwner = self;
  if (first) std::atexit([] {
      if (getpid() == socketOwner) unlink(socketPath.c_str());
    });
  std::thread(&CRemoteLink::Listen, this, fd).detach();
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
  RemoteFrame frame;
  std::vector<char> payload;
  if (!ReadFrame(fd, &frame, &payload)) {
    close(fd);
    return;
  }
  // A sending thread's own link to one of our threads: that thread reads it.
  if (frame.kind == kRemoteDirect) {
    if (!HandOverLink(fd, peerPid, static_cast<DWORD>(frame.wParam))) close(fd);
    return;
  }
  auto conn = std::make_shared<Connection>(fd, peerPid, false);
  std::thread writer([conn] { conn->WriteReplies(); });
  bool more = HandleRequest(conn, frame, std::move(payload));
  payload.clear();
  while (more && ReadFrame(fd, &frame, &payload)) {
    if (!HandleRequest(conn, frame, std::move(payload))) break;
    payload.clear();
  }
  // Replies of messages still being handled go nowhere now.
  conn->EndReplies();
  writer.join();
  CSurfaceShare::Instance().ReleaseHolder(conn.get());
  PeerLinkEnded(peerPid);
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
  std::lock_guard<std::mutex> lock(hub.mutex);
  auto sent = IncomingSend(
      frame, std::move(payload), conn->peerPid(),
      [conn](const RemoteFrame& reply, const std::string& text) { conn->QueueReply(reply, text); },
      [conn](const RemoteFrame& reply, const std::string& text) { conn->Write(reply, text.data()); });
  if (!sent) return true;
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
  static pid_t connectedFrom = 0;
  if (connectedFrom != getpid()) {
    // Inherited across a fork, these sockets are the parent's: a child
    // writing on them would cut into its frames. It connects anew.
    connectedFrom = getpid();
    Outgoing().clear();
    OneShots().clear();
  }
  auto it = Outgoing().find(pid);
  if (it != Outgoing().end()) return it->second;
  auto conn = Connect(pid, false);
  if (conn) Outgoing()[pid] = conn;
  return conn;
}

int CRemoteLink::ConnectSocket(DWORD pid, DWORD* peerPid) {
  sockaddr_un addr;
  if (!FillAddress(&addr, SocketPath(pid))) return -1;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || (*peerPid = SameUserPeer(fd)) == 0) {
    close(fd);
    return -1;
  }
  return fd;
}

std::shared_ptr<CRemoteLink::Connection> CRemoteLink::Connect(DWORD pid, bool oneShot) {
  DWORD peerPid = 0;
  int fd = ConnectSocket(pid, &peerPid);
  if (fd < 0) return nullptr;
  auto conn = std::make_shared<Connection>(fd, peerPid, oneShot);
  std::thread(&CRemoteLink::ReadReplies, this, conn, pid).detach();
  return conn;
}

// Replies come back on the connection a request went out on; when it
// breaks (the other process ended), every send still waiting on it fails.
void CRemoteLink::ReadReplies(std::shared_ptr<Connection> conn, DWORD pid) {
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
    {
      auto& hub = CMessageHub::Instance();
      std::lock_guard<std::mutex> lock(hub.mutex);
      sent->replyText.assign(payload.begin(), payload.end());
      sent->refused = frame.status == kReplyRefused;
      CompleteLocked(*sent, static_cast<LRESULT>(frame.lParam), frame.status == kReplyHandled);
    }
    if (conn->oneShot) break;
  }
  {
    std::lock_guard<std::mutex> lock(LinkMutex());
    std::erase_if(OneShots(), [&conn](const auto& entry) { return entry.second == conn; });
  }
  if (!conn->oneShot) {
    std::lock_guard<std::mutex> lock(LinkMutex());
    auto it = Outgoing().find(pid);
    if (it != Outgoing().end() && it->second == conn) Outgoing().erase(it);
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
  if (!conn->oneShot) DropStandInsOf(pid);
}

bool CRemoteLink::BuildSendFrame(const SentMessage& sent, RemoteFrame* frame, const void** payload) {
  static std::atomic<uint64_t> nextRequest{0};
  *frame = RemoteFrame{};
  frame->magic = kRemoteMagic;
  frame->kind = kRemoteSend;
  frame->requestId = ++nextRequest;
  frame->hwnd = sent.hwnd;
  frame->msg = sent.msg;
  frame->wParam = sent.wParam;
  frame->lParam = sent.lParam;
  frame->senderPid = static_cast<uint32_t>(getpid());
  frame->senderTid = CurrentThreadId();
  *payload = nullptr;
  CrossRule rule = CrossRuleFor(sent.msg, sent.lParam, false);
  if (rule == CrossRule::Refused) return false;
  if (rule == CrossRule::SetText || rule == CrossRule::GetText) frame->lParam = 0;
  if (rule == CrossRule::SetText && sent.lParam != 0) {
    const char* text = reinterpret_cast<const char*>(sent.lParam);
    frame->payloadSize = static_cast<uint32_t>(strnlen(text, kMaxCopyData));
    *payload = text;
  }
  if (rule == CrossRule::CopyData) {
    // Only the block crosses; the receiver makes its own COPYDATASTRUCT.
    auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(sent.lParam);
    if (cds == nullptr || cds->cbData > kMaxCopyData || (cds->cbData > 0 && cds->lpData == nullptr)) return false;
    frame->lParam = 0;
    frame->copyData = cds->dwData;
    frame->payloadSize = cds->cbData;
    *payload = cds->lpData;
  }
  return true;
}

SendStart CRemoteLink::StartSend(DWORD pid, const std::shared_ptr<SentMessage>& sent, DWORD timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  RemoteFrame frame;
  const void* payload = nullptr;
  if (!BuildSendFrame(*sent, &frame, &payload)) return SendStart::kUnreachable;
  // A large block goes on a connection of its own, written within the
  // time-out, so neither this caller nor other traffic waits on a receiver
  // that stopped reading.
  bool oneShot = frame.payloadSize > kInlineBlock;
  auto conn = oneShot ? Connect(pid, true) : ConnectionTo(pid);
  if (!conn) return SendStart::kUnreachable;
  sent->requestId = frame.requestId;
  {
    std::lock_guard<std::mutex> lock(conn->pendingMutex);
    if (conn->closed) return SendStart::kUnreachable;
    conn->pending[frame.requestId] = sent;
  }
  if (oneShot) {
    std::lock_guard<std::mutex> lock(LinkMutex());
    OneShots()[frame.requestId] = conn;
  }
  bool written = oneShot && timeoutMs != INFINITE ? conn->WriteBy(frame, payload, deadline) : conn->Write(frame, payload);
  if (!written) {
    Forget(pid, frame.requestId);
    return oneShot && std::chrono::steady_clock::now() >= deadline ? SendStart::kTimedOut : SendStart::kUnreachable;
  }
  return SendStart::kStarted;
}

void CRemoteLink::Forget(DWORD pid, uint64_t requestId) {
  std::shared_ptr<Connection> conn;
  {
    std::lock_guard<std::mutex> lock(LinkMutex());
    // A large send's own connection is given up with it; the receiver drops
    // what it read of the block.
    auto oneShot = OneShots().find(requestId);
    if (oneShot != OneShots().end()) {
      shutdown(oneShot->second->fd(), SHUT_RDWR);
      {
        std::lock_guard<std::mutex> pendingLock(oneShot->second->pendingMutex);
        oneShot->second->pending.erase(requestId);
      }
      OneShots().erase(oneShot);
      return;
    }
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
