// Snapshots and clips go only into the folders the client configured,
// whatever folder a command names.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstring>
#include <fstream>
#include <set>
#include <string>

#include "WorkerTestSupport.h"
#include "codepage/codepage.h"
#include "protocol/ClipRecordParam.h"
#include "protocol/SnapshotParam.h"
#include "protocol/WorkCmd.h"
#include "core/WorkProcessMgr.h"
#include "protocol/WorkResultInfo.h"
#include "protocol/WorkResultMsg.h"

namespace fs = std::filesystem;

namespace {

// Drives a worker with snapshot and clip commands and compares three things: the answer to the
// send, the files on disk and the SNAP_FILE_INFO records that come back as copy data. The snapshot
// configuration is written before the worker starts, and where commands are accepted the client's
// messages are pumped until the expected number of records is in, before the disk is looked at. No
// test starts a play first, so the pictures and clips come from cell 200 as it stands.
class SnapFolderTest : public WorkerFixture {};

// Three commands bring two records: the snapshot gives one, and the clip's two commands, the
// second with action 1, give one together. Both name the same forbidden folder, the snapshot by a
// detour and the clip directly.
TEST_F(SnapFolderTest, AFolderOutsideTheConfiguredOnesIsNotWrittenInto) {
  const fs::path pictures = TestRoot() / "configured-pictures";
  const fs::path clips = TestRoot() / "configured-clips";
  const fs::path outside = TestRoot() / "outside";
  client_->WriteSnapConfig(pictures.string(), clips.string());
  StartWorker();

  SNAPSHOT_PARAM snap;
  snap.windowKey = 200;
  // The text begins with the configured folder, yet configured-pictures/../outside resolves to its
  // neighbour outside. A check that compared only the leading text would let it through.
  codepage::CopyField(snap.folder, (pictures / ".." / "outside").string());
  snap.resultWindow = client_->Wnd();
  snap.useFileName = 1;
  std::strcpy(snap.fileName, "a.jpg");
  ASSERT_EQ(Mgr().SendCmd(1, PLAY_CMD_SNAPSHOT, &snap, sizeof snap), 1);
  CLIP_RECORD_PARAM clip;
  clip.windowKey = 200;
  clip.resultWindow = client_->Wnd();
  codepage::CopyField(clip.folder, outside.string());
  ASSERT_EQ(Mgr().SendCmd(1, PLAY_CMD_CLIP_RECORD, &clip, sizeof clip), 1);
  // The same record goes out a second time, now with the action that completes the clip. The file
  // name is set only here, and c.mp4 is the name looked for below.
  clip.action = 1;
  clip.useFileName = 1;
  std::strcpy(clip.fileName, "c.mp4");
  ASSERT_EQ(Mgr().SendCmd(1, PLAY_CMD_CLIP_RECORD, &clip, sizeof clip), 1);
  ASSERT_TRUE(client_->PumpUntil([&] { return client_->copyData.size() == 2; }));

  EXPECT_TRUE(fs::exists(pictures / "a.jpg"));
  EXPECT_TRUE(fs::exists(clips / "c.mp4"));
  // The test never creates this folder, so even an empty one would show that the worker had
  // followed the command.
  EXPECT_FALSE(fs::exists(outside));
  // Records are matched by position: the snapshot was sent first, then the clip. A configured
  // folder that replaces the one in the command is reported with a closing slash.
  const std::string reported[] = {pictures.string() + "/", clips.string() + "/"};
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(client_->copyData[i].bytes.size(), sizeof(SNAP_FILE_INFO));
    SNAP_FILE_INFO file;
    std::memcpy(&file, client_->copyData[i].bytes.data(), sizeof file);
    EXPECT_EQ(std::string(file.folder), reported[i]);  // where the file really is
  }
}

