/*
 * Tests the task records and the store that keeps them by camera code. Adding a record yields an
 * id, and the record can then be read back by that id or by its code. Privilege texts are kept per
 * camera code and are judged together with the platform's version tag, which lives in separate
 * shared data behind a lock. Both the store and that data outlast a single test, so the fixture
 * resets them before each one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "LaunchTestSupport.h"
#include "codepage/codepage.h"
#include "core/LaunchPlatformData.h"
#include "core/PlayTaskInfo.h"
#include "core/TaskInfoMgr.h"

namespace {

// Builds a record with the constructor's defaults and just the two texts filled in, so a test sets
// only the fields it is about.
TASK_BEGIN_INFO Camera(const char* code, const char* name = "") {
  TASK_BEGIN_INFO rec;
  codepage::CopyField(rec.indexCode, code);
  codepage::CopyField(rec.cameraName, name);
  return rec;
}

// The lock is held until the function returns, so it is free again before the store is called.
// CheckPrivilege depends on this tag.
void SetVersionTag(const char* tag) {
  CLaunchPlatformLock lock;
  lock.Data().previousVersionTag = tag;
}

class TaskInfoMgrTest : public ::testing::Test {
 protected:
  // Releasing before GetInstance gives each test a new store, without records or privileges left
  // by an earlier one.
  void SetUp() override {
    launchtest::ResetLaunchPlatformData();
    CTaskInfoMgr::ReleaseInstance();
    store = CTaskInfoMgr::GetInstance();
  }
  void TearDown() override { CTaskInfoMgr::ReleaseInstance(); }
  CTaskInfoMgr* store = nullptr;
};

}  // namespace

TEST(TaskBeginInfo, ConstructionGivesTheDefaults) {
  TASK_BEGIN_INFO rec;
  EXPECT_EQ(rec.valid, 0);
  EXPECT_EQ(rec.entryNumber, -1);
  EXPECT_EQ(rec.gridTrackFlag, 1);
  EXPECT_EQ(rec.impactFlag, 0);
  EXPECT_EQ(rec.httpsFlag, 0);
  EXPECT_EQ(rec.platformPort, 0);
  EXPECT_STREQ(rec.indexCode, "");
  EXPECT_EQ(rec.videoParam.effectMask, 1);
  EXPECT_EQ(rec.videoParam.toneScale, 50);
  EXPECT_EQ(rec.videoParam.sharpenRadius, 8);
  EXPECT_EQ(rec.videoParam.deblockLevel, 50);
  EXPECT_EQ(rec.videoParam.lensZoom, 0);
  PLAY_TASK_INFO task;
  EXPECT_EQ(task.requestType, 5);
  EXPECT_EQ(task.cell, -1);
  EXPECT_FALSE(task.timeSpan.HasRange());
}

TEST(TaskBeginInfo, TimeSpanNeedsBothEnds) {
  TIME_SPAN_INFO span;
  span.begin = 100;
  EXPECT_FALSE(span.HasRange());
  span.end = 200;
  EXPECT_TRUE(span.HasRange());
}

// A record read from a file may fill a text field to its last byte; the
// copy stays inside that field and terminates its own.
TEST(TaskBeginInfo, CopyFromCutsUnterminatedTexts) {
  TASK_BEGIN_INFO source;
  // Overwrites the whole field including its terminator, so reading it as a plain C string would
  // run on into the neighbouring fields.
  std::memset(source.indexCode, 'A', sizeof(source.indexCode));
  std::memset(source.cameraName, 'B', sizeof(source.cameraName));
  source.platformPort = 8080;
  source.videoParam.brightness = 7;
  TASK_BEGIN_INFO copy;
  copy.CopyFrom(source);
  // One byte of the field goes to the terminator, so 31 of the 32 letters survive. The values
  // checked below show that the cut text does not disturb the other members.
  EXPECT_EQ(std::string(copy.indexCode), std::string(31, 'A'));
  EXPECT_EQ(std::string(copy.cameraName), std::string(255, 'B'));
  EXPECT_EQ(copy.platformPort, 8080);
  EXPECT_EQ(copy.videoParam.brightness, 7);
}

TEST_F(TaskInfoMgrTest, KnownCodeKeepsItsIdAndReplacesTheWholeRecord) {
  TASK_BEGIN_INFO first = Camera("cam1", "first");
  first.valid = 1;
  const int id = store->AddTaskInfo(first);
  const int other = store->AddTaskInfo(Camera("cam2"));
  EXPECT_NE(id, other);

  TASK_BEGIN_INFO second = Camera("cam1", "second");
  // The first record was valid and this one is not, which shows that a later record replaces the
  // earlier one outright instead of being merged with it.
  second.valid = 0;
  second.entryNumber = 4;
  EXPECT_EQ(store->AddTaskInfo(second), id);

  TASK_BEGIN_INFO out;
  ASSERT_EQ(store->GetTaskInfo(id, out), 1);
  // Compares raw bytes, so a member added to the record but left out of the copying code makes
  // this fail when its values differ.
  EXPECT_EQ(std::memcmp(&out, &second, sizeof(out)), 0);
  EXPECT_EQ(out.valid, 0);
  EXPECT_EQ(store->FindTaskId("cam1"), id);
  ASSERT_EQ(store->GetTaskInfoByCode("cam2", out), 1);
  EXPECT_STREQ(out.indexCode, "cam2");
}

TEST_F(TaskInfoMgrTest, UnknownIdOrCodeLeavesTheCallersRecord) {
  const int id = store->AddTaskInfo(Camera("cam1"));
  // Filled beforehand so that a failed lookup which cleared or partly wrote the output would show.
  TASK_BEGIN_INFO out = Camera("mine", "kept");
  EXPECT_EQ(store->GetTaskInfo(id + 1000, out), 0);
  EXPECT_EQ(store->GetTaskInfoByCode("nothere", out), 0);
  EXPECT_STREQ(out.indexCode, "mine");
  EXPECT_STREQ(out.cameraName, "kept");
  EXPECT_EQ(store->FindTaskId("nothere"), -1);
}

// Ids are numbers of the store's own, not addresses: they stay positive
// 32-bit values and an old id names nothing once the store was cleared.
TEST_F(TaskInfoMgrTest, ClearForgetsRecordsIdsAndPrivileges) {
  const int id = store->AddTaskInfo(Camera("cam1"));
  EXPECT_GT(id, 0);
  store->SetPrivilege("cam1", "admin");
  store->Clear();
  TASK_BEGIN_INFO out;
  EXPECT_EQ(store->GetTaskInfo(id, out), 0);
  EXPECT_EQ(store->FindTaskId("cam1"), -1);
  const int again = store->AddTaskInfo(Camera("cam1"));
  // Clearing must not restart the numbering, or an id still held from before would silently name a
  // different record.
  EXPECT_NE(again, id);
  // Under this tag a camera without privileges is refused. With another tag the check would answer
  // 1 and prove nothing about Clear.
  SetVersionTag("DOLVEX1.0");
  EXPECT_EQ(store->CheckPrivilege("cam1", "quelt_010100"), 0);
}

TEST_F(TaskInfoMgrTest, PrivilegeTable) {
  // The texts cover a lone admin, lists ending in a stray quote, and two codes joined without a
  // comma. The quote must not spoil the last entry: "admin\"" still grants everything.
  store->SetPrivilege("all", "admin");
  store->SetPrivilege("joined", "quelt_010100,admin\"");
  store->SetPrivilege("live", "quelt_010100,quelt_010200\"");
  // Without a separator both codes still count, because the second begins right where the first is
  // complete. In the next entry the extra digit makes quelt_0101001 a different code, so
  // quelt_010100 is not found in it.
  store->SetPrivilege("glued", "quelt_010100quelt_020400");
  store->SetPrivilege("lookalike", "superadmin,quelt_0101001");
  struct Case {
    const char* tag;
    const char* camera;
    const char* code;
    int expected;
  } cases[] = {
      {"DOLVEX1.0", "all", "quelt_010500", 1},
      {"DOLVEX1.0", "joined", "quelt_020400", 1},
      {"DOLVEX1.0", "live", "quelt_010200", 1},
      {"DOLVEX1.0", "live", "quelt_010300", 0},
      {"DOLVEX1.0", "glued", "quelt_020400", 1},
      {"DOLVEX1.0", "glued", "quelt_010100", 1},
      // Whole codes only: neither "admin" inside a longer word nor a code
      // that is the start of a longer code counts.
      {"DOLVEX1.0", "lookalike", "quelt_010100", 0},
      {"DOLVEX1.0", "live", "quelt_0101", 0},
      {"DOLVEX1.0", "live", "", 0},
      {"DOLVEX1.0", "missing", "quelt_010100", 0},
      {"KETMO2.0", "missing", "quelt_010100", 1},
      {"", "live", "quelt_010300", 1},
      {"dolvex1.0", "missing", "quelt_010100", 1},
  };
  for (const Case& c : cases) {
    // The tag is compared exactly. An empty tag or the lower-case spelling does not switch the
    // check on, and even a camera that has no entry then passes.
    SetVersionTag(c.tag);
    EXPECT_EQ(store->CheckPrivilege(c.camera, c.code), c.expected) << c.tag << " " << c.camera << " " << c.code;
  }
}

TEST_F(TaskInfoMgrTest, AppendPrivilegeOnlyExtendsKnownNonAdminCameras) {
  SetVersionTag("DOLVEX1.0");
  // Appending to a camera that was never given privileges creates no entry, so the check still
  // refuses it.
  store->AppendPrivilege("new", "quelt_010100");
  EXPECT_EQ(store->CheckPrivilege("new", "quelt_010100"), 0);

  store->SetPrivilege("cam", "quelt_010100\"");
  store->AppendPrivilege("cam", "quelt_020400");
  EXPECT_EQ(store->CheckPrivilege("cam", "quelt_020400"), 1);

  store->SetPrivilege("boss", "admin");
  // The admin right must survive the append: a code that was never listed is still granted
  // afterwards.
  store->AppendPrivilege("boss", "x");
  EXPECT_EQ(store->CheckPrivilege("boss", "quelt_010500"), 1);

  // Setting replaces the whole text, so the code appended above is gone as well.
  store->SetPrivilege("cam", "quelt_010300");
  EXPECT_EQ(store->CheckPrivilege("cam", "quelt_020400"), 0);
}

// The user-interface thread and the task thread write and read the store at
// the same time; every reader sees whole records.
TEST_F(TaskInfoMgrTest, ConcurrentWritersAndReaders) {
  constexpr int kRounds = 2000;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([this, t] {
      for (int i = 0; i < kRounds; ++i) {
        // Ten codes shared by four threads make the writers collide on the same records all the
        // time. The id found below may therefore return another thread's record.
        TASK_BEGIN_INFO rec = Camera(("cam" + std::to_string(i % 10)).c_str());
        rec.platformPort = t;
        rec.entryNumber = t;
        const int id = store->AddTaskInfo(rec);
        TASK_BEGIN_INFO out;
        ASSERT_EQ(store->GetTaskInfo(id, out), 1);
        // Each writer puts its own number in both fields, so any complete record has them equal. A
        // mix such as 1 and 3 would mean that a read overlapped a write.
        ASSERT_EQ(out.platformPort, out.entryNumber);
        store->SetPrivilege(out.indexCode, "quelt_010100");
        store->CheckPrivilege(out.indexCode, "quelt_010100");
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_NE(store->FindTaskId("cam9"), -1);
}
