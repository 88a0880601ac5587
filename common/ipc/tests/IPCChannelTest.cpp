// Both ends of the worker channel in one process: the worker's receiving end
// on a thread of its own, the client window on the test's thread.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ipc/CIPCSender.h"
#include "ipc/IPCMessages.h"
#include "ipc/IPCRecv.h"
#include "winapi/TestClock.h"
#include "winapi/process.h"
#include "winapi/windows.h"

namespace {

using Handler = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

LRESULT ClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    SetWindowLongPtrA(hwnd, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
  }
  auto* handler = reinterpret_cast<Handler*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (handler != nullptr && *handler) return (*handler)(hwnd, msg, wParam, lParam);
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

HWND MakeClientWindow(Handler* handler) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = ClientProc;
  wc.lpszClassName = "IpcTestClient";
  RegisterClassA(&wc);
  return CreateWindowExA(0, "IpcTestClient", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, handler);
}

// Handles the test thread's messages until the condition holds (real time).
bool PumpUntil(const std::function<bool()>& done, DWORD limitMs = 5000) {
  for (DWORD waited = 0; waited < limitMs; ++waited) {
    MSG msg;
    while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    if (done()) return true;
    Sleep(1);
  }
  return done();
}

// A worker whose handler records every command and can be held.
class RecordingRecv : public IPCRecv {
 public:
  int OnRecvCmd(int cmd, const void* data, int size, void* user) override {
    {
      std::lock_guard<std::mutex> lock(mutex);
      commands.push_back({cmd, std::string(static_cast<const char*>(data ? data : ""), size), user});
    }
    while (hold) Sleep(1);
    return 0;
  }
  struct Seen {
    int cmd;
    std::string bytes;
    void* user;
  };
  size_t Count() {
    std::lock_guard<std::mutex> lock(mutex);
    return commands.size();
  }
  std::mutex mutex;
  std::vector<Seen> commands;
  std::atomic<bool> hold{false};
};

// The client side of one test: its window, what arrived there, the sender.
struct Client {
  Client() {
    handler = [this](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
      if (msg == WM_PROCESS_IPCWND) {
        registeredKey = static_cast<int>(w);
        sender.SetIPCWnd(static_cast<int>(w), static_cast<HWND>(l));
        ipcWnd = static_cast<HWND>(l);
        return 0;
      }
      if (msg == WM_PROCESS_HEARTBEAT) {
        ++beats;
        beatPid = static_cast<DWORD>(l);
        return 0;
      }
      if (msg == WM_PROCESS_DEADLOCK) {
        ++deadlocks;
        return 0;
      }
      return DefWindowProcA(hwnd, msg, w, l);
    };
    hwnd = MakeClientWindow(&handler);
  }
  ~Client() {
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
  }
  Handler handler;
  HWND hwnd = 0;
  HWND ipcWnd = 0;
  int registeredKey = 0;
  std::atomic<int> beats{0};
  DWORD beatPid = 0;
  std::atomic<int> deadlocks{0};
  CIPCSender sender;
};

// Runs a worker's receiving end on its own thread.
struct WorkerThread {
  WorkerThread(RecordingRecv& recv, HWND client, int key, void* user) {
    thread = std::thread([&recv, client, key, user, this] { result = recv.StartIPCRecv(client, key, user); });
  }
  ~WorkerThread() {
    if (thread.joinable()) thread.join();
  }
  std::atomic<int> result{-1};
  std::thread thread;
};

TEST(IPCChannel, RegistersBeatsAndDeliversCommandsWithTheirBytesInOrder) {
  Client client;
  RecordingRecv recv;
  int user = 0;
  WorkerThread worker(recv, client.hwnd, 3, &user);
  ASSERT_TRUE(PumpUntil([&] { return client.ipcWnd != 0 && client.beats > 0; }));
  EXPECT_EQ(client.registeredKey, 3);
  EXPECT_EQ(client.beatPid, GetCurrentProcessId());

  std::string record(1956, '\0');
  for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<char>(i * 13 + 1);
  EXPECT_EQ(client.sender.SendCmd(3, 12, record.data(), static_cast<int>(record.size())), 1);
  EXPECT_EQ(client.sender.SendCmd(3, 29, nullptr, 0), 1);
  int stop = 205;
  EXPECT_EQ(client.sender.SendCmd(3, 13, &stop, 4), 1);
  EXPECT_EQ(client.sender.SendCmd(3, 0, nullptr, 0), 1);
  ASSERT_TRUE(PumpUntil([&] { return worker.result != -1; }));
  EXPECT_EQ(worker.result, 1);
  ASSERT_EQ(recv.commands.size(), 3u);  // every command before the quit is handled
  EXPECT_EQ(recv.commands[0].cmd, 12);
  EXPECT_EQ(recv.commands[0].bytes, record);
  EXPECT_EQ(recv.commands[0].user, &user);
  EXPECT_EQ(recv.commands[1].cmd, 29);
  EXPECT_EQ(recv.commands[1].bytes, "");
  EXPECT_EQ(recv.commands[2].cmd, 13);
  EXPECT_EQ(recv.commands[2].bytes, std::string(reinterpret_cast<char*>(&stop), 4));
  // The receiving window is gone with the worker.
  EXPECT_EQ(client.sender.SendCmd(3, 13, &stop, 4), 2);
}