// A picture or clip named after its camera stays in its folder whatever the
// camera's name holds.
TEST_F(SnapFolderTest, ACameraNameWithSeparatorsNamesAFileInsideTheFolder) {
  const fs::path pictures = TestRoot() / "named-pictures";
  const fs::path clips = TestRoot() / "named-clips";
  const fs::path outside = TestRoot() / "named-outside";
  // Created beforehand so that a name leading here would find a folder ready to take its file, and
  // because fs::is_empty throws for a path that does not exist.
  fs::create_directories(outside);
  client_->WriteSnapConfig(pictures.string(), clips.string());
  StartWorker();

  // Three ways out of a folder: one level up, two levels up and down into a subfolder, and an
  // absolute path.
  const std::string names[] = {"../named-outside/shot", "../../" + outside.filename().string() + "/deep/x",
                               "/" + outside.string() + "/abs"};
  // useFileName stays unset in both records, which leaves the worker to build the file name from
  // the camera's name.
  for (const std::string& name : names) {
    SNAPSHOT_PARAM snap;
    snap.windowKey = 200;
    snap.resultWindow = client_->Wnd();
    codepage::CopyField(snap.folder, pictures.string());
    codepage::CopyField(snap.cameraName, name);
    ASSERT_EQ(Mgr().SendCmd(1, PLAY_CMD_SNAPSHOT, &snap, sizeof snap), 1) << name;
    CLIP_RECORD_PARAM clip;
    clip.windowKey = 200;
    clip.resultWindow = client_->Wnd();
    codepage::CopyField(clip.folder, clips.string());
    codepage::CopyField(clip.cameraName, name);
    ASSERT_EQ(Mgr().SendCmd(1, PLAY_CMD_CLIP_RECORD, &clip, sizeof clip), 1) << name;
    clip.action = 1;
    ASSERT_EQ(Mgr().SendCmd(1, PLAY_CMD_CLIP_RECORD, &clip, sizeof clip), 1) << name;
  }
  // Three names with one snapshot and one clip each make 6 records, although 9 commands were sent.
  const size_t expected = 2 * std::size(names);
  ASSERT_TRUE(client_->PumpUntil([&] { return client_->copyData.size() == expected; }))
      << "waited for " << expected << " file records, saw " << client_->copyData.size();

  for (const auto& record : client_->copyData) {
    ASSERT_EQ(record.bytes.size(), sizeof(SNAP_FILE_INFO));
    SNAP_FILE_INFO file;
    std::memcpy(&file, record.bytes.data(), sizeof file);
    // The record itself tells which folder to expect, so this loop does not depend on the order in
    // which the records came.
    const fs::path folder = file.clipFlag == 1 ? clips : pictures;
    // fs::equivalent compares the folders themselves and not their text, so a closing slash makes
    // no difference.
    EXPECT_TRUE(fs::equivalent(fs::path(file.folder), folder)) << file.folder;
    EXPECT_EQ(std::string(file.fileName).find('/'), std::string::npos) << file.fileName;
    EXPECT_TRUE(fs::is_regular_file(folder / file.fileName)) << file.fileName;
  }
  EXPECT_TRUE(fs::is_empty(outside)) << "a file was written outside the configured folders";
}

// A worker takes commands only from the client that started it: another
// process of the same user that finds its window is refused, and the
// worker goes on serving its client.
TEST_F(SnapFolderTest, AnotherProcessCannotCommandAClientsWorker) {
  const fs::path folder = TestRoot() / "Commanded" / "Client";
  const fs::path pictures = TestRoot() / "commanded-pictures";
  WorkerClient layout(folder);
  layout.WriteTable(WorkerClient::Item(1, true));
  layout.WriteSnapConfig(pictures.string(), pictures.string());
  OtherClient other(folder.string() + "/");
  ASSERT_GT(other.workerPid(), 0);
  // A null title matches any window of the class. The owner is therefore compared with the other
  // client's worker before anything is sent, or the refusals below might come from some other
  // process.
  const HWND ipc = FindWindowA("CIPCHideWnd", nullptr);
  ASSERT_NE(ipc, 0u);
  DWORD owner = 0;
  GetWindowThreadProcessId(ipc, &owner);
  ASSERT_EQ(owner, static_cast<DWORD>(other.workerPid()));

  SNAPSHOT_PARAM snap;
  snap.windowKey = 200;
  snap.resultWindow = client_->Wnd();
  codepage::CopyField(snap.folder, pictures.string());
  snap.useFileName = 1;
  std::strcpy(snap.fileName, "hostile.jpg");
  // Built by hand and sent straight to the window, as a foreign process would do it: the command
  // number, the size and the bytes. An accepted command answers 1, a refused one 0.
  COPYDATASTRUCT command{PLAY_CMD_SNAPSHOT, sizeof snap, &snap};
  EXPECT_EQ(SendMessageA(ipc, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&command)), 0);
  COPYDATASTRUCT quit{WORK_CMD_QUIT, 0, nullptr};
  EXPECT_EQ(SendMessageA(ipc, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&quit)), 0);

  // Both were handled (and refused) inside the sends: nothing was queued.
  EXPECT_FALSE(fs::exists(pictures / "hostile.jpg"));
  // Signal 0 delivers nothing and only asks whether the process still exists.
  EXPECT_EQ(kill(other.workerPid(), 0), 0) << "the worker quit on another process's command";
  const std::string refusal = "Command from process " + std::to_string(getpid()) + " refused";
  EXPECT_NE(ReadWorkerLog().find(refusal), std::string::npos);
  EXPECT_TRUE(client_->copyData.empty());
}

