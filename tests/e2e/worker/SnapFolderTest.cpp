// Snapshots and clips go only into the folders the client configured,
// whatever folder a command names.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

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

class SnapFolderTest : public WorkerFixture {};

TEST_F(SnapFolderTest, AFolderOutsideTheConfiguredOnesIsNotWrittenInto) {
  const fs::path pictures = TestRoot() / "configured-pictures";
  const fs::path clips = TestRoot() / "configured-clips";
  const fs::path outside = TestRoot() / "outside";
  client_->WriteSnapConfig(pictures.string(), clips.string());
  StartWorker();

  SNAPSHOT_PARAM snap;
  snap.windowKey = 200;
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
  clip.action = 1;
  clip.useFileName = 1;
  std::strcpy(clip.fileName, "c.mp4");
  ASSERT_EQ(Mgr().SendCmd(1, PLAY_CMD_CLIP_RECORD, &clip, sizeof clip), 1);
  ASSERT_TRUE(client_->PumpUntil([&] { return client_->copyData.size() == 2; }));

  EXPECT_TRUE(fs::exists(pictures / "a.jpg"));
  EXPECT_TRUE(fs::exists(clips / "c.mp4"));
  EXPECT_FALSE(fs::exists(outside));
  const std::string reported[] = {pictures.string() + "/", clips.string() + "/"};
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(client_->copyData[i].bytes.size(), sizeof(SNAP_FILE_INFO));
    SNAP_FILE_INFO file;
    std::memcpy(&file, client_->copyData[i].bytes.data(), sizeof file);
    EXPECT_EQ(std::string(file.folder), reported[i]);  // where the file really is
  }
}

}  // namespace
