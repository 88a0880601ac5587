/*
 * Compares digests with known values and checks that failing calls return -1 and leave an empty
 * text.
 */
#include <gtest/gtest.h>
#include <kiphar/kiphar.h>

TEST(Kiphar, KnownDigests) {
  const struct {
    const char* algorithm;
    const char* input;
    const char* hex;
  } cases[] = {
      {"md5", "", "d41d8cd98f00b204e9800998ecf8427e"},
      {"md5", "abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"sha256", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      // The bytes count, not characters: "密码" in GBK.
      {"md5", "\xC3\xDC\xC2\xEB", "d2293e30f0c964c5f6242486aa8a483c"},
  };
  for (const auto& c : cases) {
    // Large enough for the longest case, SHA-256 with 64 digits and the terminator.
    char out[128];
    ASSERT_EQ(SSL_Digest(c.algorithm, c.input, out, sizeof out), 0) << c.algorithm;
    EXPECT_STREQ(out, c.hex) << c.algorithm << " " << c.input;
  }
}

TEST(Kiphar, BadArgumentsFail) {
  // Starts non-empty, so the check below shows that the failing call cleared it.
  char out[128] = "x";
  EXPECT_EQ(SSL_Digest("nosuch", "abc", out, sizeof out), -1);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(SSL_Digest(nullptr, "abc", out, sizeof out), -1);
  EXPECT_EQ(SSL_Digest("md5", nullptr, out, sizeof out), -1);
  // Exactly the 32 digits of an MD5 digest, one byte short for the terminator.
  char small[32];
  EXPECT_EQ(SSL_Digest("md5", "abc", small, sizeof small), -1);
  EXPECT_STREQ(small, "");
}
