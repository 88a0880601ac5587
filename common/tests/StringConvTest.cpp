/*
 * Checks GBK, UTF-8 and wide string conversion, conversion into a fixed buffer, and URL escaping
 * against exact expected results.
 */
#include "common/StringConv.h"

#include <gtest/gtest.h>

#include "codepage/codepage.h"

TEST(StringConv, AnsiAndUtf8) {
  const char* gbk = "\xc6\xbd\xcc\xa8\xb2\xa5\xb7\xc5\xc6\xf7";
  EXPECT_EQ(AnsiToUtf8(gbk), "平台播放器");
  EXPECT_EQ(Utf8ToAnsi("平台播放器"), gbk);
  EXPECT_EQ(AnsiToWide(gbk), L"平台播放器");
  EXPECT_EQ(WideToUtf8(L"平台"), "平台");
  EXPECT_EQ(AnsiToUtf8(static_cast<const char*>(nullptr)), "");
  EXPECT_EQ(Utf8ToAnsi(static_cast<const char*>(nullptr)), "");
  EXPECT_EQ(AnsiToWide(nullptr), L"");
  EXPECT_EQ(WideToUtf8(nullptr), "");
  // 0xFF can never occur in UTF-8, so that one byte becomes a question mark and the z after it
  // survives.
  EXPECT_EQ(Utf8ToAnsi("a\xffz"), "a?z");
}

TEST(StringConv, ConvertCodePageCutsToTheBuffer) {
  char out[7];
  // The full text needs 10 GBK bytes. Seven bytes hold three whole characters and the terminator,
  // which the result 6 leaves out.
  EXPECT_EQ(ConvertCodePage("平台播放器", out, sizeof out, codepage::CP_UTF8, codepage::CP_GBK), 6);
  EXPECT_STREQ(out, "\xc6\xbd\xcc\xa8\xb2\xa5");
  EXPECT_EQ(ConvertCodePage(nullptr, out, sizeof out, codepage::CP_UTF8, codepage::CP_GBK), 0);
  EXPECT_EQ(ConvertCodePage("x", out, 0, codepage::CP_UTF8, codepage::CP_GBK), 0);
}

#include "common/UrlEncode.h"

TEST(UrlEncode, ReservedAndNonAsciiBytes) {
  EXPECT_EQ(UrlEncode("aZ09-._~"), "aZ09-._~");
  EXPECT_EQ(UrlEncode("a b&c=d/e?f#g+h%"), "a%20b%26c%3Dd%2Fe%3Ff%23g%2Bh%25");
  EXPECT_EQ(UrlEncode("\xc6\xbd"), "%C6%BD");
  EXPECT_EQ(UrlEncode(""), "");
}