// Pictures of one cell taken within one second, named after the camera or by
// the command, each keep their own file, and each record names the file
// written for it.
TEST_F(SnapFolderTest, SnapshotsOfOneCellInOneSecondKeepEveryPicture) {
  const fs::path pictures = TestRoot() / "same-second-pictures";
  client_->WriteSnapConfig(pictures.string(), pictures.string());
  StartWorker();

  struct Case {
    const char* what;
    const char* cameraName;
    const char* fileName;  // empty: the worker names the file
    int shots;
  };
  // The shots of a case go out back to back, without waiting for records. Three shots as same.jpg
  // become same.jpg, same_1.jpg and same_2.jpg, the number standing before the ending; plain has
  // no ending, so its second shot is plain_1.
  const Case cases[] = {{"named after the camera", "Gate East", "", 3},
                        {"named by the command", "Gate West", "same.jpg", 3},
                        {"a name without an ending", "Gate North", "plain", 2}};
  size_t expected = 0;
  for (const Case& c : cases) {
    for (int i = 0; i < c.shots; ++i) {
      SNAPSHOT_PARAM snap;
      snap.windowKey = 200;
      snap.resultWindow = client_->Wnd();
      codepage::CopyField(snap.folder, pictures.string());
      codepage::CopyField(snap.cameraName, c.cameraName);
      if (*c.fileName != '\0') {
        snap.useFileName = 1;
        codepage::CopyField(snap.fileName, c.fileName);
      }
      ASSERT_EQ(Mgr().SendCmd(1, PLAY_CMD_SNAPSHOT, &snap, sizeof snap), 1) << c.what;
    }
    expected += static_cast<size_t>(c.shots);
  }
  ASSERT_TRUE(client_->PumpUntil([&] { return client_->copyData.size() == expected; }))
      << "waited for " << expected << " snapshot records, saw " << client_->copyData.size();

  std::set<std::string> named;
  for (const auto& record : client_->copyData) {
    ASSERT_EQ(record.bytes.size(), sizeof(SNAP_FILE_INFO));
    SNAP_FILE_INFO file;
    std::memcpy(&file, record.bytes.data(), sizeof file);
    const std::string name = file.fileName;
    // insert reports false for a name already in the set, which catches two records that point to
    // one file.
    EXPECT_TRUE(named.insert(name).second) << "two records name " << name;
    EXPECT_TRUE(fs::is_regular_file(pictures / name)) << name;
    EXPECT_GT(fs::file_size(pictures / name), 0u) << name << " holds no picture";
  }
  // With 3 + 3 + 2 shots there must be 8 files. A picture written over another would leave fewer,
  // and a stray file would make more.
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(pictures)) files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, expected) << "pictures on disk";
  // A name taken already gives way to the next numbered one.
  for (const char* name : {"same.jpg", "same_1.jpg", "same_2.jpg", "plain", "plain_1"})
    EXPECT_EQ(named.count(name), 1u) << name;
}

}  // namespace
