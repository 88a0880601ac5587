/*
 * Checks that a match overwrites the group, even with nothing, and that a failure keeps it.
 */
#include <gtest/gtest.h>
#include <tolkrin/tolkrin.h>

#include <string>

TEST(Tolkrin, FirstGroupOfFirstMatch) {
  const std::string page =
      "HTTP/1.1 200 OK\r\nSet-Cookie: JSESSIONID=abc123; Path=/cas\r\n\r\n"
      "<input name=\"lt\" value=\"LT-1\"/><input name=\"lt\" value=\"LT-2\"/>";
  std::string group = "old";
  EXPECT_TRUE(SRegex_Search(page, "Set-Cookie: (JSESSIONID=[^;]+)", group, 0));
  EXPECT_EQ(group, "JSESSIONID=abc123");
  EXPECT_TRUE(SRegex_Search(page, "name=\"lt\" value=\"([^\"]+)\"", group, 0));
  EXPECT_EQ(group, "LT-1");
  // The group still holds LT-1 here, so the empty result shows that it was cleared.
  EXPECT_TRUE(SRegex_Search(page, "[0-9]", group, 0));
  EXPECT_EQ(group, "");
}

TEST(Tolkrin, NoMatchOrBadPatternLeavesTheGroup) {
  std::string group = "old";
  EXPECT_FALSE(SRegex_Search("abc", "Set-Cookie: (CASTGC=[^\\;]+)", group, 0));
  EXPECT_FALSE(SRegex_Search("abc", "([a-", group, 0));
  // This pattern does match, so only the nonzero options can make the call fail.
  EXPECT_FALSE(SRegex_Search("abc", "(b)", group, 1));
  EXPECT_EQ(group, "old");
  // C3 DC is not valid UTF-8; the search still matches, byte by byte.
  EXPECT_TRUE(SRegex_Search("a\xC3\xDC" "b", "[^A-Za-z0-9]", group, 0));
}
