// The mode a launch line chooses, the names of its instance objects, and the
// decoding of the command line.
#include <gtest/gtest.h>

#include "app/LaunchMode.h"
#include "app/MainUIApp.h"
#include "common/StringConv.h"

TEST(LaunchModeTest, TheLineChoosesTheModeAndItsNames) {
  struct Case {
    const char* line;
    int miniUIEnable;
    int compact, multiMini, embedded;
    const char* mutex;
    const char* lock;
    const char* block;
  } cases[] = {
      {"Q://VersionTag:KETMO2.0;CamList:c1,c2;", 0, 0, 0, 0, "Ferrowind", "g_MainUI_Mutex",
       "g_MainUI_SharedMemery_Main"},
      {"Q://VersionTag:KETMO2.0;ParentWnd:66048;CamList:c1,c2;", 0, 0, 0, 1,
       "g_MainUI_OCX_66048Client", "g_MainUI_OCX_66048_Mutex", "g_MainUI_OCX_66048_SharedMemery_Main"},
      {"Q://ParentWnd:7;CamList:c1,c2;", 0, 0, 0, 0, "Ferrowind", "g_MainUI_Mutex", "g_MainUI_SharedMemery_Main"},
      {"Q://x;ParentWnd:66049", 1, 1, 0, 1, "", "", ""},  // one camera and the compact setting on
      {"Q://MiniUI:1;CamList:c1;", 0, 1, 0, 0, "", "", ""},
      {"Q://MiniUI:1;CamList:c1,c2;", 0, 0, 1, 0, "Ferrowind", "g_MainUI_Mutex", "g_MainUI_SharedMemery_Main"},
      {"Q://MiniUI:1;CamList:c1;x,y", 0, 1, 0, 0, "", "", ""},  // the "," stands after the item
      {"Q://MiniUI:1;CamList:c1,c2", 0, 1, 0, 0, "", "", ""},   // no closing ";": empty item
      {"Q://CamList:c1;", 1, 1, 0, 0, "", "", ""},
      {"Q://CamList:c1;", 0, 0, 0, 0, "Ferrowind", "g_MainUI_Mutex", "g_MainUI_SharedMemery_Main"},
      {"Q://CamList:c1,c2;", 1, 0, 0, 0, "Ferrowind", "g_MainUI_Mutex", "g_MainUI_SharedMemery_Main"},
      {"MiniUI:1;CamList:c1;", 0, 0, 0, 0, "Ferrowind", "g_MainUI_Mutex", "g_MainUI_SharedMemery_Main"},
  };
  for (const Case& c : cases) {
    int asked = 0;
    const LAUNCH_MODE mode = CLaunchMode::Choose(c.line, [&] {
      ++asked;
      return c.miniUIEnable;
    });
    const INSTANCE_NAMES names = CLaunchMode::Names(mode);
    EXPECT_EQ(mode.compact, c.compact) << c.line;
    EXPECT_EQ(mode.multiMini, c.multiMini) << c.line;
    EXPECT_EQ(mode.embedded, c.embedded) << c.line;
    EXPECT_EQ(asked, mode.configLoaded ? 1 : 0) << c.line;
    EXPECT_EQ(names.singleMutex, c.mutex) << c.line;
    EXPECT_EQ(names.lockMutex, c.lock) << c.line;
    EXPECT_EQ(names.sharedBlock, c.block) << c.line;
  }
}

TEST(LaunchModeTest, TheCommandLineIsDecodedOnlyBehindAPercentSign) {
  struct Case {
    const char* raw;
    std::string decoded;
  } cases[] = {
      {"\"/opt/k/Kavrel\" qorkavrel://VersionTag:KETMO2.0;name:%E4%B8%AD+1;", "/opt/k/Kavrel qorkavrel://VersionTag:KETMO2.0;name:" + Utf8ToAnsi("中") + " 1;"},
      {"\"a+b\" x", "a+b x"},  // no "%": kept as it is, quotes gone
      {"%41BC", "%41BC"},      // a "%" at index 0 does not count
      {"x%4", "x%4"},          // a cut escape stays as written
  };
  for (const Case& c : cases) EXPECT_EQ(CMainUIApp::DecodeCmdLine(c.raw), c.decoded) << c.raw;
}