TEST(IPCChannel, SenderWithoutALiveWindowSendsNothing) {
  CIPCSender sender;
  EXPECT_EQ(sender.SendCmd(1, 29, nullptr, 0), 2);
  sender.SetIPCWnd(1, 0);
  EXPECT_EQ(sender.SendCmd(1, 29, nullptr, 0), 2);
  Handler h;
  HWND gone = MakeClientWindow(&h);
  sender.SetIPCWnd(1, gone);
  DestroyWindow(gone);
  EXPECT_EQ(sender.SendCmd(1, 29, nullptr, 0), 2);
}

TEST(IPCChannel, AWorkerWithoutClientWindowEndsAtOnce) {
  Handler h;
  HWND gone = MakeClientWindow(&h);
  DestroyWindow(gone);
  RecordingRecv recv;
  EXPECT_EQ(recv.StartIPCRecv(gone, 1, nullptr), 0);
}

TEST(IPCChannel, ElevenPendingCommandsWithTheOldestOverTwentySecondsReportADeadlock) {
  Client client;
  RecordingRecv recv;
  recv.hold = true;
  WorkerThread worker(recv, client.hwnd, 1, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return client.ipcWnd != 0; }));
  TestClock_Enable(1000);
  int n = 0;
  for (; n < 10; ++n) EXPECT_EQ(client.sender.SendCmd(1, 23, &n, 4), 1);
  TestClock_Advance(60000);
  // Ten waiting, however old: no report.
  EXPECT_EQ(client.sender.SendCmd(1, 23, &n, 4), 1);
  PumpUntil([] { return false; }, 50);
  EXPECT_EQ(client.deadlocks, 0);
  // Eleven waiting and the oldest over 20000 ms: this and each further one.
  EXPECT_EQ(client.sender.SendCmd(1, 23, &n, 4), 1);
  EXPECT_EQ(client.sender.SendCmd(1, 23, &n, 4), 1);
  EXPECT_TRUE(PumpUntil([&] { return client.deadlocks == 2; }));
  recv.hold = false;
  TestClock_Disable();
  EXPECT_EQ(client.sender.SendCmd(1, 0, nullptr, 0), 1);
  ASSERT_TRUE(PumpUntil([&] { return worker.result != -1; }));
  EXPECT_EQ(recv.Count(), 13u);
}

TEST(IPCChannel, OnlyOldCommandsCountTowardsADeadlock) {
  Client client;
  RecordingRecv recv;
  recv.hold = true;
  WorkerThread worker(recv, client.hwnd, 1, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return client.ipcWnd != 0; }));
  TestClock_Enable(1000);
  for (int n = 0; n < 15; ++n) EXPECT_EQ(client.sender.SendCmd(1, 23, &n, 4), 1);
  TestClock_Advance(20000);  // the oldest is exactly 20000 ms old
  EXPECT_EQ(client.sender.SendCmd(1, 23, nullptr, 0), 1);
  PumpUntil([] { return false; }, 50);
  EXPECT_EQ(client.deadlocks, 0);
  recv.hold = false;
  TestClock_Disable();
  EXPECT_EQ(client.sender.SendCmd(1, 0, nullptr, 0), 1);
  ASSERT_TRUE(PumpUntil([&] { return worker.result != -1; }));
}

TEST(IPCChannel, AWorkerWhoseClientIsGoneQuitsAtItsNextHeartbeat) {
  auto client = std::make_unique<Client>();
  RecordingRecv recv;
  WorkerThread worker(recv, client->hwnd, 1, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return client->ipcWnd != 0; }));
  TestClock_Enable(5000);
  client.reset();
  TestClock_Advance(IPC_HEARTBEAT_MS);
  bool ended = PumpUntil([&] { return worker.result != -1; });
  TestClock_Disable();
  ASSERT_TRUE(ended);
  EXPECT_EQ(worker.result, 1);
}

TEST(IPCChannel, HeartbeatsFollowTheClockAndAPausedWorkerStaysSilent) {
  Client client;
  RecordingRecv recv;
  // The clock is the test's from the start: a beat timer set on the real
  // clock would come due at once when the clock is switched.
  TestClock_Enable(100000);
  WorkerThread worker(recv, client.hwnd, 1, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return client.beats == 1; }));
  PumpUntil([] { return false; }, 50);
  EXPECT_EQ(client.beats, 1);  // no beat while the clock stands
  // The worker arms its next beat after the first one went out, which the
  // test cannot see: the clock moves on a period at a time until it comes.
  bool beatAgain = false;
  for (int round = 0; round < 20 && !beatAgain; ++round) {
    TestClock_Advance(IPC_HEARTBEAT_MS);
    beatAgain = PumpUntil([&] { return client.beats >= 2; }, 500);
  }
  EXPECT_TRUE(beatAgain);
  recv.PauseHeartBeat(TRUE);
  PumpUntil([] { return false; }, 50);  // a beat already on its way arrives
  const int paused = client.beats;
  TestClock_Advance(2 * IPC_HEARTBEAT_MS);
  PumpUntil([] { return false; }, 50);
  EXPECT_EQ(client.beats, paused);
  TestClock_Disable();
  EXPECT_EQ(client.sender.SendCmd(1, 0, nullptr, 0), 1);
  ASSERT_TRUE(PumpUntil([&] { return worker.result != -1; }));
}

}  // namespace
