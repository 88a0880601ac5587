// The record list, its advice and its save text, and path normalising.
#include <gtest/gtest.h>

#include "DebugRecords.h"
#include "Gbk.h"
#include "NormalizePath.h"

namespace {

// Levels outside 0 to 2 part the list from the save text: the list shows 3 as an error and -1 as
// information, while the save text leaves the word out for both.
TEST(DebugRecords, RowsAreNewestFirstAndLevelsGetTheirWords) {
  DebugRecords records;
  struct Case { int level; const char8_t* listWord; const char8_t* fileWord; } cases[] = {
      {0, u8"信息", u8"信息 "}, {1, u8"警告", u8"警告 "}, {2, u8"错误", u8"错误 "},
      {3, u8"错误", u8""},       {-1, u8"信息", u8""},
  };
  for (const Case& c : cases) records.AddMessage(c.level, 0, "t" + std::to_string(c.level), "d");
  ASSERT_EQ(records.rows().size(), 5u);
  // The first record added is at the back with key 0, the fifth at the front with key 4.
  EXPECT_EQ(records.rows().back().key, 0);
  EXPECT_EQ(records.rows().back().number, "0");
  EXPECT_EQ(records.rows().front().key, 4);
  std::string expected;
  for (int i = 0; i < 5; ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(DebugRecords::LevelWord(c.level), Gbk(c.listWord)) << c.level;
    // Key and insertion order agree here, so i serves as the key. Code 0 has no advice, and the
    // detail follows the text directly.
    expected += std::to_string(i) + " " + Gbk(c.fileWord) + "t" + std::to_string(c.level) + "\r\nd\r\n\r\n";
  }
  EXPECT_EQ(records.SaveText(), expected);
}

TEST(DebugRecords, AdviceGoesAboveTheDetailAndAfterAClearKeysStartAgain) {
  DebugRecords records;
  records.PutAdvice(3, "advice three");
  records.AddMessage(2, 3, "first", "detail one");
  EXPECT_EQ(records.DetailText(0), "advice three\r\n\r\ndetail one");
  records.AddNote(0, "note");  // no record of its own: not saved
  // In the save text a single line break follows the advice, where the detail box has a blank
  // line.
  EXPECT_EQ(records.SaveText(), "0 " + Gbk(u8"错误 ") + "first\r\nadvice three\r\ndetail one\r\n\r\n");
  records.AddMessage(0, 5, "second", "detail two");
  records.Clear();
  EXPECT_TRUE(records.rows().empty());
  // The new record takes key 0 and replaces "detail one"; key 1 has not been given out again, so
  // its old record can still be read.
  EXPECT_EQ(records.AddMessage(1, 9, "again", "new detail"), 0);
  EXPECT_EQ(records.DetailText(0), "new detail");
  EXPECT_EQ(records.DetailText(1), "detail two");  // kept until replaced
  EXPECT_EQ(records.DetailText(7), "");
}

TEST(DebugRecords, TheShippedConfigurationGivesAdviceForTheWorkerCodes) {
  DebugRecords records;
  records.PutAdvice(2, "built in");
  records.LoadAdviceMap(GetProgramFolder() + "/DbgCodeConfig.xml", GetProgramFolder() + "/advice/");
  for (int code : {3, 6, 7}) EXPECT_NE(records.AdviceFor(code), nullptr) << code;
  // Holds only while the shipped configuration has no entry for code 2, as a loaded entry would
  // replace this one.
  EXPECT_EQ(*records.AdviceFor(2), "built in");
  // A failed load must leave the entries of the earlier one in place.
  records.LoadAdviceMap("/nonexistent/DbgCodeConfig.xml", "/nonexistent/");
  EXPECT_NE(records.AdviceFor(3), nullptr);
}

// The cases pair ordinary folders, which lose the final separator, with roots, which keep it.
TEST(NormalizePath, Cases) {
  struct Case { const char* in; const char* out; } cases[] = {
      {"C:\\Program Files\\Kavrel\\", "C:/Program Files/Kavrel"},
      {"\\\\server\\share\\dir\\", "\\\\server\\share/dir"},
      {"/opt//kavrel/./bin/.", "/opt/kavrel/bin"},
      {"./bin/", "bin"},
      {"/.", "/"},
      {"C:/.", "C:/"},
      {"C:\\", "C:/"},
      {"/", "/"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(NormalizePath(c.in), c.out) << c.in;
  // A null path counts as an empty one.
  EXPECT_EQ(NormalizePath(nullptr), "");
}

}  // namespace
