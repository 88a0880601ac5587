// The time-range checks, in order, at their edges.
#include <gtest/gtest.h>

#include <string>

#include "playback/TimeSelectCheck.h"

// CheckTimeSelection returns null for a usable span, otherwise the text of the first rule broken:
// both times set, begin before end, at least 5 s, at most 86400 s.
TEST(TimeSelectCheck, ChecksRunInOrderWithTheirTexts) {
  constexpr int64_t t = 1425657600;
  const struct {
    int64_t begin, end;
    const char* text;
  } cases[] = {
      {0, t, "请选择开始和结束时间!"},
      {t, 0, "请选择开始和结束时间!"},
      {t, t, "开始时间必须小于结束时间!"},  // order before length
      {t + 10, t, "开始时间必须小于结束时间!"},
      {t, t + 4, "选择的录像时间太短!"},
      {t, t + 5, nullptr},
      {t, t + 86400, nullptr},
      {t, t + 86401, "选择的录像时间过长!"},
  };
  for (const auto& c : cases) {
    const char* got = CheckTimeSelection(c.begin, c.end);
    if (c.text == nullptr) {
      EXPECT_EQ(got, nullptr) << c.end - c.begin;
    } else {
      // Stops here on null, since building a std::string from it is undefined.
      ASSERT_NE(got, nullptr) << c.end - c.begin;
      EXPECT_EQ(std::string(got), c.text) << c.end - c.begin;
    }
  }
}
