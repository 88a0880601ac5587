// The expected texts are Beijing time (UTC+8, no daylight saving): the
// zone is set here, whatever the environment the tests run in gives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "storesvc/TimeHelpers.h"

using namespace storesvc;

namespace {

class ShanghaiZone : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
  }
};

::testing::Environment* const kZone = ::testing::AddGlobalTestEnvironment(new ShanghaiZone);

}  // namespace

TEST(TimeHelpers, TimeToTextRangeEnds) {
  struct Case {
    int64_t seconds;
    const char* text;
  } cases[] = {{0, "1970-01-01T08:00:00.000"},
               {1399331289, "2014-05-06T07:08:09.000"},
               {kLastTime, "3001-01-01T15:59:59.000"},
               {-1, ""},
               {kLastTime + 1, ""}};
  for (const auto& c : cases) EXPECT_EQ(timeToText(c.seconds), c.text) << c.seconds;
}

// The storage services write local time with a "Z"; it is read as local time.
TEST(TimeHelpers, TextToTime) {
  struct Case {
    const char* text;
    int64_t seconds;
  } cases[] = {{"2014-05-06T07:08:09.000Z", 1399331289},
               {"2014-05-06T07:08:09", 1399331289},
               {"2014-05-06T25:61:61.000Z", 1399305600},  // out-of-range clock fields become 0
               {"2014", 1385740800},                      // month 0, day 0: 30 November 2013
               {"", 0},
               {"abc", 0},
               {"1970-01-01T08:00:00.000Z", 0},
               {"3001-01-01T15:59:59.000Z", kLastTime},
               {"3001-01-01T16:00:00.000Z", 0},
               {"-99999999999--99999999999-1T1:1:1", 0},
               {"99999999999-1-1T1:1:1", 0}};
  for (const auto& c : cases) EXPECT_EQ(textToTime(c.text), c.seconds) << c.text;
}

TEST(TimeHelpers, RoundTripAndLongText) {
  EXPECT_EQ(textToTime(timeToText(1399331289) + "Z"), 1399331289);
  // Only the first 255 characters are looked at.
  EXPECT_EQ(textToTime("2014-05-06T07:08:09" + std::string(400, ' ')), 1399331289);
  EXPECT_EQ(makeLocalTime(7, 8, 9, 2014, 5, 6), 1399331289);
}
