// The worker writes only into the client's configured folders or beneath them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "SnapFolderRule.h"

namespace {

// The configured folder is given without a trailing slash, yet each answer ends in one. A request
// outside that folder, or one with ".." as a whole path part, falls back to the configured folder,
// while "a..b" is an ordinary name and passes.
TEST(SnapFolderRule, OnlyTheConfiguredFolderOrOneBeneathIt) {
  struct Case {
    const char* asked;
    const char* used;
  } cases[] = {
      {"/data/pic/", "/data/pic/"},
      {"/data/pic", "/data/pic/"},
      {"\\data\\pic\\cam1", "/data/pic/cam1/"},
      {"/data/pic/cam1/", "/data/pic/cam1/"},
      {"/data/pic/../../etc/", "/data/pic/"},
      {"/data/pic/..", "/data/pic/"},
      {"/data/picture/", "/data/pic/"},  // a sibling that shares the prefix
      {"/tmp/", "/data/pic/"},
      {"", "/data/pic/"},
      {"/data/pic/a..b/", "/data/pic/a..b/"},
  };
  for (const Case& c : cases) EXPECT_EQ(AllowedFolder(c.asked, "/data/pic"), c.used) << c.asked;
}

TEST(SnapFolderRule, TheFoldersAreReadFromTheClientsSettingsFile) {
  namespace fs = std::filesystem;
  // The process id keeps test runs at the same time out of each other's folders.
  const fs::path client = fs::temp_directory_path() / ("snap-folder-rule-" + std::to_string(getpid()));
  fs::create_directories(client / "Vellicor");
  // Only the path matters, as the program file is never created. The settings file goes one level
  // above the program's own folder.
  const std::string program = (client / "Vellicor" / "Vellicor").string();

  // No settings file: the client's own defaults.
  SNAP_FOLDERS folders = ReadSnapFolders(program);
  EXPECT_EQ(folders.picture, "C:/Kavrel/PlatPlayer/Picture/");
  EXPECT_EQ(folders.record, "C:/Kavrel/PlatPlayer/Record/");

  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is read.
  std::ofstream(client / "KavrelConfig.xml")
      << "<KavrelConfig><MiniUIConfig><MiniUIEnable>1</MiniUIEnable></MiniUIConfig><SnapConfig>"
         "<PicPath>D:\\pics</PicPath><PicFormat>JPEG</PicFormat><RecPath>/data/clips</RecPath>"
         "</SnapConfig></KavrelConfig>";
  folders = ReadSnapFolders(program);
  EXPECT_EQ(folders.picture, "D:/pics/");
  EXPECT_EQ(folders.record, "/data/clips/");
  fs::remove_all(client);
}

}  // namespace
