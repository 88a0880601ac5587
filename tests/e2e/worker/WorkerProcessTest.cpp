// The client's worker manager and the worker program as real processes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "WorkerTestSupport.h"
#include "codepage/codepage.h"
#include "protocol/PlayCtrlParams.h"
#include "common/PlayErrorMsg.h"
#include "protocol/PlaybackStartInfo.h"
#include "protocol/PtzCtrlParam.h"
#include "protocol/RealPlayStartInfo.h"
#include "protocol/SnapshotParam.h"
#include "protocol/WorkCmd.h"
#include "core/WorkProcessMgr.h"
#include "protocol/WorkProcessSharedEntry.h"
#include "protocol/WorkResultInfo.h"
#include "protocol/WorkResultMsg.h"
#include "winapi/TestClock.h"

namespace fs = std::filesystem;

namespace {

// Follows a worker through its life under the manager: start and registration, commands and
// answers, lost heartbeats, stalled commands, a vanished client window and the table shared
// between clients. The tests watch it through its table entry, the messages client_ collects and
// its log. The VELLICOR_TEST_ variables change how a worker behaves and must be set before it
// starts, since a process takes its environment at its start; they are unset again where the
// replacement has to behave normally. The heartbeat limits are reached by moving the test clock,
// not by waiting.
class WorkerProcessTest : public WorkerFixture {};

TEST_F(WorkerProcessTest, TheTablesWorkerStartsRegistersAndGetsTheReadyCommand) {
  StartWorker();
  EXPECT_EQ(client_->registeredKeys, std::vector<int>{1});
  const WORK_PROCESS_INFO info = Entry();
  EXPECT_EQ(info.nState, WORK_PROCESS_RUNNING);
  EXPECT_EQ(info.nProcessId, client_->workerPids[0]);
  // Copied before the quit, because the process is still to be waited for after the entry has
  // changed to stopped.
  const int pid = info.nProcessId;
  Mgr().QuitAllProcess();
  EXPECT_TRUE(WaitProcessGone(pid, 10000));
  EXPECT_EQ(Entry().nState, WORK_PROCESS_STOPPED);
  // Read after the process has gone, so that the line about WM_QUIT, written at its end, is
  // already in the file.
  const std::string log = ReadWorkerLog();
  const std::string wnd = std::to_string(client_->Wnd());
  EXPECT_NE(log.find("Vellicor start CustomCmdLine=1;ProcessKey=1;CheckName=Vellicor_" + wnd + ";MsgHWnd=" + wnd),
            std::string::npos);
  EXPECT_NE(log.find("Cmd 29 WORK_CMD_IPC_READY (0 bytes)"), std::string::npos);
  EXPECT_NE(log.find("Vellicor WM_QUIT"), std::string::npos);
}

// The steps build on each other: the live start gives cell 203 its camera, which the snapshot's
// record must then name, and the log is compared last, once the worker has ended.
TEST_F(WorkerProcessTest, CommandsArriveWithTheirBytesAndAreAnswered) {
  client_->WriteSnapConfig((TestRoot() / "pictures").string(), (TestRoot() / "clips").string());
  StartWorker();
  REALPLAY_START_INFO live;
  live.windowKey = 203;
  live.resultWnd = client_->Wnd();
  // memset writes no closing zero, so the text ends at the zero the record already holds behind
  // it. The log line below expects exactly 31 D and 511 x, which shows a field that was cut short
  // or ran on.
  std::memset(live.camera.decoderTag, 'D', 31);
  std::strcpy(live.camera.indexCode, "33010000001310000003");
  std::strcpy(live.camera.serviceAddress, "10.20.30.40");
  live.camera.servicePort = 7302;
  std::memset(live.camera.entryExtra, 'x', 511);
  ASSERT_EQ(Mgr().SendCmd(1, PLAY_CMD_REALPLAY_START, &live, sizeof live), 1);
  ASSERT_TRUE(client_->PumpUntil([&] { return client_->FindMsg(WM_PLAY_START_RESULT) != nullptr; }));
  EXPECT_EQ(client_->FindMsg(WM_PLAY_START_RESULT)->wParam, 203u);
  EXPECT_EQ(client_->FindMsg(WM_PLAY_START_RESULT)->lParam, 0);

  const fs::path pictures = TestRoot() / "pictures";
  SNAPSHOT_PARAM snap;
  snap.windowKey = 203;
  codepage::CopyField(snap.folder, pictures.string());
  // The literal is UTF-8 and the record gets GBK. The file is still called shot1.jpg, since
  // useFileName is set.
  codepage::CopyField(snap.cameraName, codepage::Utf8ToGbk("大门"));
  snap.resultWindow = client_->Wnd();
  std::strcpy(snap.decoderTag, "tag-a");
  snap.useFileName = 1;
  std::strcpy(snap.fileName, "shot1.jpg");
  ASSERT_EQ(Mgr().SendCmd(1, PLAY_CMD_SNAPSHOT, &snap, sizeof snap), 1);
  ASSERT_TRUE(client_->PumpUntil([&] { return client_->FindCopyData(PLAY_COPYDATA_SNAPFILE) != nullptr; }));
  // The reference points into the client's list of received data, so it is used up before the next
  // pump can add to that list.
  const std::string& bytes = client_->FindCopyData(PLAY_COPYDATA_SNAPFILE)->bytes;
  ASSERT_EQ(bytes.size(), sizeof(SNAP_FILE_INFO));
  SNAP_FILE_INFO file;
  std::memcpy(&file, bytes.data(), sizeof file);
  EXPECT_EQ(file.clipFlag, 0);
  EXPECT_EQ(file.taskId, -1);
  // A folder the configuration allows is reported just as the command spelled it, here without a
  // closing slash.
  EXPECT_EQ(std::string(file.folder), pictures.string());
  EXPECT_STREQ(file.fileName, "shot1.jpg");
  EXPECT_STREQ(file.camera, "33010000001310000003");  // the cell's camera, from the live start
  EXPECT_STREQ(file.gatewayTag, "tag-a");
  std::ifstream picture(pictures / "shot1.jpg", std::ios::binary);
  char magic[2] = {};
  picture.read(magic, 2);
  // A JPEG file begins with the bytes FF D8. The cast matters where char is signed: 0xFF would
  // otherwise compare as -1.
  EXPECT_EQ(static_cast<unsigned char>(magic[0]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(magic[1]), 0xD8);

  // Only the key and the command are set. The action=1, param=-1 and speed=4 expected in the log
  // are the record's own initial values.
  PTZ_CTRL_PARAM ptz;
  ptz.windowKey = 203;
  ptz.info.command = 21;
  ASSERT_EQ(Mgr().SendCmd(1, PLAY_CMD_PTZ, &ptz, sizeof ptz), 1);
  ASSERT_TRUE(client_->PumpUntil([&] { return client_->FindCopyData(COPYDATA_PTZ_RESULT) != nullptr; }));
  EXPECT_EQ(client_->FindCopyData(COPYDATA_PTZ_RESULT)->bytes.size(), sizeof(PTZ_RESULT_INFO));

  // The worker logs the record as it arrived, field by field.
  Mgr().QuitAllProcess();
  ASSERT_TRUE(WaitProcessGone(client_->workerPids[0], 10000));
  const std::string log = ReadWorkerLog();
  EXPECT_NE(log.find("Cmd 12 PLAY_CMD_REALPLAY_START (1956 bytes) key=203 kind=0 result=" +
                     std::to_string(client_->Wnd()) + " video=0 tag=" + std::string(31, 'D') +
                     " code=33010000001310000003 service=10.20.30.40:7302 https=0 domain= extra=" +
                     std::string(511, 'x')),
            std::string::npos);
  EXPECT_NE(log.find("Cmd 23 PLAY_CMD_PTZ (284 bytes) key=203 command=21 action=1 param=-1 speed=4"),
            std::string::npos);
}

// One error code answers both kinds of start, each through its own message: a playback start by
// the query result, a live start by the start result.
TEST_F(WorkerProcessTest, AnErrorCodeSettingAnswersThatCode) {
  setenv("VELLICOR_TEST_ERROR", "13110", 1);
  StartWorker();
  PLAYBACK_START_INFO playback;
  playback.windowKey = 104;
  playback.resultWnd = client_->Wnd();
  ASSERT_EQ(Mgr().SendCmd(1, PLAY_CMD_PLAYBACK_START, &playback, sizeof playback), 1);
  REALPLAY_START_INFO live;
  live.windowKey = 200;
  live.resultWnd = client_->Wnd();
  ASSERT_EQ(Mgr().SendCmd(1, PLAY_CMD_REALPLAY_START, &live, sizeof live), 1);
  // Only the later command's answer is waited for. The playback start was sent first, so its
  // answer must already be in the list when it is looked up next.
  ASSERT_TRUE(client_->PumpUntil([&] { return client_->FindMsg(WM_PLAY_START_RESULT) != nullptr; }));
  const ReceivedMsg* query = client_->FindMsg(WM_PLAY_RECORD_QUERY_RESULT);
  ASSERT_NE(query, nullptr);
  EXPECT_EQ(query->wParam, 104u);
  EXPECT_EQ(query->lParam, 13110);
  EXPECT_TRUE(client_->HasMsg(WM_PLAY_START_RESULT, 200));
  // A text that is not in the table of messages, so the comparison below shows that the call
  // replaced it.
  std::string text = "default";
  EXPECT_EQ(GetPlayErrorMsg(static_cast<int>(client_->FindMsg(WM_PLAY_START_RESULT)->lParam), text), 1);
  EXPECT_EQ(codepage::GbkToUtf8(text), "无录像文件");
}

TEST_F(WorkerProcessTest, AWorkerThatStopsBeatingIsStartedAgainBeforeTheNextCommand) {
  setenv("VELLICOR_TEST_SILENT_MS", "300", 1);
  StartWorker();
  const int first = client_->workerPids[0];
  // The condition is never true, so this pumps for the full 500 ms, well past the 300 ms after
  // which the worker falls silent.
  client_->PumpUntil([] { return false; }, 500);  // the worker has fallen silent
  unsetenv("VELLICOR_TEST_SILENT_MS");
  TestClock_Enable(GetTickCount());
  // Brings the clock to exactly 5000 ms after the last beat. With the beat at 10250 and the clock
  // at 10400, 150 ms have passed and 4850 are added. The send at that point must leave the worker
  // alone, and one millisecond more must replace it.
  TestClock_Advance(5000 - (GetTickCount() - Entry().dwLastHeartBeat));
  Mgr().SendCmd(1, WORK_CMD_IPC_READY, nullptr, 0);
  EXPECT_EQ(Entry().nState, WORK_PROCESS_RUNNING);  // silent for 5000 ms: not yet
  TestClock_Advance(1);
  Mgr().SendCmd(1, WORK_CMD_IPC_READY, nullptr, 0);
  EXPECT_EQ(Entry().nState, WORK_PROCESS_STARTING);
  // A new worker beats first and then registers.
  ASSERT_TRUE(client_->PumpUntil(
      [&] { return client_->workerPids.size() == 2 && client_->registeredKeys.size() == 2; }));
  EXPECT_NE(client_->workerPids[1], first);
  EXPECT_EQ(Entry().nProcessId, client_->workerPids[1]);
  EXPECT_EQ(client_->registeredKeys.size(), 2u);
}

TEST_F(WorkerProcessTest, AWorkerThatNeverBeatsIsStartedAgainAfterTwentySeconds) {
  setenv("VELLICOR_TEST_SILENT_MS", "0", 1);
  client_->WriteTable(WorkerClient::Item(1, true));
  // Enabled before the worker is started, so that its start tick comes from the clock the test
  // moves and the limit can be hit to the millisecond.
  TestClock_Enable(GetTickCount());
  ASSERT_EQ(Mgr().InitProcess(client_->Wnd(), client_->Folder()), 1);
  // A worker without heartbeats still registers, so the registration is what can be waited for
  // here.
  ASSERT_TRUE(client_->PumpUntil([&] { return !client_->registeredKeys.empty(); }));
  unsetenv("VELLICOR_TEST_SILENT_MS");
  // The state is STARTING both before and after a restart, so the start tick is what tells a new
  // worker from the old one.
  const DWORD started = Entry().dwStartTick;
  EXPECT_EQ(Entry().nState, WORK_PROCESS_STARTING);
  TestClock_Advance(20000);
  Mgr().SendCmd(1, WORK_CMD_IPC_READY, nullptr, 0);
  EXPECT_EQ(Entry().dwStartTick, started);
  Mgr().SendCmd(1, WORK_CMD_QUIT, nullptr, 0);  // command 0 never starts one
  TestClock_Advance(1);
  Mgr().SendCmd(1, WORK_CMD_QUIT, nullptr, 0);
  EXPECT_EQ(Entry().dwStartTick, started);
  // The clock now stands 20001 ms after the start. The quit command just before left the tick
  // alone, so it is this command that starts the new worker.
  Mgr().SendCmd(1, WORK_CMD_IPC_READY, nullptr, 0);
  EXPECT_EQ(Entry().dwStartTick, started + 20001);
  ASSERT_TRUE(client_->PumpUntil([&] { return !client_->workerPids.empty(); }));
  EXPECT_EQ(Entry().nState, WORK_PROCESS_RUNNING);
}

TEST_F(WorkerProcessTest, ElevenStalledCommandsRaiseTheDeadlockReportAndTheWorkerIsReplaced) {
  setenv("VELLICOR_TEST_STALL", "1", 1);
  setenv("VELLICOR_TEST_CLOCK_RATE", "100", 1);  // 20000 ms of the worker pass in 200 ms
  StartWorker();
  const int stalled = client_->workerPids[0];
  unsetenv("VELLICOR_TEST_STALL");
  unsetenv("VELLICOR_TEST_CLOCK_RATE");
  // Makes the client start the worker again when the report arrives; without it the wait for a
  // second worker below would run out.
  client_->restartOnDeadlock = true;
  REALPLAY_STOP_PARAM stop;
  // Command 29 after the registration is the first one held.
  for (int i = 0; i < 10; ++i) ASSERT_EQ(Mgr().SendCmd(1, PLAY_CMD_REALPLAY_STOP, &stop, sizeof stop), 1);
  // The ready command and ten stops are eleven commands by now. 400 ms is twice the 200 ms the
  // worker's limit lasts at its faster clock, and still no report may come; the next stop brings
  // it.
  client_->PumpUntil([] { return false; }, 400);
  EXPECT_EQ(client_->deadlocks, 0);
  ASSERT_EQ(Mgr().SendCmd(1, PLAY_CMD_REALPLAY_STOP, &stop, sizeof stop), 1);
  ASSERT_TRUE(client_->PumpUntil([&] { return client_->deadlocks >= 1; }));
  // The deadlock report ends this client's worker and starts the key again.
  EXPECT_TRUE(WaitProcessGone(stalled, 10000));
  ASSERT_TRUE(client_->PumpUntil([&] { return client_->workerPids.size() >= 2; }));
  EXPECT_NE(client_->workerPids.back(), stalled);
}

TEST_F(WorkerProcessTest, AWorkerWhoseClientWindowIsGoneQuits) {
  StartWorker();
  const int pid = client_->workerPids[0];
  // Only the window goes while this process lives on, so the worker has to notice the missing
  // window itself.
  client_->DestroyWnd();
  // It quits at its next heartbeat tick, at most 3000 ms later.
  EXPECT_TRUE(WaitProcessGone(pid, 10000));
}

TEST_F(WorkerProcessTest, ClientProcessesShareTheWorkerTableAndADeadClientsEntryIsFreed) {
  const fs::path folderA = TestRoot() / "SharedA" / "Client";
  const fs::path folderB = TestRoot() / "SharedB" / "Client";
  WorkerClient layoutA(folderA), layoutB(folderB);  // folders with the worker program
  layoutA.WriteTable(WorkerClient::Item(1, true));
  layoutB.WriteTable(WorkerClient::Item(1, true));
  // The clients are started one after the other, which is why a is expected in entry 0 and b in
  // entry 1.
  OtherClient a(folderA.string() + "/");
  OtherClient b(folderB.string() + "/");
  std::vector<WORK_PROCESS_SHARED_ENTRY> table = ReadSharedTable();
  ASSERT_EQ(table.size(), 64u);
  EXPECT_EQ(table[0].clientPid, a.pid());
  EXPECT_EQ(table[0].clientWnd, a.hwnd());
  EXPECT_EQ(table[0].workerPid, a.workerPid());
  EXPECT_EQ(table[1].clientPid, b.pid());
  EXPECT_EQ(table[1].workerPid, b.workerPid());

  // A dies; the next client to record itself frees A's entry and takes it.
  a.Kill();
  StartWorker();
  table = ReadSharedTable();
  EXPECT_EQ(table[0].clientPid, static_cast<int32_t>(getpid()));
  EXPECT_EQ(table[0].clientWnd, client_->Wnd());
  EXPECT_EQ(table[0].workerPid, client_->workerPids[0]);
  EXPECT_EQ(table[1].clientPid, b.pid());
  // Entry 2 still unused shows that this client took over the freed entry 0 and did not append
  // itself behind b.
  EXPECT_EQ(table[2].clientPid, -1);
  // Only the client was killed; its worker is expected to end by itself.
  EXPECT_TRUE(WaitProcessGone(a.workerPid(), 10000));
}

}  // namespace
