#include "core/SystemHelpers.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {
const std::string kGbkPing = "\xc6\xbd";  // 平
}

TEST(UrlDecode, Table) {
  struct Case {
    const char* in;
    std::string out;
  } cases[] = {
      {"a+b", "a b"},
      {"%E5%B9%B3", kGbkPing},  // 平 in UTF-8 arrives as GBK
      {"%e5%b9%b3x", kGbkPing + "x"},
      {"VersionTag%3AKETMO2.0%3B", "VersionTag:KETMO2.0;"},
      {"%22q%22", "\"q\""},
      {"ends%4", "ends%4"},  // "%" among the last two characters stays
      {"ends%", "ends%"},
      {"", ""},
  };
  for (const auto& c : cases) {
    char out[2048];
    std::memset(out, 'x', sizeof out);
    ASSERT_EQ(UrlDecode(c.in, out, sizeof out), 1) << c.in;
    EXPECT_EQ(std::string(out), c.out) << c.in;
  }
}

TEST(UrlDecode, BadArgumentsAndOverLongLines) {
  char out[16];
  EXPECT_EQ(UrlDecode(nullptr, out, sizeof out), 0);
  EXPECT_EQ(UrlDecode("a", nullptr, 4), 0);
  EXPECT_EQ(UrlDecode("a", out, 0), 0);

  // 3000 decoded bytes into a 2048-byte buffer: cut inside it, zero-terminated.
  std::string line(3000, 'a');
  std::vector<char> buf(2048 + 16, 'G');
  ASSERT_EQ(UrlDecode(line.c_str(), buf.data(), 2048), 1);
  EXPECT_EQ(std::strlen(buf.data()), 2047u);
  for (size_t i = 2048; i < buf.size(); ++i) ASSERT_EQ(buf[i], 'G');

  // A cut never splits a double-byte character.
  std::string chinese;
  for (int i = 0; i < 1500; ++i) chinese += "%E5%B9%B3";
  ASSERT_EQ(UrlDecode(chinese.c_str(), buf.data(), 2048), 1);
  EXPECT_EQ(std::strlen(buf.data()), 2046u);
}

TEST(ProgramFolder, Normalisation) {
  struct Case {
    const char* path;
    const char* folder;
  } cases[] = {
      {"C:\\Program Files\\Qor\\Kavrel.exe", "C:/Program Files/Qor/"},
      {"\\\\server\\share\\dir\\Kavrel.exe", "\\\\server\\share/dir/"},
      {"C:\\\\a//b\\Kavrel.exe", "C:/a/b/"},
      {"C:/a/./b/./Kavrel.exe", "C:/a/b/"},
      {"./bin/Kavrel", "bin/"},
      {"C:\\Kavrel.exe", "C:/"},
      {"/opt/kavrel/bin/Kavrel", "/opt/kavrel/bin/"},
      {"Kavrel.exe", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(NormaliseProgramFolder(c.path), c.folder) << c.path;

  std::string here = GetProgramFolder();
  ASSERT_FALSE(here.empty());
  EXPECT_EQ(here.back(), '/');
  EXPECT_TRUE(std::filesystem::exists(here + "kavrel_core_tests"));
}

// The test runs with TZ=Asia/Shanghai (UTC+8).
TEST(TimeText, LocalTime) {
  EXPECT_EQ(TimeToString(0), "1970-01-01 08:00:00");
  EXPECT_EQ(TimeToString(1700000000), "2023-11-15 06:13:20");
  SYSTEMTIME st;
  ASSERT_EQ(TimeToSystemTime(0, st), 1);
  EXPECT_EQ(st.wDayOfWeek, 4);  // a Thursday
  EXPECT_EQ(st.wMilliseconds, 0);
  EXPECT_EQ(TimeToString(INT64_MAX), "");
  EXPECT_EQ(TimeToSystemTime(INT64_MAX, st), 0);
}

TEST(TextHelpers, Table) {
  std::string path = "C:\\\\a\\b";
  ReplaceAll(path, "\\", "/");
  EXPECT_EQ(path, "C://a/b");
  std::string grow = "aa";
  ReplaceAll(grow, "a", "aa");  // the inserted text is never searched again
  EXPECT_EQ(grow, "aaaa");

  EXPECT_STREQ(GetInvalidNameChars(), "\\/:*?\"<|'%>");
  EXPECT_EQ(std::strlen(GetInvalidNameChars()), 11u);
  for (const char* bad : {"50%", "it's", "a/b", "a>b", "\"q\""}) EXPECT_TRUE(HasInvalidNameChar(bad)) << bad;
  EXPECT_FALSE(HasInvalidNameChar("preset 1"));
  EXPECT_FALSE(HasInvalidNameChar(nullptr));

  EXPECT_TRUE(IsAllDigits("0123"));
  for (const char* no : {"", "-1", "1a", " 1"}) EXPECT_FALSE(IsAllDigits(no)) << no;
  EXPECT_FALSE(IsAllDigits(nullptr));
  EXPECT_EQ(IntToString(-42), "-42");
}
