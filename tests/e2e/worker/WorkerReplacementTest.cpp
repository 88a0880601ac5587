// Workers that crash, hang or fall silent are ended and replaced by the
// client's worker manager without losing commands or running them late, and
// the table shared by client processes names only the workers it may end.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <set>

#include "WorkerTestSupport.h"
#include "protocol/RealPlayStartInfo.h"
#include "protocol/WorkCmd.h"
#include "core/WorkProcessMgr.h"
#include "protocol/WorkResultMsg.h"
#include "winapi/TestClock.h"

namespace fs = std::filesystem;

namespace {

class WorkerReplacementTest : public WorkerFixture {
 protected:
  int SendLiveStart(int windowKey) {
    REALPLAY_START_INFO live;
    live.windowKey = windowKey;
    live.resultWnd = client_->Wnd();
    return Mgr().SendCmd(1, PLAY_CMD_REALPLAY_START, &live, sizeof live);
  }
  bool Answered(int windowKey) const { return client_->HasMsg(WM_PLAY_START_RESULT, windowKey); }
  // Whether the shared table records the worker for this client.
  static bool Recorded(int workerPid) {
    for (const WORK_PROCESS_SHARED_ENTRY& entry : ReadSharedTable()) {
      if (entry.clientPid == static_cast<int32_t>(getpid()) && entry.workerPid == workerPid) return true;
    }
    return false;
  }
};

TEST_F(WorkerReplacementTest, ACrashedWorkerIsReplacedAtOnceAndGetsTheCommandThatWasWaiting) {
  StartWorker();
  const int crashed = client_->workerPids[0];
  ASSERT_EQ(kill(crashed, SIGKILL), 0);
  ASSERT_TRUE(WaitProcessGone(crashed, 10000));
  // No silence has passed: the end of the process itself is what counts.
  EXPECT_EQ(SendLiveStart(201), 1);
  EXPECT_EQ(SendLiveStart(202), 1);
  ASSERT_TRUE(client_->PumpUntil([&] { return Answered(201) && Answered(202); }));
  const int replacement = Entry().nProcessId;
  EXPECT_NE(replacement, crashed);
  EXPECT_EQ(client_->registeredKeys.size(), 2u);
  // The replacement is recorded for the client in place of the crashed one.
  EXPECT_TRUE(Recorded(replacement));
  EXPECT_FALSE(Recorded(crashed));
}

TEST_F(WorkerReplacementTest, AHungWorkerIsEndedSoTheMissedCommandNeverRunsAndNoFurtherCommandWaits) {
  StartWorker();
  const int hung = client_->workerPids[0];
  ASSERT_TRUE(HoldProcess(hung));
  EXPECT_EQ(SendLiveStart(201), 2);  // not taken within the send limit
  EXPECT_TRUE(WaitProcessGone(hung, 10000));
  // While the replacement comes up a command is kept, not sent to wait on anyone.
  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(SendLiveStart(202), 1);
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(CIPCSender::kSendLimitMs / 2));
  ASSERT_TRUE(client_->PumpUntil([&] { return Answered(202); }));
  EXPECT_FALSE(Answered(201));
  EXPECT_NE(Entry().nProcessId, hung);
}

TEST_F(WorkerReplacementTest, ASilentWorkerIsEndedBeforeItsReplacementStarts) {
  StartWorker();
  const int silent = client_->workerPids[0];
  ASSERT_TRUE(HoldProcess(silent));
  TestClock_Enable(GetTickCount());
  TestClock_Advance(5001 - (GetTickCount() - Entry().dwLastHeartBeat));
  EXPECT_EQ(Mgr().SendCmd(1, WORK_CMD_IPC_READY, nullptr, 0), 1);
  // Ended, so it cannot wake up and beat beside its replacement.
  EXPECT_TRUE(WaitProcessGone(silent, 10000));
  // The replacement registers, and the manager's entry names it (it may
  // take the registration a moment after the window saw it).
  EXPECT_TRUE(client_->PumpUntil([&] { return client_->registeredKeys.size() >= 2 && Entry().nProcessId != silent; }))
      << "registered " << client_->registeredKeys.size() << " times, the entry names " << Entry().nProcessId;
}

