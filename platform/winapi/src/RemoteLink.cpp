#include "RemoteLink.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <thread>
#include <unordered_map>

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

bool ReadFrame(int fd, RemoteFrame* frame, std::vector<char>* payload) {
  if (!ReadAll(fd, frame, sizeof(*frame)) || frame->magic != kRemoteMagic || frame->payloadSize > kMaxCopyData) {
    return false;
  }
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

// Keeps the receiver's copy of a WM_COPYDATA block alive during the call.
struct CopyDataHolder {
  COPYDATASTRUCT cds{};
  std::vector<char> data;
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

  // Replies are written by a thread of their own, so that a procedure's
  // thread, which completes its message under the hub's mutex, never waits
  // on the socket.
  void QueueReply(const RemoteFrame& frame) {
    std::lock_guard<std::mutex> lock(replyMutex_);
    replies_.push_back(frame);
    replyCv_.notify_one();
  }
  void WriteReplies() {
    std::unique_lock<std::mutex> lock(replyMutex_);
    for (;;) {
      replyCv_.wait(lock, [this] { return !replies_.empty() || ended_; });
      if (replies_.empty()) return;
      RemoteFrame frame = replies_.front();
      replies_.pop_front();
      lock.unlock();
      bool ok = Write(frame, nullptr);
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
  bool closed = false;

 private:
  int fd_;
  DWORD peerPid_;
  std::mutex writeMutex_;
  std::mutex replyMutex_;
  std::condition_variable replyCv_;
  std::deque<RemoteFrame> replies_;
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
}

bool CRemoteLink::HandleRequest(const std::shared_ptr<Connection>& conn, const RemoteFrame& frame,
                                std::vector<char> payload) {
  auto& hub = CMessageHub::Instance();
  if (frame.kind == kRemotePost) {
    // WM_COPYDATA is never posted: its block would outlive the sender's call.
    if (frame.msg != WM_COPYDATA) {
      hub.Post(frame.hwnd, frame.msg, static_cast<WPARAM>(frame.wParam), static_cast<LPARAM>(frame.lParam),
               conn->peerPid());
    }
    return true;
  }
  if (frame.kind != kRemoteSend) return false;
  auto sent = std::make_shared<SentMessage>();
  sent->hwnd = frame.hwnd;
  sent->msg = frame.msg;
  sent->wParam = static_cast<WPARAM>(frame.wParam);
  sent->lParam = static_cast<LPARAM>(frame.lParam);
  sent->senderPid = conn->peerPid();
  if (frame.msg == WM_COPYDATA) {
    auto holder = std::make_shared<CopyDataHolder>();
    holder->data = std::move(payload);
    holder->cds.dwData = static_cast<ULONG_PTR>(frame.copyData);
    holder->cds.cbData = static_cast<DWORD>(holder->data.size());
    holder->cds.lpData = holder->data.empty() ? nullptr : holder->data.data();
    sent->lParam = reinterpret_cast<LPARAM>(&holder->cds);
    sent->keep = holder;
  }
  uint64_t requestId = frame.requestId;
  sent->onReply = [conn, requestId](LRESULT result, bool handled) {
    RemoteFrame reply{};
    reply.magic = kRemoteMagic;
    reply.kind = kRemoteReply;
    reply.requestId = requestId;
    reply.lParam = static_cast<int64_t>(result);
    reply.status = handled ? 0 : 1;
    conn->QueueReply(reply);
  };
  sent->writeReply = [conn, requestId](LRESULT result) {
    RemoteFrame reply{};
    reply.magic = kRemoteMagic;
    reply.kind = kRemoteReply;
    reply.requestId = requestId;
    reply.lParam = static_cast<int64_t>(result);
    conn->Write(reply, nullptr);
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
    while (ReadFrame(conn->fd(), &frame, &payload)) {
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
    }
    auto& hub = CMessageHub::Instance();
    std::lock_guard<std::mutex> lock(hub.mutex);
    for (auto& [_, sent] : orphaned) CompleteLocked(*sent, 0, false);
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
  if (sent->msg == WM_COPYDATA) {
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

bool CRemoteLink::Post(DWORD pid, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COPYDATA) return false;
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
