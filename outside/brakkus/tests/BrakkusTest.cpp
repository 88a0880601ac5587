/*
 * Checks the device table library through its C interface, against real table files. The fixture
 * gives each test its own temporary folder; a test writes a table there, loads it and then queries
 * abilities and names. The loaded table belongs to the process and outlives a test, so each test
 * loads its own before it asks.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "brakkus/brakkus.h"
#include "codepage/codepage.h"

namespace fs = std::filesystem;

class BrakkusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X's in place, so this must be a writable array.
    char pattern[] = "/tmp/brakkus-XXXXXX";
    folder_ = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(folder_); }
  void Write(const std::string& text) { std::ofstream(folder_ + "/BrakkusDeviceTable.xml") << text; }
  std::string folder_;
};

TEST_F(BrakkusTest, TableGivesAbilitiesAndNames) {
  // The blank in "1, 5" checks the list parsing, and the row with Type "x" must be skipped without
  // failing the load.
  Write("<?xml version=\"1.0\" encoding=\"UTF-8\"?><DeviceTypes>"
        "<Device Type=\"10001\" Name=\"网络摄像机\" Abilities=\"1, 5\"/>"
        "<Device Type=\"10002\" Name=\"编码器\" Abilities=\"1\"/>"
        "<Device Type=\"x\" Name=\"bad\" Abilities=\"5\"/></DeviceTypes>");
  ASSERT_EQ(0, Brakkus_Load(folder_.c_str()));
  struct Case {
    int type;
    int ability;
    int expected;
  } cases[] = {{10001, 5, 1}, {10001, 1, 1}, {10001, 2, 0}, {10002, 5, 0}, {99, 5, 0}};
  for (const Case& c : cases) EXPECT_EQ(c.expected, Brakkus_IsSupport(c.type, c.ability)) << c.type << "/" << c.ability;
  char name[BRAKKUS_NAME_SIZE];
  ASSERT_EQ(0, Brakkus_GetDeviceName(10001, name));
  EXPECT_EQ(codepage::Utf8ToGbk("网络摄像机"), name);
  EXPECT_EQ(-1, Brakkus_GetDeviceName(99, name));
  EXPECT_STREQ("", name);
}

TEST_F(BrakkusTest, MissingFileEmptiesTheTable) {
  Write("<DeviceTypes><Device Type=\"7\" Name=\"a\" Abilities=\"5\"/></DeviceTypes>");
  ASSERT_EQ(0, Brakkus_Load((folder_ + "/").c_str()));
  EXPECT_EQ(1, Brakkus_IsSupport(7, 5));
  // This folder does not exist, so the load fails, and type 7 from the first load must be gone.
  EXPECT_EQ(-1, Brakkus_Load((folder_ + "/none").c_str()));
  EXPECT_EQ(0, Brakkus_IsSupport(7, 5));
  EXPECT_EQ(-1, Brakkus_Load(nullptr));
}
