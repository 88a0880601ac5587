#include "core/GatewaySign.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {
const std::string kUrl =
    "https://10.0.0.5:443/pelmora/validation/kavrel/agreement?appKey=key1&time=20231115&timeSecret=abc";

HeaderMap FixedHeaders() {
  return {{"Accept", "application/json"},
          {"x-ca-nonce", "5f3c1a2e-0000-4000-8000-000000000001"},
          {"x-ca-timestamp", "1700000000123"}};
}
}  // namespace

// The launch validation GET: its canonical text line by line and the
// signature computed independently (HMAC-SHA256, Base64) for these values.
TEST(GatewaySign, WorkedExampleByteForByte) {
  HeaderMap headers = FixedHeaders();
  QueryMap query;
  HeaderMap sent = BuildSignedHeaders(headers, "key1", "secret1", "GET", kUrl, query, {});
  HeaderMap again = FixedHeaders();
  again.emplace("x-ca-key", "key1");
  QueryMap q2;
  EXPECT_EQ(BuildStringToSign(again, kUrl, q2, "get", {}),
            "GET\n"
            "application/json\n"
            "x-ca-key:key1\n"
            "x-ca-nonce:5f3c1a2e-0000-4000-8000-000000000001\n"
            "x-ca-timestamp:1700000000123\n"
            "/pelmora/validation/kavrel/agreement?appKey=key1&time=20231115&timeSecret=abc");
  EXPECT_EQ(sent.at("x-ca-signature"), "B3RvIHp3nbjENk4oD7gt32Eah+bMKBqUElYlHTN48ko=");
  EXPECT_EQ(sent.at("x-ca-signature-headers"), "x-ca-key,x-ca-nonce,x-ca-timestamp");
  std::vector<std::string> order;
  for (const auto& [name, value] : sent) order.push_back(name);
  EXPECT_EQ(order, (std::vector<std::string>{"Accept", "x-ca-key", "x-ca-nonce", "x-ca-signature",
                                              "x-ca-signature-headers", "x-ca-timestamp"}));
}

TEST(GatewaySign, ResourceTable) {
  struct Case {
    const char* url;
    const char* resource;
  } cases[] = {
      {"https://h:1/a/b", "/a/b"},
      {"https://h:1/a?z=1&a=2", "/a?a=2&z=1"},
      {"https://h/a?k=1&k=2", "/a?k=1"},         // a repeated key signs its first value
      {"https://h/a?flag&x=1", "/a?x=1"},        // a piece without "=" gives nothing
      {"https://h/a?k=", "/a?k"},                // a piece ending in "=": the key alone
      {"https://h/a?k=1=2", "/a?k"},             // two "=": the key alone
      {"https://h/a?%41=%20+%2B", "/a?A=  +"},   // decoded, as the gateway reads it
      {"https://h/a?k=%zz%4", "/a?k=%zz%4"},     // a "%" without two hex digits stays
      {"plainpath", "plainpath"},                // neither "://" nor "/"
      {"https://hostonly", "hostonly"},
  };
  for (const auto& c : cases) {
    QueryMap q;
    EXPECT_EQ(BuildResource(c.url, q), c.resource) << c.url;
  }
  QueryMap callers{{"k", "mine"}};
  EXPECT_EQ(BuildResource("https://h/a?k=url&b=2", callers), "/a?b=2&k=mine");
}

TEST(GatewaySign, HeaderRules) {
  // Only "x-ca-" in lower case is signed; an empty value gives "name:".
  HeaderMap h{{"X-CA-Upper", "u"}, {"x-ca-empty", ""}, {"x-ca-b", "2"}, {"Accept", "a"}, {"zz-extra", "e"}};
  std::string lines = BuildSignedHeaderLines(h, {"zz-"});
  EXPECT_EQ(lines, "x-ca-b:2\nx-ca-empty:\nzz-extra:e\n");
  EXPECT_EQ(h.at("x-ca-signature-headers"), "x-ca-b,x-ca-empty,zz-extra");
  EXPECT_FALSE(IsHeaderToSign("", {}));
  EXPECT_FALSE(IsHeaderToSign("X-Ca-Key", {}));

  // No standard headers: straight from the method line to the x-ca lines.
  HeaderMap bare{{"x-ca-key", "k"}};
  QueryMap q;
  EXPECT_EQ(BuildStringToSign(bare, "https://h/p", q, "POST", {}), "POST\nx-ca-key:k\n/p");

  // The caller's nonce wins and is the one signed.
  HeaderMap mine{{"x-ca-nonce", "my-nonce"}};
  QueryMap q3;
  HeaderMap sent = BuildSignedHeaders(mine, "k", "s", "GET", "https://h/p", q3, {});
  EXPECT_EQ(sent.at("x-ca-nonce"), "my-nonce");
}

TEST(GatewaySign, DigestsAndEncoding) {
  unsigned char out[64];
  unsigned len = 0;
  // RFC 4231 test case 2 ("Jefe").
  ASSERT_EQ(HmacDigest("sha256", "Jefe", "what do ya want for nothing?", out, len), 0);
  ASSERT_EQ(len, 32u);
  EXPECT_EQ(out[0], 0x5b);
  EXPECT_EQ(out[31], 0x43);
  for (const char* alg : {"SHA512", "SHA1", "MD5", "SHA224", "SHA384"}) {
    EXPECT_EQ(HmacDigest(alg, "k", "d", out, len), 0) << alg;
  }
  EXPECT_EQ(HmacDigest("SHA3", "k", "d", out, len), -1);
  EXPECT_EQ(HmacDigest("SHA256", "k", "d", nullptr, len), -1);

  char b64[128];
  const unsigned char hello[] = "hello!!";
  EXPECT_EQ(Base64Encode(hello, 7, b64, sizeof b64), 13);
  EXPECT_STREQ(b64, "aGVsbG8hIQ==\n");
  unsigned char big[60] = {};
  EXPECT_EQ(Base64Encode(big, 60, b64, sizeof b64), 82);  // 80 characters, a line feed after 64 and at the end
  EXPECT_EQ(b64[64], '\n');
  EXPECT_EQ(Base64Encode(big, 60, b64, 82), -1);  // no room for the zero: nothing written

  std::vector<std::string> pieces;
  SplitByChars("a&&b&", "&", pieces);
  EXPECT_EQ(pieces, (std::vector<std::string>{"a", "", "b"}));

  const std::string nonce = MakeNonce();
  ASSERT_EQ(nonce.size(), 36u);
  for (size_t i = 0; i < nonce.size(); ++i) {
    const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
    EXPECT_TRUE(hyphen ? nonce[i] == '-' : (std::isdigit(static_cast<unsigned char>(nonce[i])) || (nonce[i] >= 'a' && nonce[i] <= 'f'))) << nonce;
  }
  EXPECT_EQ(nonce[14], '4');  // a random (version 4) UUID
  EXPECT_NE(MakeNonce(), MakeNonce());
  EXPECT_GT(std::stoll(MakeTimestamp()), 1700000000000LL);
}
