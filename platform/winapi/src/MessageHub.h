// The one module that owns windows, classes and the message queues of every
// thread of this process. Everything here is guarded by one mutex; window
// procedures, timer procedures and hooks are always called with it released.
//
// Handles are allocated by AllocateWindowHandle; a window carries the process
// that owns it, so that messages to a window of another process can be routed
// to that process's hub without changing the queue model.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "winapi/winuser.h"

namespace winapi {

class CThreadQueue;

// A message sent with SendMessage from another thread, waiting in the
// target's inbox until that thread's procedure has returned.
struct SentMessage {
  HWND hwnd = 0;
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  LRESULT result = 0;
  bool replied = false;
  bool failed = false;  // the target was gone or could not be reached
  std::shared_ptr<CThreadQueue> sender;
  // A send from another process: the reply goes back through these, and
  // `keep` holds the receiver's copy of a WM_COPYDATA block. `onReply`
  // queues the reply and may be called with the hub's mutex held;
  // `writeReply` writes it at once and is called without it.
  std::function<void(LRESULT, bool)> onReply;
  std::function<void(LRESULT)> writeReply;
  std::shared_ptr<void> keep;
  uint64_t requestId = 0;
  std::string replyText;  // what WM_GETTEXT sent to another process gave back
  DWORD senderPid = 0;  // the sending process, from the socket's credentials; 0 for this one
  bool refused = false;  // sender's end: the receiving window's message filter refused it
};

// Gives a sent message its result and releases its sender. Hub mutex held.
void CompleteLocked(SentMessage& sent, LRESULT result, bool handled);

struct ClassRecord {
  std::string name;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int wndExtra = 0;
  HINSTANCE instance = 0;
  HCURSOR cursor = 0;
  HBRUSH background = 0;
  HICON icon = 0;       // the class's big icon
  HICON iconSmall = 0;  // and its small one (RegisterClassExA)
  std::set<UINT> admitted;  // from other processes, for every window of the class (MessageFilter.h)
};

struct WindowRecord {
  HWND hwnd = 0;
  std::string className;
  UINT classStyle = 0;
  WNDPROC proc = nullptr;
  std::string text;
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = 0;  // child windows only
  HWND owner = 0;   // top-level windows only
  bool messageOnly = false;
  UINT_PTR id = 0;
  HINSTANCE instance = 0;
  RECT rect{};         // in the parent's client coordinates, or the screen's
  RECT restoreRect{};  // before maximise or minimise
  DWORD threadId = 0;
  DWORD processId = 0;
  std::shared_ptr<CThreadQueue> queue;
  LONG_PTR userData = 0;
  std::map<int, LONG_PTR> extra;
  std::vector<HWND> children;  // z-order, topmost first
  bool destroying = false;
  // Adoption across processes (WindowAdoption.h): a stand-in here for a
  // window of process `foreignPid` that one of our windows adopted, or our
  // window adopted by a window of process `adopterPid`.
  DWORD foreignPid = 0;
  DWORD adopterPid = 0;
  DWORD styleBeforeAdoption = 0;
  bool needsPaint = false;
  RECT updateRect{};
  HICON icons[2] = {0, 0};  // ICON_SMALL, ICON_BIG
  // Messages from WM_USER up this window admits from other processes, and
  // those it refuses whatever its class admits (MessageFilter.h).
  std::set<UINT> admitted;
  std::set<UINT> disallowed;
};

// What GetParent gives for the window: a child's parent, a pop-up's owner.
HWND ParentAnswerOf(const WindowRecord& window);

class CMessageHub {
 public:
  static CMessageHub& Instance();

  std::mutex mutex;

  // Queue of the calling thread, created on first use.
  std::shared_ptr<CThreadQueue> CurrentQueueLocked();
  std::shared_ptr<CThreadQueue> FindQueueLocked(DWORD threadId);
  void RemoveQueueLocked(DWORD threadId);

