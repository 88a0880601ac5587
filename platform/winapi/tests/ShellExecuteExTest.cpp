// A program started with SEE_MASK_NOCLOSEPROCESS comes back as a process
// handle, whose start line can be read while the process lives.
#include <gtest/gtest.h>

#include <string>

#include "winapi/ProcessStartLine.h"
#include "winapi/ShellExecuteEx.h"

namespace {

// Starts real programs through ShellExecuteExA and checks what the call writes back into the
// caller's structure. StartInfo fills a zeroed request, the call gets it by pointer, and the tests
// then read hInstApp and hProcess from the same object. One test follows a process from its start
// through its termination, the other covers refused starts and a start without the handle mask.
SHELLEXECUTEINFOA StartInfo(const char* file, const char* parameters, ULONG mask) {
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = mask;
  info.lpVerb = "open";
  info.lpFile = file;
  info.lpParameters = parameters;
  return info;
}

TEST(ShellExecuteEx, GivesTheStartedProcessAndItsStartLine) {
  SHELLEXECUTEINFOA info = StartInfo("/bin/sleep", "30", SEE_MASK_NOCLOSEPROCESS);
  ASSERT_TRUE(ShellExecuteExA(&info));
  EXPECT_GT(info.hInstApp, 32u);
  ASSERT_NE(info.hProcess, 0u);
  std::string line;
  ASSERT_TRUE(GetProcessStartLine(info.hProcess, &line));
  EXPECT_EQ(line, "30");
  // A zero timeout only polls. WAIT_TIMEOUT shows that sleep is still running, so it is
  // TerminateProcess below that ends it.
  EXPECT_EQ(WaitForSingleObject(info.hProcess, 0), WAIT_TIMEOUT);
  ASSERT_TRUE(TerminateProcess(info.hProcess, 0));
  EXPECT_EQ(WaitForSingleObject(info.hProcess, 10000), WAIT_OBJECT_0);
  // Ended: its id may name another process by now.
  EXPECT_FALSE(GetProcessStartLine(info.hProcess, &line));
  CloseHandle(info.hProcess);
}

TEST(ShellExecuteEx, FailuresAndStartsWithoutAHandle) {
  SHELLEXECUTEINFOA missing = StartInfo("/nonexistent/program", "", SEE_MASK_NOCLOSEPROCESS);
  EXPECT_FALSE(ShellExecuteExA(&missing));
  EXPECT_EQ(missing.hInstApp, static_cast<HINSTANCE>(SE_ERR_FNF));
  EXPECT_EQ(missing.hProcess, 0u);
  SHELLEXECUTEINFOA plain = StartInfo("/bin/true", "", 0);
  EXPECT_TRUE(ShellExecuteExA(&plain));
  EXPECT_EQ(plain.hProcess, 0u);
  SHELLEXECUTEINFOA badSize = StartInfo("/bin/true", "", 0);
  // Any program would do here: the size 3 does not match the structure, so the call fails although
  // /bin/true can be started.
  badSize.cbSize = 3;
  EXPECT_FALSE(ShellExecuteExA(&badSize));
  std::string line;
  EXPECT_FALSE(GetProcessStartLine(0, &line));
}

}  // namespace