TEST_F(WorkerReplacementTest, AStallReportStartsAgainEveryWorkerItEnded) {
  client_->WriteTable(WorkerClient::Item(1, true) + WorkerClient::Item(2, true));
  ASSERT_EQ(Mgr().InitProcess(client_->Wnd(), client_->Folder()), 1);
  ASSERT_TRUE(client_->PumpUntil([&] {
    return client_->registeredKeys.size() == 2 && Entry(1).nProcessId > 0 && Entry(2).nProcessId > 0;
  }));
  const int first = Entry(1).nProcessId;
  const int second = Entry(2).nProcessId;
  EXPECT_EQ(Mgr().RestartProcess(1), 1);
  EXPECT_TRUE(WaitProcessGone(first, 10000));
  EXPECT_TRUE(WaitProcessGone(second, 10000));
  ASSERT_TRUE(client_->PumpUntil([&] {
    return client_->registeredKeys.size() == 4 && Entry(1).nProcessId != first && Entry(2).nProcessId != second;
  }));
  EXPECT_EQ(std::multiset<int>(client_->registeredKeys.begin(), client_->registeredKeys.end()),
            (std::multiset<int>{1, 1, 2, 2}));
}

TEST_F(WorkerReplacementTest, AVanishedClientsRecordedIdEndsNoWorkerOfAnotherClient) {
  StartWorker();
  const int ours = client_->workerPids[0];
  // A client that vanished recorded an id that now names our worker.
  HANDLE mapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, WORK_PROCESS_SHARED_NAME);
  ASSERT_NE(mapping, 0u);
  void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, WORK_PROCESS_SHARED_BYTES);
  auto* table = static_cast<WORK_PROCESS_SHARED_ENTRY*>(view);
  const int slot = WORK_PROCESS_SHARED_COUNT - 1;
  table[slot] = {999999, 0x7FFFFFF0u, ours, 0};
  UnmapViewOfFile(table);
  CloseHandle(mapping);

  const fs::path folder = TestRoot() / "Vanished" / "Client";
  WorkerClient layout(folder);
  layout.WriteTable(WorkerClient::Item(1, true));
  OtherClient other(folder.string() + "/");  // records itself and frees the vanished entry
  EXPECT_EQ(ReadSharedTable()[slot].clientPid, -1);
  EXPECT_EQ(kill(ours, 0), 0);
  EXPECT_TRUE(Recorded(ours));
  // Our worker still takes commands.
  EXPECT_EQ(SendLiveStart(205), 1);
  EXPECT_TRUE(client_->PumpUntil([&] { return Answered(205); }));
}

TEST_F(WorkerReplacementTest, AVanishedClientsOwnWorkerIsEndedByTheNextClient) {
  const fs::path folder = TestRoot() / "Gone" / "Client";
  WorkerClient layout(folder);
  layout.WriteTable(WorkerClient::Item(1, true));
  OtherClient gone(folder.string() + "/");
  // The table lives while a process holds it; the vanished client held it alone.
  HANDLE table = OpenFileMappingA(FILE_MAP_READ, FALSE, WORK_PROCESS_SHARED_NAME);
  ASSERT_NE(table, 0u);
  // Held, so it cannot notice by itself that its client is gone.
  ASSERT_TRUE(HoldProcess(gone.workerPid()));
  gone.Kill();
  StartWorker();  // records itself, and ends what the vanished client left
  const bool ended = WaitProcessGone(gone.workerPid(), 10000);
  EXPECT_TRUE(ended);
  if (!ended) kill(gone.workerPid(), SIGKILL);
  CloseHandle(table);
}

// The workers these tests stop stand for workers hung in their own code: even
// one stopped while busy in window calls leaves nobody else's window call
// waiting behind it.
TEST(HeldProcess, AProcessBusyInWindowCallsIsHeldWhereNoWindowCallOfAnotherProcessWaitsForIt) {
  WorkerClient client(TestRoot() / "Held" / "Client");
  std::string ready;
  struct Busy {
    pid_t pid;
    ~Busy() {
      if (pid <= 0) return;
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  } busy{StartHelper("window_call_loop", {std::to_string(client.Wnd())}, &ready)};
  ASSERT_GT(busy.pid, 0);
  EXPECT_EQ(ready, "ready 1");
  // Stopped at any moment, it is caught inside a call every few times.
  for (int round = 0; round < 100; ++round) {
    ASSERT_TRUE(HoldProcess(busy.pid)) << "round " << round;
    // A new window takes the window layer's index, as a starting worker's does.
    auto made = std::async(std::launch::async, [] {
      HWND hwnd = CreateWindowExA(0, "WorkerTestClient", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
      if (hwnd != 0) DestroyWindow(hwnd);
      return hwnd != 0;
    });
    const bool done = made.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    kill(busy.pid, SIGCONT);
    ASSERT_TRUE(done) << "round " << round << ": a new window waited 10 s behind the held process";
    EXPECT_TRUE(made.get()) << "round " << round;
  }
}

}  // namespace
