/*
 * Checks conversion between GBK, UTF-8 and wide text, and the copying of text into fixed-size char
 * fields. The two shared constants hold the same five characters, ten bytes in GBK and fifteen in
 * UTF-8, so one serves as input and the other as the expected result. Bad bytes are tried in both
 * modes, replaced in one and refused in the other. The field tests keep a guard byte behind the
 * field to catch a write past its end.
 */
#include "codepage/codepage.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace codepage;

namespace {
const std::string kGbk = "\xc6\xbd\xcc\xa8\xb2\xa5\xb7\xc5\xc6\xf7";  // 平台播放器
const std::string kUtf8 = "平台播放器";
}  // namespace

TEST(Codepage, ChineseRoundTrip) {
  EXPECT_EQ(GbkToUtf8(kGbk), kUtf8);
  EXPECT_EQ(Utf8ToGbk(kUtf8), kGbk);
  EXPECT_EQ(Utf8ToGbk(GbkToUtf8(kGbk + "abc\xa1\xa3")), kGbk + "abc\xa1\xa3");
  EXPECT_EQ(Utf8ToGbk("\xe2\x82\xac"), "\x80");  // the euro sign is one byte in code page 936
}

struct BadCase {
  const char* name;
  std::string in;
  unsigned from, to;
  std::string replaced;  // result in Replace mode
};

TEST(Codepage, InvalidAndUnmappableInput) {
  // The number of '?' depends on the fault: the cut sequence e5 b9 gives two, one per leftover
  // byte, while the emoji is valid UTF-8 and its four bytes give a single one.
  const BadCase cases[] = {
      {"utf8 stray continuation", "a\x80z", CP_UTF8, CP_GBK, "a?z"},
      {"utf8 cut at the end", "ab\xe5\xb9", CP_UTF8, CP_GBK, "ab??"},
      {"gbk lead byte cut at the end", kGbk.substr(0, 3), CP_GBK, CP_UTF8, "平?"},
      {"gbk invalid pair", "x\xff", CP_GBK, CP_UTF8, "x?"},
      {"emoji has no gbk form", "a\xf0\x9f\x98\x80" "b", CP_UTF8, CP_GBK, "a?b"},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_TRUE(Convert(c.in, c.from, c.to, out)) << c.name;
    EXPECT_EQ(out, c.replaced) << c.name;
    // out still holds the replaced text of the first call, so the check below shows that a strict
    // failure clears it.
    EXPECT_FALSE(Convert(c.in, c.from, c.to, out, ConvertMode::Strict)) << c.name;
    EXPECT_TRUE(out.empty()) << c.name;
  }
}

TEST(Codepage, UnknownCodePageFails) {
  std::string out = "keep";
  EXPECT_FALSE(Convert("abc", 12345, CP_UTF8, out));
  EXPECT_TRUE(out.empty());
}

TEST(Codepage, WideAndUtf16) {
  std::wstring w = ToWide(kGbk, CP_GBK);
  // Five characters, not ten bytes. ASSERT stops here on a mismatch because w[0] is read next.
  ASSERT_EQ(w.size(), 5u);
  EXPECT_EQ(w[0], L'平');
  EXPECT_EQ(FromWide(w, CP_UTF8), kUtf8);
  std::u16string u = ToUtf16(kUtf8, CP_UTF8);
  EXPECT_EQ(u, u"平台播放器");
  EXPECT_EQ(FromUtf16(u, CP_GBK), kGbk);
  // a character outside the basic plane takes a surrogate pair
  EXPECT_EQ(ToUtf16("\xf0\x9f\x98\x80", CP_UTF8).size(), 2u);
}

TEST(Codepage, ConvertIntoCutsAtCharacterBoundary) {
  char buf[8];
  std::memset(buf, 'x', sizeof buf);
  // 15 UTF-8 bytes; 7 fit, but only 6 make whole characters.
  EXPECT_EQ(ConvertInto(kGbk, CP_GBK, CP_UTF8, buf, sizeof buf), 6);
  EXPECT_STREQ(buf, "平台");
  char gbk[6];
  // Six bytes leave five for text; two GBK pairs take four, and a third would need six.
  EXPECT_EQ(ConvertInto(kUtf8, CP_UTF8, CP_GBK, gbk, sizeof gbk), 4);
  EXPECT_EQ(std::string(gbk), kGbk.substr(0, 4));
  // A size of 0 has no room even for the terminator, so the result is -1 and not a count of 0.
  EXPECT_EQ(ConvertInto("abc", CP_UTF8, CP_GBK, gbk, 0), -1);
  EXPECT_EQ(ConvertInto("abc", CP_UTF8, CP_GBK, nullptr, 4), -1);
}

TEST(Codepage, CopyFieldTruncatesInsideTheField) {
  struct {
    char field[4];
    char guard;
  } rec;
  // Both members are chars, so no padding lies between them and guard is the byte right behind the
  // field.
  rec.guard = 'G';
  CopyField(rec.field, "abcdef");
  EXPECT_STREQ(rec.field, "abc");
  EXPECT_EQ(rec.guard, 'G');
  CopyField(rec.field, "a");
  // Compares all four bytes: the rest of the field must be zeroed, not left with the "bc" of the
  // copy before.
  EXPECT_EQ(std::memcmp(rec.field, "a\0\0\0", 4), 0);
  CopyField(rec.field, nullptr);
  EXPECT_EQ(std::memcmp(rec.field, "\0\0\0\0", 4), 0);
  CopyField(rec.field, std::string("xyzw"));
  EXPECT_STREQ(rec.field, "xyz");
}

TEST(Codepage, CopyFieldCutsAfterTheLastWholeCharacter) {
  const std::string ping = "\xc6\xbd";  // 平
  auto Repeat = [](const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
  };
  // width includes the terminator. Width 5 holds four bytes, "ab" and one pair; width 4 holds
  // three, and as the third would be half a pair it is dropped.
  struct Case {
    std::string text;
    size_t width;
    std::string kept;
  } cases[] = {
      {"ab" + ping + ping, 5, "ab" + ping},
      {"ab" + ping + ping, 4, "ab"},
      {"a" + ping, 3, "a"},
      {ping + ping, 4, ping},
      {Repeat(ping, 72), 128, Repeat(ping, 63)},  // a 144-byte name in a 128-byte field
      {"a\x81", 3, "a\x81"},        // a lead byte at the end of the text is a byte of its own
      {"\x81\x30zz", 3, "\x81\x30"},  // not a pair: two single bytes
      {"\xff\xc6\xbd", 3, "\xff"},
  };
  for (const Case& c : cases) {
    // One byte longer than the width passed on, so the last 'G' must survive.
    std::string field(c.width + 1, 'G');
    CopyField(field.data(), c.width, c.text.c_str());
    EXPECT_EQ(std::string(field.c_str()), c.kept) << c.width;
    EXPECT_EQ(field[c.width], 'G');
  }
}
