// Named and unnamed mutexes: ownership, re-entry, existence, and a holder
// killed in another process.
#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <thread>

#include "KernelTestSupport.h"

namespace {

using KernelMutexTest = KernelTest;

// Checks the mutex calls for ownership, names and last-error values, with rivals played by a
// second handle, another thread or the helper process. Ownership belongs to the thread, not the
// handle, and it counts: a successful wait needs its own ReleaseMutex. The helper finds a mutex by
// name through the object folder it inherits from the fixture, and a named ready event tells the
// test when the helper holds the mutex. GetLastError is read right after the call being checked,
// before another call can change it.
TEST_F(KernelMutexTest, NamedMutexReportsExistingAndOpensOnlyExisting) {
  std::string name = Unique("mutex_exists");
  SetLastError(ERROR_ACCESS_DENIED);
  EXPECT_EQ(OpenMutexA(SYNCHRONIZE, FALSE, name.c_str()), 0u);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  HANDLE first = CreateMutexA(nullptr, TRUE, name.c_str());
  ASSERT_NE(first, 0u);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  HANDLE second = CreateMutexA(nullptr, TRUE, name.c_str());
  ASSERT_NE(second, 0u);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  HANDLE opened = OpenMutexA(SYNCHRONIZE, FALSE, ("Local\\" + name).c_str());
  EXPECT_NE(opened, 0u);

  // Gone with its last handle: the next creator makes it new.
  EXPECT_TRUE(ReleaseMutex(first));
  CloseHandle(first);
  CloseHandle(second);
  CloseHandle(opened);
  HANDLE again = CreateMutexA(nullptr, FALSE, name.c_str());
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  CloseHandle(again);
}

TEST_F(KernelMutexTest, OwnerReentersAndOtherThreadsWaitOrFailToRelease) {
  std::string name = Unique("mutex_owner");
  for (const char* mutexName : {static_cast<const char*>(nullptr), name.c_str()}) {
    HANDLE mutex = CreateMutexA(nullptr, TRUE, mutexName);
    ASSERT_NE(mutex, 0u);
    // This is the thread's second hold, after the TRUE at creation, so two releases succeed below
    // and the third fails.
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);  // re-entry
    DWORD otherWait = 0, otherRelease = 0;
    DWORD otherError = 0;
    std::thread other([&] {
      otherWait = WaitForSingleObject(mutex, 30);
      otherRelease = ReleaseMutex(mutex);
      otherError = GetLastError();
    });
    other.join();
    EXPECT_EQ(otherWait, WAIT_TIMEOUT);
    EXPECT_FALSE(otherRelease);
    EXPECT_EQ(otherError, ERROR_NOT_OWNER);

    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_FALSE(ReleaseMutex(mutex));
    // Releases before its thread ends, as a thread that ends while owning a mutex leaves it
    // abandoned.
    std::thread taker([&] { otherWait = WaitForSingleObject(mutex, 10000); ReleaseMutex(mutex); });
    taker.join();
    EXPECT_EQ(otherWait, WAIT_OBJECT_0);
    CloseHandle(mutex);
  }
}

TEST_F(KernelMutexTest, HandlesOfOneProcessShareTheOwner) {
  std::string name = Unique("mutex_shared");
  HANDLE a = CreateMutexA(nullptr, TRUE, name.c_str());
  HANDLE b = OpenMutexA(SYNCHRONIZE, FALSE, name.c_str());
  ASSERT_NE(b, 0u);
  EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(b));
  EXPECT_TRUE(ReleaseMutex(a));
  CloseHandle(a);
  CloseHandle(b);
}

TEST_F(KernelMutexTest, KilledHolderFreesTheMutexAsAbandoned) {
  std::string mutexName = Unique("mutex_killed");
  std::string readyName = Unique("mutex_killed_ready");
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, readyName.c_str());
  PROCESS_INFORMATION child = StartHelper({"hold-mutex", mutexName, readyName});
  // The child must own the mutex before the create below, or this thread would become the first
  // owner.
  ASSERT_EQ(WaitForSingleObject(ready, 10000), WAIT_OBJECT_0);

  HANDLE mutex = CreateMutexA(nullptr, TRUE, mutexName.c_str());
  ASSERT_NE(mutex, 0u);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(WaitForSingleObject(mutex, 50), WAIT_TIMEOUT);  // the child owns it

  ASSERT_EQ(kill(static_cast<pid_t>(child.dwProcessId), SIGKILL), 0);
  // WAIT_ABANDONED also hands over ownership, so the release after it is due and succeeds.
  EXPECT_EQ(WaitForSingleObject(mutex, 10000), WAIT_ABANDONED);
  EXPECT_TRUE(ReleaseMutex(mutex));
  // Released properly now: the next wait is an ordinary one.
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(mutex));
  CloseHandle(mutex);
  CloseHandle(ready);
}

TEST_F(KernelMutexTest, WaiterInAnotherProcessGetsTheMutexOnRelease) {
  std::string mutexName = Unique("mutex_handover");
  std::string readyName = Unique("mutex_handover_ready");
  // Taken before the helper starts, so the helper has to wait and ready stays unset until the
  // release.
  HANDLE mutex = CreateMutexA(nullptr, TRUE, mutexName.c_str());
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, readyName.c_str());
  StartHelper({"hold-mutex", mutexName, readyName});
  EXPECT_EQ(WaitForSingleObject(ready, 200), WAIT_TIMEOUT);
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_EQ(WaitForSingleObject(ready, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_TIMEOUT);
  CloseHandle(mutex);
  CloseHandle(ready);
}

TEST_F(KernelMutexTest, BadNamesAndHandlesFail) {
  EXPECT_EQ(CreateMutexA(nullptr, FALSE, "a\\b"), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
  EXPECT_EQ(WaitForSingleObject(0x7777, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(CloseHandle(0x7777));
  // A valid handle of the wrong kind fails with the same error as an unknown one.
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  EXPECT_FALSE(ReleaseMutex(event));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  CloseHandle(event);
}

TEST_F(KernelMutexTest, ObjectFolderOthersCanWriteIsRefused) {
  std::string open = folder_ + "/open";
  ASSERT_EQ(mkdir(open.c_str(), 0700), 0);
  // The umask can take bits away from mkdir's mode but not from chmod's, so the write bits for
  // others are set here.
  chmod(open.c_str(), 0777);
  // Takes the place of the folder chosen in SetUp, for this test only.
  setenv("KAVREL_OBJECTS_DIR", open.c_str(), 1);
  EXPECT_EQ(CreateMutexA(nullptr, FALSE, "planted"), 0u);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

}  // namespace
