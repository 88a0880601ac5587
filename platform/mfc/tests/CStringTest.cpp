/*
 * Checks the string class against GBK text, where the second byte of a character can have the
 * value of an ASCII letter or a backslash. Searching, replacing, removing and case changes have to
 * walk whole characters, while positions and lengths stay byte counts. The remaining cases pin
 * down how out-of-range arguments are clamped and how formatted and raw-buffer writes end up in
 * the string.
 */
#include <gtest/gtest.h>

#include "mfc/CString.h"

namespace {

// "中文" in GBK: D6 D0 CE C4. "\x81\x5C" is a double-byte character whose
// trail byte is a backslash, "\x81\x41" one whose trail byte is 'A'.
const char kGbk[] = "\xD6\xD0\xCE\xC4";

TEST(CStringTest, FindStepsOverDoubleByteCharacters) {
  struct Case {
    const char* text;
    const char* sub;
    int start;
    int expected;
  } cases[] = {
      {"abcabc", "c", 0, 2},        {"abcabc", "c", 3, 5},       {"abc", "x", 0, -1},
      {"a\x81\x5C\\b", "\\", 0, 3}, {"\x81\x41" "A", "A", 0, 2}, {"abc", "", 1, 1},
      {"abc", "a", 4, -1},          {"abc", "a", -1, -1},
  };
  for (const auto& c : cases) {
    // Results are byte offsets: in "a\x81\x5C\\b" the 5C at offset 2 is a trail byte, so the first
    // real backslash is at 3. An empty search text matches at the start position, while a start of
    // 4 in a three-byte text, or a negative one, gives -1.
    EXPECT_EQ(CString(c.text).Find(c.sub, c.start), c.expected) << c.text << " / " << c.sub;
  }
  EXPECT_EQ(CString("a\x81\x5C\\b").ReverseFind('\\'), 3);
  EXPECT_EQ(CString("path\\to\\file").ReverseFind('\\'), 7);
}

TEST(CStringTest, MidLeftRightClampToTheText) {
  CString s("abcdef");
  EXPECT_EQ(s.Mid(2), "cdef");
  EXPECT_EQ(s.Mid(2, 2), "cd");
  EXPECT_EQ(s.Mid(10), "");
  // A negative start counts as 0 and the count is not shortened by it, so two characters still
  // come back.
  EXPECT_EQ(s.Mid(-3, 2), "ab");
  EXPECT_EQ(s.Left(3), "abc");
  EXPECT_EQ(s.Left(99), "abcdef");
  EXPECT_EQ(s.Right(2), "ef");
  EXPECT_EQ(s.Right(-1), "");
}

TEST(CStringTest, ReplaceAndRemoveKeepTrailBytes) {
  CString s("a\x81\x5C\\b\\");
  EXPECT_EQ(s.Replace('\\', '/'), 2);
  // The backslashes at offsets 3 and 5 change; the one at 2 belongs to the double-byte character.
  EXPECT_EQ(s, "a\x81\x5C/b/");
  CString t("x--y--z");
  EXPECT_EQ(t.Replace("--", "+"), 2);
  EXPECT_EQ(t, "x+y+z");
  EXPECT_EQ(t.Replace("", "q"), 0);
  // The literal is split because a hex escape takes in every hex digit that follows, and 'A' and
  // 'b' are hex digits.
  CString u("\x81\x41" "AbA");
  EXPECT_EQ(u.Remove('A'), 2);
  EXPECT_EQ(u, "\x81\x41" "b");
}

TEST(CStringTest, TrimAndCase) {
  CString s("  \t hi there \r\n");
  EXPECT_EQ(s.Trim(), "hi there");
  CString g(std::string(" ") + kGbk + " ");
  EXPECT_EQ(g.Trim(), kGbk);
  CString x("xxabcxx");
  EXPECT_EQ(x.Trim('x'), "abc");
  CString m("\x81\x41" "AbC");
  // Lowering byte by byte would turn the trail byte 41 into 61 and so make a different character;
  // the next check is the reverse case.
  EXPECT_EQ(CString(m).MakeLower(), "\x81\x41" "abc");
  EXPECT_EQ(CString("\x81\x61" "abc").MakeUpper(), "\x81\x61" "ABC");
  EXPECT_EQ(CString("ABC").CompareNoCase("abc"), 0);
  EXPECT_LT(CString("abc").Compare("abd"), 0);
}

TEST(CStringTest, FormatBuffersAndOperators) {
  CString s;
  s.Format("%d-%s-%05.1f", 42, "x", 3.14159);
  // %05.1f rounds to "3.1" and pads it with zeros to five characters, "003.1".
  EXPECT_EQ(s, "42-x-003.1");
  s.AppendFormat("[%c]", 'z');
  EXPECT_EQ(s, "42-x-003.1[z]");
  CString b;
  std::snprintf(b.GetBuffer(32), 32, "%s", "written");
  // The text was written behind the string's back, so ReleaseBuffer has to take the new length
  // from the terminator: 7 for "written".
  b.ReleaseBuffer();
  EXPECT_EQ(b.GetLength(), 7);
  CString n(nullptr);
  EXPECT_TRUE(n.IsEmpty());
  EXPECT_EQ(CString("a") + "b" + CString("c") + 'd', "abcd");
  EXPECT_TRUE(CString("a") < CString("b"));
  EXPECT_TRUE("abc" == CString("abc"));
  EXPECT_NE(CString("abc"), "abd");
}

}  // namespace
