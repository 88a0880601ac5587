// Ending a recorded instance: only a process whose image is the client's.
#include <gtest/gtest.h>

#include "KavrelSandbox.h"
#include "app/MainUIApp.h"

// Runs a sleeping program under four file names, asks the app to end each copy, and checks that
// the name alone decides.
TEST(TerminateProcessTest, OnlyTheClientsImageIsEnded) {
  KavrelSandbox box;
  CMainUIApp app;
  struct Case {
    const char* name;
    bool ended;
  } cases[] = {{"Kavrel", true}, {"KAVREL.exe", true}, {"sleeper", false}, {"Kavrel2", false}};
  for (const Case& c : cases) {
    const pid_t pid = box.StartCopy("/bin/sleep", c.name, {"60"});
    ASSERT_TRUE(box.WaitFor([&] { return KavrelSandbox::IsAlive(pid); }));
    app.TerminateProcessById(pid);
    // WaitExit gives -1 while the process still runs, so a spared copy is watched for 300 ms.
    EXPECT_EQ(box.WaitExit(pid, c.ended ? 10000 : 300) != -1, c.ended) << c.name;
  }
  app.TerminateProcessById(0);
  app.TerminateProcessById(static_cast<int>(getpid()));  // never itself
  SUCCEED();
}
