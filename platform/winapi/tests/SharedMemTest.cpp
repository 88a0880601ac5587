// Page-file blocks: zero when new, shared between processes, new again
// once nobody holds them.
#include <signal.h>

#include <cstring>

#include "KernelTestSupport.h"
#include "winapi/sharedmem.h"

namespace {

using SharedMemTest = KernelTest;

// Follows unnamed and named memory blocks through creation, mapping and release, in this process
// and in a helper. A block lives while a handle or a view holds it, so the tests drop holders in a
// chosen order and then try the name again. Failures show as a zero handle or null view, with the
// reason in GetLastError, which has to be read before another call changes it. AllBytesAre stops
// at the first differing byte and is true for a length of zero.
bool AllBytesAre(const void* view, size_t bytes, unsigned char value) {
  const auto* p = static_cast<const unsigned char*>(view);
  for (size_t i = 0; i < bytes; ++i) {
    if (p[i] != value) return false;
  }
  return true;
}

TEST_F(SharedMemTest, BlockIsSharedWhileHeldAndFreshAfterAllHoldersExited) {
  std::string block = Unique("block_fresh");
  std::string readyName = Unique("block_fresh_ready");
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, readyName.c_str());
  PROCESS_INFORMATION writer = StartHelper({"hold-block", block, "8", "171", readyName});
  // The helper must have made and filled the block first; otherwise the create below could make a
  // new one and not report ERROR_ALREADY_EXISTS.
  ASSERT_EQ(WaitForSingleObject(ready, 10000), WAIT_OBJECT_0);

  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 8, block.c_str());
  ASSERT_NE(mapping, 0u);
  // Creating an existing name still returns a usable handle, so only the last error tells the two
  // cases apart.
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 8);
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(AllBytesAre(view, 8, 171));
  UnmapViewOfFile(view);
  CloseHandle(mapping);

  // This process has already let go, so the helper is the last holder. SIGKILL gives it no chance
  // to clean up, and the wait is needed because kill only sends the signal.
  ASSERT_EQ(kill(static_cast<pid_t>(writer.dwProcessId), SIGKILL), 0);
  ASSERT_EQ(WaitForSingleObject(writer.hProcess, 10000), WAIT_OBJECT_0);
  // Presets a different error, so ERROR_FILE_NOT_FOUND below must come from the open itself.
  SetLastError(ERROR_ACCESS_DENIED);
  EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, block.c_str()), 0u);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 8, block.c_str());
  // The failed open left an error behind; a create that makes a new block has to clear it.
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0);
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(AllBytesAre(view, 8, 0));
  UnmapViewOfFile(view);
  CloseHandle(mapping);
  CloseHandle(ready);
}

TEST_F(SharedMemTest, ViewKeepsTheBlockAfterItsHandleIsClosed) {
  std::string block = Unique("block_view");
  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, block.c_str());
  auto* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  CloseHandle(mapping);
  strcpy(view, "kept");
  // The only handle is closed, so the name can be found only because the first view still holds
  // the block.
  HANDLE other = OpenFileMappingA(FILE_MAP_READ, FALSE, block.c_str());
  ASSERT_NE(other, 0u);
  auto* second = static_cast<const char*>(MapViewOfFile(other, FILE_MAP_READ, 0, 0, 4096));
  ASSERT_NE(second, nullptr);
  EXPECT_STREQ(second, "kept");
  EXPECT_EQ(MapViewOfFile(other, FILE_MAP_WRITE, 0, 0, 0), nullptr);  // opened for reading only
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  UnmapViewOfFile(second);
  UnmapViewOfFile(view);
  CloseHandle(other);
}

TEST_F(SharedMemTest, RefusesWhatCannotBeMapped) {
  // Without a file behind it, a block has no length to take over, so size 0 is refused.
  EXPECT_EQ(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0, nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(CreateFileMappingA(0x1234, nullptr, PAGE_READWRITE, 0, 16, nullptr), 0u);
  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16, nullptr);
  ASSERT_NE(mapping, 0u);
  // Offset 8 lies inside the 16 bytes, so it is refused for alignment and not for range.
  EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 8, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MAPPED_ALIGNMENT);
  // One byte more than the block holds.
  EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 17), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // This is the address of a local variable, not one that MapViewOfFile returned.
  EXPECT_FALSE(UnmapViewOfFile(&mapping));
  CloseHandle(mapping);
}

}  // namespace
