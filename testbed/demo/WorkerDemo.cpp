// The worker program Vellicor as a second process: the client's worker
// manager starts it from a "WorkProcessInfo.xml", the worker registers and
// beats, takes a live start and a snapshot and answers both, and quits on
// command.
#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <string>

#include "DemoRunner.h"
#include "DemoSections.h"
#include "DemoTempFolder.h"
#include "DemoWorker.h"
#include "codepage/codepage.h"
#include "protocol/RealPlayStartInfo.h"
#include "protocol/SnapshotParam.h"
#include "protocol/WorkCmd.h"
#include "core/WorkProcessMgr.h"
#include "protocol/WorkResultInfo.h"

namespace fs = std::filesystem;

namespace {

constexpr int kCellKey = 200;  // live cell 0

void DriveWorker(DemoOutput& out, DemoWorkerClient& client) {
  CWorkProcessMgr* mgr = CWorkProcessMgr::GetInstance();
  const DemoClientLog& log = client.Log();
  out.Line("   worker key %d registered, heartbeat from process %d", log.registered[0], log.heartbeats[0]);

  REALPLAY_START_INFO live;
  live.windowKey = kCellKey;
  live.resultWnd = client.Wnd();
  codepage::CopyField(live.camera.indexCode, "cam-0001");
  codepage::CopyField(live.camera.serviceAddress, "10.0.0.6");
  live.camera.servicePort = 554;
  DemoExpect(mgr->SendCmd(kDemoPlayWorker, PLAY_CMD_REALPLAY_START, &live, sizeof live) == 1,
             "the live start was not sent");
  DemoExpect(client.PumpUntil([&] { return !log.results.empty(); }), "no live start result");
  out.Line("   live start of cam-0001 in cell key %d: result %ld (0 = playing)", kCellKey,
           static_cast<long>(log.results[0].second));

  SNAPSHOT_PARAM snap;
  snap.windowKey = kCellKey;
  snap.resultWindow = client.Wnd();
  codepage::CopyField(snap.folder, out.Folder().string());
  codepage::CopyField(snap.cameraName, codepage::Utf8ToGbk("东门入口"));
  snap.useFileName = 1;
  codepage::CopyField(snap.fileName, "worker_snapshot.jpg");
  DemoExpect(mgr->SendCmd(kDemoPlayWorker, PLAY_CMD_SNAPSHOT, &snap, sizeof snap) == 1, "the snapshot was not sent");
  DemoExpect(client.PumpUntil([&] { return !log.snapshots.empty(); }), "no snapshot record");
  const SNAP_FILE_INFO& file = log.snapshots[0];
  const fs::path picture = fs::path(file.folder) / file.fileName;
  out.Line("   snapshot answered: %s", picture.c_str());
  out.NoteFile(picture.string(), "the worker's test picture");
}

// The commands the worker logged as it decoded them (it inherits the log folder).
void ShowWorkerLog(DemoOutput& out) {
  std::ifstream log(out.Folder() / "logs" / "Vellicor.log");
  std::string line;
  while (std::getline(log, line)) {
    const size_t cmd = line.find(">,Cmd ");
    if (cmd == std::string::npos) continue;
    const size_t end = line.find(')', cmd);
    out.Line("   worker log: %s", line.substr(cmd + 2, end == std::string::npos ? 60 : end - cmd - 1).c_str());
  }
}

}  // namespace

void ShowWorker(DemoOutput& out) {
  // This section shows the channel with the worker's test picture; its
  // camera is no camera of the testbed (the live-video section plays one).
  setenv("VELLICOR_TEST_PICTURE", "1", 1);
  DemoTempFolder scratch;
  MakeDemoProgramFolder(scratch.Path());
  std::string failure;
  {
    DemoWorkerClient client;
    try {
      client.Start(scratch.Path().string() + "/");
      DriveWorker(out, client);
      client.Quit(out);
    } catch (const std::exception& e) {
      failure = e.what();
      client.Quit(out, false);
    }
  }
  ShowWorkerLog(out);
  unsetenv("VELLICOR_TEST_PICTURE");
  DemoExpect(failure.empty(), failure);
}
