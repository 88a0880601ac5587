/*
 * Checks the small helpers for URL text, program folders, time, strings and monitors through
 * tables of inputs and expected results. Failure is reported in several ways: UrlDecode and
 * TimeToSystemTime return 0, TimeToString returns an empty text, and the text predicates answer
 * false for null. The time test needs a fixed zone, which a scope object sets and puts back, and
 * the monitor test replaces the monitor set the helpers read.
 */
#include "core/SystemHelpers.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "winapi/MonitorSet.h"
#include "winapi/winuser.h"

namespace {
// The GBK encoding takes two bytes where UTF-8 takes three, so decoded text can be shorter than
// the byte count of its escapes.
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
    // Filling the buffer with 'x' makes a missing terminator visible, even for the empty input,
    // because the string would then run on into the filler.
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
  // The 16 bytes past the stated 2048 are guards, and the loop below fails if the decoder writes
  // even a terminator beyond the size it was given.
  std::vector<char> buf(2048 + 16, 'G');
  ASSERT_EQ(UrlDecode(line.c_str(), buf.data(), 2048), 1);
  EXPECT_EQ(std::strlen(buf.data()), 2047u);
  for (size_t i = 2048; i < buf.size(); ++i) ASSERT_EQ(buf[i], 'G');

  // A cut never splits a double-byte character.
  std::string chinese;
  for (int i = 0; i < 1500; ++i) chinese += "%E5%B9%B3";
  ASSERT_EQ(UrlDecode(chinese.c_str(), buf.data(), 2048), 1);
  // 2047 bytes are left beside the terminator. 1023 two-byte characters take 2046 of them, and the
  // last byte stays unused rather than holding half a character.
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

  // The running test binary is the one path known to exist here, so finding it in the returned
  // folder proves the folder is real and ends in a usable separator.
  std::string here = GetProgramFolder();
  ASSERT_FALSE(here.empty());
  EXPECT_EQ(here.back(), '/');
  EXPECT_TRUE(std::filesystem::exists(here + "kavrel_core_tests"));
}

// The test runs with TZ=Asia/Shanghai (UTC+8).
// The zone the expected texts are written in, for this test only.
class ShanghaiTime {
 public:
  // Remembers whether TZ was set at all, since unset and empty are different states for the
  // destructor to restore. tzset makes the C library take up the new value.
  ShanghaiTime() {
    const char* zone = std::getenv("TZ");
    had_ = zone != nullptr;
    if (had_) old_ = zone;
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
  }
  ~ShanghaiTime() {
    if (had_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  bool had_ = false;
  std::string old_;
};

TEST(TimeText, LocalTime) {
  ShanghaiTime zone;
  EXPECT_EQ(TimeToString(0), "1970-01-01 08:00:00");
  // 1700000000 is 22:13:20 UTC on 14 November, so the eight hours also carry the date over to the
  // 15th.
  EXPECT_EQ(TimeToString(1700000000), "2023-11-15 06:13:20");
  SYSTEMTIME st;
  ASSERT_EQ(TimeToSystemTime(0, st), 1);
  EXPECT_EQ(st.wDayOfWeek, 4);  // a Thursday
  EXPECT_EQ(st.wMilliseconds, 0);
  // The year of this value does not fit the calendar fields, so both conversions must report
  // failure instead of a wrapped date.
  EXPECT_EQ(TimeToString(INT64_MAX), "");
  EXPECT_EQ(TimeToSystemTime(INT64_MAX, st), 0);
}

TEST(TextHelpers, Table) {
  std::string path = "C:\\\\a\\b";
  ReplaceAll(path, "\\", "/");
  // Each backslash is replaced one for one, so the doubled separator stays doubled, unlike in
  // NormaliseProgramFolder, which collapses it.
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
  // The empty text counts as not numeric, and neither a sign nor a leading space is accepted.
  for (const char* no : {"", "-1", "1a", " 1"}) EXPECT_FALSE(IsAllDigits(no)) << no;
  EXPECT_FALSE(IsAllDigits(nullptr));
  EXPECT_EQ(IntToString(-42), "-42");
}

TEST(SystemHelpers, MonitorRectOfThePointOrTheCursor) {
  const RECT monitors[] = {{0, 0, 1920, 1080}, {1920, -200, 3200, 824}};
  const RECT work[] = {{0, 0, 1920, 1040}, {1920, -200, 3200, 800}};
  ASSERT_TRUE(SetMonitorSet(monitors, work, 2));
  struct Case {
    POINT point;
    RECT expected;
  } cases[] = {
      {{10, 10}, monitors[0]},
      {{2000, 700}, monitors[1]},   // inside, below the second work area: the full rectangle
      {{5000, -900}, monitors[1]},  // outside every monitor: the nearest
      {{-50, 500}, monitors[0]},
  };
  for (const Case& c : cases) {
    RECT out{};
    GetMonitorRect(out, &c.point);
    EXPECT_TRUE(EqualRect(&out, &c.expected)) << c.point.x << "," << c.point.y;
  }
  // The call without a point falls back to the cursor. (2500, 0) lies on the second monitor, whose
  // top edge is at -200.
  ASSERT_TRUE(SetCursorPos(2500, 0));
  RECT out{};
  GetMonitorRect(out);
  EXPECT_TRUE(EqualRect(&out, &monitors[1]));
  const RECT one[] = {{0, 0, 1920, 1080}};
  SetMonitorSet(one, nullptr, 1);
}
