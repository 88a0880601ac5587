// Messages between processes. Each process that owns windows listens on a
// Unix socket in the window directory's folder ("p<pid>.sock"); a process
// that sends or posts to a window of another process keeps one connection
// to that process, on which requests of all its threads travel in order and
// replies come back by request id.
//
// A sent message is put into the inbox of the receiving window's thread like
// a send from another thread of the same process, so a thread that waits in
// SendMessage keeps serving what is sent to it from anywhere. Only processes
// of the same user are accepted (the peer's credentials on the socket).
// Parameters cross as plain numbers; WM_COPYDATA carries its block, which
// the receiver sees through a COPYDATASTRUCT of its own during the call.
#pragma once

#include <cstdint>
#include <memory>

#include "MessageHub.h"
#include "SurfaceShare.h"

namespace winapi {

// The frame of every request and reply; fixed layout, little-endian.
struct RemoteFrame {
  uint32_t magic;
  uint32_t kind;  // RemoteKind
  uint64_t requestId;
  uint32_t hwnd;
  uint32_t msg;
  uint64_t wParam;
  int64_t lParam;  // the result in a reply
  uint64_t copyData;  // dwData of WM_COPYDATA
  uint32_t senderPid;
  uint32_t senderTid;
  uint32_t payloadSize;  // bytes following the frame
  uint32_t status;       // replies: RemoteReplyStatus
};
static_assert(sizeof(RemoteFrame) == 64, "the frame has a fixed layout");

enum RemoteReplyStatus : uint32_t {
  kReplyHandled = 0,
  kReplyNoWindow = 1,  // no such window, or a message that cannot cross
  kReplyRefused = 2,   // the window does not admit the message (MessageFilter.h)
};

// Surface requests are answered by the receiving process's connection
// thread, not by a window thread, so a busy window never stalls a drawer;
// the reply carries the surface's descriptor when the asker lacks it.
enum RemoteKind : uint32_t {
  kRemoteSend = 1,
  kRemotePost = 2,
  kRemoteReply = 3,
  kRemoteSurface = 4,       // wParam: generation the asker maps, lParam: 1 for the size only
  kRemoteLayerReply = 5,    // to a surface request: wParam: generation, lParam: width << 32 | height,
                            // copyData: 1 with a descriptor; to an adoption: see WindowAdoption.h
  kRemotePresent = 6,       // wParam: generation, lParam: left << 32 | top, copyData: right << 32 | bottom
  // Windows adopted by a window of another process (WindowAdoption.h).
  kRemoteAdopt = 7,      // to the owner: wParam: the new (foreign) parent, 0 to give the window back
  kRemoteAdoptEnd = 9,   // to the host: the owner destroyed or took back its window;
                         // to the owner: the host destroyed the window it put ours in
  kRemoteDirect = 10,    // first frame of a thread's own link (DirectLink.h): wParam: the thread it is for
};
constexpr uint32_t kRemoteMagic = 0x4B574D31;  // "KWM1"
constexpr uint32_t kMaxCopyData = 64u * 1024 * 1024;
// Blocks above this size travel on a connection of their own.
constexpr uint32_t kInlineBlock = 64u * 1024;

enum class SendStart { kStarted, kUnreachable, kTimedOut };

class CRemoteLink {
 public:
  static CRemoteLink& Instance();

  // Starts listening for this process (once; later calls do nothing).
  void EnsureListening();

  // Hands a send to the process that owns the window; the reply completes
  // `sent` (under the hub's mutex). False when that process cannot be reached.
  // The frame (and block) of a send; false for a message that cannot cross.
  static bool BuildSendFrame(const SentMessage& sent, RemoteFrame* frame, const void** payload);
  // A socket connected to process `pid` and checked to be of our user; -1
  // when it cannot be had.
  static int ConnectSocket(DWORD pid, DWORD* peerPid);
  // kTimedOut: a large block could not be written within `timeoutMs`.
  SendStart StartSend(DWORD pid, const std::shared_ptr<SentMessage>& sent, DWORD timeoutMs);

  // Forgets a send whose sender gave up waiting.
  void Forget(DWORD pid, uint64_t requestId);
  bool Post(DWORD pid, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  // Asks the owner of a foreign window for its surface (see SurfaceShare.h);
  // the grant's descriptor, when one came, belongs to the caller.
  SurfaceGrant RequestSurface(DWORD pid, HWND hwnd, uint32_t known, bool sizeOnly);
  // A request answered by the other process's connection thread (not a
  // window thread); false when it did not answer in time. `passed` takes a
  // descriptor that came with the reply (else it is closed).
  bool Request(DWORD pid, RemoteFrame frame, RemoteFrame* reply, int* passed = nullptr);
  // A frame that needs no answer.
  bool Notify(DWORD pid, RemoteFrame frame);
  // Tells the owner that `area` of the surface changed.
  bool Present(DWORD pid, HWND hwnd, uint32_t generation, const RECT& area);

 public:
  class Connection;

 private:
  CRemoteLink() = default;
  std::shared_ptr<Connection> ConnectionTo(DWORD pid);
  std::shared_ptr<Connection> Connect(DWORD pid, bool oneShot);
  void ReadReplies(std::shared_ptr<Connection> conn, DWORD pid);
  void Listen(int fd);
  void Serve(int fd, DWORD peerPid);
  bool HandleRequest(const std::shared_ptr<Connection>& conn, const RemoteFrame& frame,
                     std::vector<char> payload);
  void HandleSurfaceRequest(const std::shared_ptr<Connection>& conn, const RemoteFrame& frame);
};

}  // namespace winapi
