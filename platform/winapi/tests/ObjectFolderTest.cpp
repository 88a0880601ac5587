// Where named objects live when no folder is configured: the user's runtime
// folder first; a folder of ours that others can read is closed, one that
// another user made (or others can write) is passed over, and a configured
// folder others can write to is refused.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "KernelTestSupport.h"
#include "winapi/winbase.h"

namespace {

class ObjectFolder : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    unsetenv("KAVREL_OBJECTS_DIR");
    runtime_ = folder_ + "/runtime";
    ASSERT_EQ(mkdir(runtime_.c_str(), 0700), 0);
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("XDG_RUNTIME_DIR");
    KernelTest::TearDown();
  }
  static mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
  }
  // In the folder or a session's folder inside it.
  static bool Holds(const std::string& folder, const std::string& part) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec)) {
      if (entry.path().filename().string().find(part) != std::string::npos) return true;
    }
    return false;
  }
  std::string runtime_;
};

TEST_F(ObjectFolder, TheRuntimeFolderComesFirstAndAReadableOneOfOursIsClosed) {
  std::string objects = runtime_ + "/kavrel";
  ASSERT_EQ(mkdir(objects.c_str(), 0755), 0);
  chmod(objects.c_str(), 0755);
  std::string name = "folder-test-" + std::to_string(getpid());
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, name.c_str());
  ASSERT_NE(event, 0u);
  EXPECT_EQ(ModeOf(objects), 0700u);
  EXPECT_TRUE(Holds(objects, name));
  CloseHandle(event);
}

TEST_F(ObjectFolder, AFolderOfAnotherUserIsPassedOver) {
  if (geteuid() != 0) GTEST_SKIP() << "making a folder of another user needs root";
  std::string objects = runtime_ + "/kavrel";
  ASSERT_EQ(mkdir(objects.c_str(), 0777), 0);
  ASSERT_EQ(chown(objects.c_str(), 65534, 65534), 0);
  std::string name = "squatted-test-" + std::to_string(getpid());
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, name.c_str());
  ASSERT_NE(event, 0u);
  EXPECT_FALSE(Holds(objects, name));
  CloseHandle(event);
}

TEST_F(ObjectFolder, AConfiguredFolderOthersCanWriteIsRefused) {
  std::string open = folder_ + "/open";
  ASSERT_EQ(mkdir(open.c_str(), 0700), 0);
  chmod(open.c_str(), 0777);
  setenv("KAVREL_OBJECTS_DIR", open.c_str(), 1);
  SetLastError(0);
  EXPECT_EQ(CreateEventA(nullptr, TRUE, FALSE, "refused-test"), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

// Object files go with their last holder, also when that holder was killed:
// names that embed a window handle would otherwise pile up run after run.
TEST_F(ObjectFolder, TheFilesOfObjectsNobodyHoldsAreRemoved) {
  std::string objects = folder_ + "/objects";
  setenv("KAVREL_OBJECTS_DIR", objects.c_str(), 1);
  ASSERT_EQ(mkdir(objects.c_str(), 0700), 0);
  std::string stale = objects + "/event.PlayDone_00020002";
  fclose(fopen(stale.c_str(), "w"));
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, "PlayDone_00020010");
  ASSERT_NE(event, 0u);
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_TRUE(Holds(objects, "PlayDone_00020010"));
  HANDLE again = OpenEventA(EVENT_ALL_ACCESS, FALSE, "PlayDone_00020010");
  ASSERT_NE(again, 0u);
  CloseHandle(event);
  EXPECT_TRUE(Holds(objects, "PlayDone_00020010"));
  CloseHandle(again);
  EXPECT_FALSE(Holds(objects, "PlayDone_00020010"));
  // Made again after that, it is a new object.
  HANDLE fresh = CreateEventA(nullptr, TRUE, FALSE, "PlayDone_00020010");
  ASSERT_NE(fresh, 0u);
  EXPECT_EQ(GetLastError(), 0u);
  CloseHandle(fresh);
}

}  // namespace
