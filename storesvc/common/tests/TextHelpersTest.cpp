#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "storesvc/CodePageBuffer.h"
#include "storesvc/FaultDetail.h"
#include "storesvc/TextHelpers.h"

using namespace storesvc;

namespace {
const std::string kZhongGbk = "\xd6\xd0";         // 中 in code page 936
const std::string kZhongUtf8 = "\xe4\xb8\xad";    // 中 in UTF-8
const std::string kEmojiUtf8 = "\xf0\x9f\x98\x80";  // not in code page 936

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}
}  // namespace

TEST(TextConversion, BothDirections) {
  EXPECT_EQ(gbkToUtf8(""), "");
  EXPECT_EQ(utf8ToGbk(""), "");
  EXPECT_EQ(gbkToUtf8(kZhongGbk), kZhongUtf8);
  EXPECT_EQ(gbkToUtf8("ab" + kZhongGbk + "cd"), "ab" + kZhongUtf8 + "cd");
  EXPECT_EQ(utf8ToGbk("ab" + kZhongUtf8 + "cd"), "ab" + kZhongGbk + "cd");
  // A character code page 936 lacks becomes "?".
  EXPECT_EQ(utf8ToGbk("a" + kEmojiUtf8 + "b"), "a?b");
}

TEST(TextConversion, FourHundredCharactersTakeTheHeap) {
  const std::string gbk = repeat(kZhongGbk, 400);
  CodePageBuffer buffer(gbk, 936, 65001);
  EXPECT_TRUE(buffer.onHeap());
  EXPECT_EQ(buffer.error(), 0);
  EXPECT_EQ(buffer.length(), 1200);
  EXPECT_EQ(gbkToUtf8(gbk), repeat(kZhongUtf8, 400));
}

// The result stays inline while the needed capacity (3n + 1 towards UTF-8,
// n + 1 towards code page 936) is below 1024 bytes.
TEST(TextConversion, InlineHeapThreshold) {
  struct Case {
    size_t length;
    unsigned from, to;
    bool heap;
  } cases[] = {{340, 936, 65001, false}, {341, 936, 65001, true}, {1022, 65001, 936, false}, {1023, 65001, 936, true}};
  for (const auto& c : cases) {
    const std::string in(c.length, 'x');
    CodePageBuffer buffer(in, c.from, c.to);
    EXPECT_EQ(buffer.onHeap(), c.heap) << c.length;
    EXPECT_EQ(std::string(buffer.data()), in) << c.length;
    EXPECT_EQ(buffer.length(), static_cast<int>(c.length));
  }
}

TEST(TextConversion, UnknownCodePageFailsEmpty) {
  CodePageBuffer buffer("abc", 936, 12345);
  EXPECT_EQ(buffer.error(), -1);
  EXPECT_STREQ(buffer.data(), "");
  EXPECT_EQ(buffer.length(), 0);
}

TEST(TextHelpers, SubstrBeforeAndSplitAtMarker) {
  EXPECT_EQ(substrBefore("rtsp://10.0.0.5:554/a/seg1", "seg1"), "rtsp://10.0.0.5:554/a/");
  EXPECT_EQ(substrBefore("rtsp://10.0.0.5:554/a", "zz"), "rtsp://10.0.0.5:554/a");
  EXPECT_EQ(substrBefore("abc", ""), "");

  std::string before;
  EXPECT_EQ(splitAtMarker("h:1/a/b", "/", before), "a/b");
  EXPECT_EQ(before, "h:1");
  EXPECT_EQ(splitAtMarker("h:1", "/", before), "");
  EXPECT_EQ(before, "h:1");
}

TEST(TextHelpers, TextToIntClampsBeyond32Bits) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {{"42", 42},
               {"  42xyz", 42},
               {"abc", 0},
               {"", 0},
               {"-1", -1},
               {"+7", 7},
               {"2147483647", INT_MAX},
               {"-2147483648", INT_MIN},
               {"2147483648", INT_MAX},
               {"99999999999999999999", INT_MAX},
               {"-99999999999", INT_MIN}};
  for (const auto& c : cases) {
    int32_t out = 12345;
    textToInt(c.text, &out);
    EXPECT_EQ(out, c.value) << c.text;
  }
  int32_t untouched = 9;
  textToInt(nullptr, &untouched);
  EXPECT_EQ(untouched, 9);
}

TEST(TextHelpers, TextToBool) {
  struct Case {
    const char* text;
    int value;
  } cases[] = {{"true", 1}, {"trueish", 1}, {"TRUE", 0}, {"1", 0}, {"", 0}, {"tru", 0}};
  for (const auto& c : cases) {
    int out = 7;
    textToBool(c.text, &out);
    EXPECT_EQ(out, c.value) << c.text;
  }
  int untouched = 7;
  textToBool(nullptr, &untouched);
  EXPECT_EQ(untouched, 7);
}

TEST(TextHelpers, Base64) {
  struct Case {
    std::string in, out;
  } cases[] = {{"", ""}, {"a", "YQ=="}, {"ab", "YWI="}, {"abc", "YWJj"}, {std::string("\xff\xfe\x00\x01", 4), "//4AAQ=="}};
  for (const auto& c : cases) {
    char* text = nullptr;
    const int n = base64Encode(static_cast<int>(c.in.size()), reinterpret_cast<const unsigned char*>(c.in.data()), &text);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(n, static_cast<int>(c.out.size()));
    EXPECT_EQ(std::string(text), c.out);
    std::free(text);
  }
  char* none = nullptr;
  EXPECT_EQ(base64Encode(-1, nullptr, &none), -1);
  EXPECT_EQ(none, nullptr);
}

TEST(TextHelpers, XmlUnescapeOneLevel) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"&amp;amp;", "&amp;"},   {"&#38;", "&#38;"},      {"a & b", "a & b"},
               {"&lt;b&gt;", "<b>"},     {"&apos;&quot;", "'\""}, {"", ""},
               {"x&ampy", "x&ampy"},     {"&&lt;", "&<"}};
  for (const auto& c : cases) EXPECT_EQ(xmlUnescape(c.in), c.out) << c.in;
}

TEST(FaultDetail, BothForms) {
  struct Case {
    const char* detail;
    int code;
    const char* info;
  } cases[] = {
      {"<error xmlns=\"urn:store\"><code>12019</code><info>no such camera</info></error>", 12019, "no such camera"},
      {"<error xmlns=\"urn:store\"><code>12019</code><info></info></error>", 12019, ""},
      {"<error xmlns=\"urn:store\"><code>5</code><info>a &amp; b</info></error>", 5, "a & b"},
      {"<error xmlns=\"urn:store\"><code></code><info>x</info></error>", 0, ""},
      {"<error xmlns=><code>1</code><info>x</info></error>", 0, ""},
      {" <error xmlns=\"u\"><code>1</code><info>x</info></error>", 0, ""},
      {"<fault><code>1</code></fault>", 0, ""},
      {"<error xmlns=\"u\"><code>99999999999</code><info>big</info></error>", INT_MAX, "big"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseFaultCode(c.detail), c.code) << c.detail;
    EXPECT_EQ(parseFaultInfo(c.detail), c.info) << c.detail;
  }
  EXPECT_EQ(parseFaultCode(nullptr), 0);
  EXPECT_EQ(parseFaultInfo(nullptr), "");
}