  WindowRecord* FindLocked(HWND hwnd);
  bool IsChildLocked(HWND parent, HWND hwnd);
  // A handle for a new window, entered in the directory of windows when
  // that is available, so other processes can find and reach it.
  HWND AllocateWindowHandle(const WindowRecord& window);
  // Tells the directory the window's current title and kind.
  void PublishLocked(const WindowRecord& window);
  void InsertWindowLocked(std::unique_ptr<WindowRecord> window);
  void UnlinkWindowLocked(HWND hwnd);
  std::vector<HWND>& SiblingsLocked(const WindowRecord& window);
  std::vector<HWND>& TopLevelLocked() { return topLevel_; }
  std::vector<HWND> ThreadWindowsLocked(DWORD threadId);
  // Our stand-ins for windows of process `owner` (WindowAdoption.h).
  std::vector<HWND> StandInsOfLocked(DWORD owner);
  // Our windows that a window of process `adopter` adopted.
  std::vector<HWND> AdoptedByLocked(DWORD adopter);

  ClassRecord* FindClassLocked(const std::string& name);
  bool AddClassLocked(const ClassRecord& cls);
  bool RemoveClassLocked(const std::string& name);

  // Screen origin of a window's client area.
  POINT ClientOriginLocked(HWND hwnd);

  // Wakes every queue (the test clock moved, the monitor set changed).
  void WakeAllLocked();

  // Sends a message and waits for the reply, serving messages sent to the
  // calling thread meanwhile. timeoutMs INFINITE waits without limit.
  // Returns false on a time-out or when the target is gone.
  bool Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, DWORD timeoutMs, LRESULT* result);
  // `senderPid`: the process that posted a message from outside, else 0.
  bool Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, DWORD senderPid = 0);

  bool SendRemote(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, DWORD timeoutMs, LRESULT* result);
  // A send to another process's window whose reply nobody waits for; it goes
  // behind this thread's earlier sends to that window's thread.
  bool StartRemoteSend(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  // The caller's end of a send to another process: its result (and the text
  // of WM_GETTEXT), or the failure. Releases the lock.
  bool FinishRemoteSend(std::unique_lock<std::mutex>& lock, const std::shared_ptr<SentMessage>& sent, bool ok,
                        LRESULT* result);
  // Waits for the reply to `sent`, serving the caller's own inbox meanwhile;
  // `withdraw` takes the message back on a time-out or an abandoned thread.
  bool WaitForReplyLocked(std::unique_lock<std::mutex>& lock, const std::shared_ptr<CThreadQueue>& self,
                          const std::shared_ptr<SentMessage>& sent, DWORD timeoutMs,
                          const std::function<void()>& withdraw);

  // Handles one message of the inbox of `queue`; the lock is released while
  // the procedure runs. Returns false when the inbox was empty.
  bool ServeOneSentLocked(std::unique_lock<std::mutex>& lock, const std::shared_ptr<CThreadQueue>& queue);

  // Ends every message sent to `hwnd` that is still waiting, with result 0.
  void AbandonSendsToLocked(HWND hwnd);
  // Takes every message sent by `threadId` out of the inboxes unhandled.
  void WithdrawSendsFromLocked(DWORD threadId);

 private:
  CMessageHub() = default;

  std::unordered_map<DWORD, std::shared_ptr<CThreadQueue>> queues_;
  std::unordered_map<HWND, std::unique_ptr<WindowRecord>> windows_;
  std::vector<HWND> topLevel_;
  std::map<std::string, ClassRecord> classes_;  // keys in lower case
  HWND nextHandle_ = 0x00010000;
};

// Thread id of the caller as the layer reports it (the kernel thread id).
DWORD CurrentThreadId();

// Calls a window procedure, as DispatchMessage and SendMessage do.
LRESULT CallProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Marks the calling thread as handling a message of process `senderPid`
// (0: this process) for the scope's life; scopes nest like the calls.
class CHandlingScope {
 public:
  explicit CHandlingScope(DWORD senderPid);
  ~CHandlingScope();
  CHandlingScope(const CHandlingScope&) = delete;
  CHandlingScope& operator=(const CHandlingScope&) = delete;
  // The sending process of the innermost message being handled; 0 for none.
  static DWORD Current();
};

std::string LowerCase(const std::string& text);

}  // namespace winapi
