/*
 * Checks the text lookup through the C++ functions and through the loadable module. Chinese
 * answers are turned from GBK into UTF-8 before they are compared. The language table is shared
 * state that outlives a test, so the tests that change the language or folder set zh_CN again at
 * the end.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "codepage/codepage.h"
#include "polvenna/Polvenna.h"
#include "winapi/exports.h"

namespace {

TEST(PolvennaTest, ChineseIsTheDefaultAndMissingKeysComeBackAsThemselves) {
  // Sets the language outright, so KAVREL_UI_LANG in the environment cannot change the result.
  Polvenna_SetLanguage("zh_CN");
  EXPECT_EQ(Polvenna_GetLanguage(), "zh_CN");
  std::string out;
  EXPECT_EQ(codepage::GbkToUtf8(Polvenna_GetText(out, "LAN_BTN_CANCEL")), "取消");
  EXPECT_EQ(codepage::GbkToUtf8(Polvenna_Text("LANTW_MSG_GET_TVWALL_FAILED")), "获取电视墙失败");
  EXPECT_EQ(Polvenna_Text("NO_SUCH_KEY"), "NO_SUCH_KEY");
  EXPECT_EQ(Polvenna_Text(nullptr), "");
}

TEST(PolvennaTest, EveryLanguageHasEveryKeyTheWallCodeAsksFor) {
  const char* keys[] = {"LAN_BTN_CANCEL", "LAN_TOOLBAR_CLOSE", "LAN_TOOLBAR_PAUSE", "LAN_TOOLBAR_PLAY",
                        "LANTW_JOINT", "LANTW_LOGIC_DLP_NOT_EXIST", "LANTW_LOGIC_MONITOR_NOT_EXIST",
                        "LANTW_LY_TIPS_ALARM_HIGH", "LANTW_LY_TIPS_ALARM_MID", "LANTW_LY_TIPS_ALARM_LOW",
                        "LANTW_LY_TIPS_ALARM_UNKNOWN", "LANTW_LY_TIPS_CYCLE", "LANTW_LY_TIPS_DESKTOP",
                        "LANTW_LY_TIPS_PLAN_PB", "LANTW_LY_TIPS_PLAYBACK", "LANTW_LY_TIPS_PREVIEW",
                        "LANTW_LY_TIPS_SOUND", "LANTW_MSG_CONNENT_SERVER_FAILED", "LANTW_MSG_GET_TVWALL_FAILED"};
  for (const char* lang : {"zh_CN", "en_US"}) {
    Polvenna_SetLanguage(lang);
    // A missing key comes back as itself, so a text equal to its key means the file lacks it.
    for (const char* key : keys) EXPECT_NE(Polvenna_Text(key), key) << lang << " " << key;
  }
  Polvenna_SetLanguage("en_US");
  EXPECT_EQ(Polvenna_Text("LAN_TOOLBAR_PLAY"), "Play");
  Polvenna_SetLanguage("zh_CN");
}

TEST(PolvennaTest, LanguageNamesNeverLeaveTheFolder) {
  char dir[] = "/tmp/polvennaXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string sub = std::string(dir) + "/Language";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // language is switched.
  std::ofstream(std::string(dir) + "/evil.lng") << "LAN_BTN_CANCEL=evil\n";
  // The name holds . and /, which no language name may, so it is replaced as a whole by zh_CN.
  Polvenna_SetLanguage("../evil", sub.c_str());
  EXPECT_EQ(Polvenna_GetLanguage(), "zh_CN");
  EXPECT_EQ(Polvenna_Text("LAN_BTN_CANCEL"), "LAN_BTN_CANCEL");  // no file in sub
  std::remove((std::string(dir) + "/evil.lng").c_str());
  rmdir(dir);
  Polvenna_SetLanguage("zh_CN");
}

TEST(PolvennaTest, LoadableModuleAnswersOrdinalOne) {
  // By its full path: under the address sanitizer dlopen does not search
  // the program's run path.
  char exe[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
  std::string folder(exe);
  folder.resize(folder.rfind('/'));
  void* module = dlopen((folder + "/libPolvenna.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  using Lookup = std::string& (*)(std::string&, const char*);
  // The cast is unchecked: Lookup has to match the signature of PolvennaLookup in the module.
  auto lookup = reinterpret_cast<Lookup>(KavrelFindOrdinal(module, 1));
  ASSERT_NE(lookup, nullptr);
  std::string out;
  EXPECT_EQ(codepage::GbkToUtf8(lookup(out, "LAN_TOOLBAR_PAUSE")), "暂停");
  EXPECT_EQ(lookup(out, "MISSING_KEY"), "MISSING_KEY");
  dlclose(module);
}

}  // namespace
