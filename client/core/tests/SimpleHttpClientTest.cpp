/*
 * Runs the HTTP client against gateways on this machine that record each request they receive. The
 * HttpsTest fixture gives the client the test CA before a test and takes it back afterwards, and
 * each test starts its own gateways. Results are checked from both sides: what the client returns,
 * and what the gateway saw and whether the signature matched. The last test needs neither, as it
 * calls a port where no server is expected.
 */
#include "core/SimpleHttpClient.h"

#include <gtest/gtest.h>

#include <chrono>

#include "common/UrlEncode.h"
#include "core/GatewaySign.h"
#include "testbed/GatewayServer.h"
#include "testbed/TestPki.h"

namespace {

// Built on first use and then shared, so the certificates and the CA file stay the same for the
// whole run.
testbed::TestPki& Pki() {
  static testbed::TestPki pki;
  return pki;
}

class HttpsTest : public ::testing::Test {
 protected:
  // The CA file belongs to the class and not to one client, so it acts on each client made later;
  // TearDown resets it to keep it out of other tests.
  void SetUp() override { SimpleHttpClient::SetCaFile(Pki().CaFile()); }
  void TearDown() override { SimpleHttpClient::SetCaFile(""); }
  static std::string Url(const testbed::GatewayServer& s, const std::string& path) {
    return "https://127.0.0.1:" + std::to_string(s.Port()) + path;
  }
};

}  // namespace

TEST_F(HttpsTest, SignedGetAcceptedAndTamperedSignatureRefused) {
  testbed::GatewayServer gw(Pki().ServerCert(), Pki().ServerKey());
  gw.SetApp("key1", "secret1");
  const std::string url = Url(gw, "/pelmora/validation/kavrel/agreement?appKey=key1&time=t1&timeSecret=s1");
  EXPECT_EQ(SignedHttpGet(url, {{"Accept", "application/json"}}, "key1", "secret1", 10, {}),
            R"({"code":"0","msg":"ok","data":true})");
  // A signature made with another secret is refused by the gateway.
  std::string refused = SignedHttpGet(url, {{"Accept", "application/json"}}, "key1", "wrong", 10, {});
  // A refusal still returns the gateway's text, so a caller of SignedHttpGet has to look at the
  // answer itself.
  EXPECT_NE(refused.find("signature mismatch"), std::string::npos);
  auto reqs = gw.Requests();
  // Asserted, not just expected, because the next lines index into the list.
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_TRUE(reqs[0].signatureOk);
  EXPECT_FALSE(reqs[1].signatureOk);

  // A signed POST carries its own Content-Type, which is signed too.
  std::string answer = SignedHttpPost(Url(gw, "/pelmora/api/log"),
                                      {{"Accept", "application/json"}, {"Content-Type", "application/json;charset=UTF-8"}},
                                      "{\"a\":1}\n", "key1", "secret1", 10, {});
  EXPECT_NE(answer.find("success"), std::string::npos);
  // `reqs` is a copy, so the third request shows up only after fetching the list again.
  reqs = gw.Requests();
  ASSERT_EQ(reqs.size(), 3u);
  EXPECT_TRUE(reqs[2].signatureOk);
  EXPECT_EQ(reqs[2].body, "{\"a\":1}\n");
  EXPECT_NE(testbed::GatewayServer::StringToSign(reqs[2]).find("application/json;charset=UTF-8\n"), std::string::npos);
}

// The gateway checks what went out: every header libcurl sends that it
// signs, and the query as it reads it, decoded.
TEST_F(HttpsTest, TheSignatureCoversWhatGoesOut) {
  testbed::GatewayServer gw(Pki().ServerCert(), Pki().ServerKey());
  gw.SetApp("key1", "secret1");
  // Ends at "timeSecret=" so that each case adds its own value. Special characters go through
  // UrlEncode first, since a bare "+" in a query may be read as a blank.
  const std::string agreement = Url(gw, "/pelmora/validation/kavrel/agreement?appKey=key1&time=t1&timeSecret=");
  struct Case {
    const char* name;
    std::string url;
    HeaderMap headers;
    SignHeaderList signHeaders;
  } cases[] = {
      {"no Accept given", agreement + "s1", {}, {}},
      {"a signed header with an empty value", agreement + "s1", {{"x-ca-empty", ""}}, {}},
      {"a header signed by prefix, empty", agreement + "s1", {{"Accept", "application/json"}, {"my-h", ""}}, {"my-"}},
      {"a time secret with + / =", agreement + UrlEncode("a+b/c=="), {{"Accept", "application/json"}}, {}},
      {"a blank and a non-ASCII byte", agreement + UrlEncode("x y\xe9"), {{"Accept", "application/json"}}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SignedHttpGet(c.url, c.headers, "key1", "secret1", 10, c.signHeaders),
              R"({"code":"0","msg":"ok","data":true})")
        << c.name;
  }
  for (const auto& r : gw.Requests()) EXPECT_TRUE(r.signatureOk) << r.target;
  // The loop above would also pass on an empty list; five cases must have made five requests.
  EXPECT_EQ(gw.Requests().size(), std::size(cases));
}

TEST_F(HttpsTest, StatusAndBody) {
  testbed::GatewayServer gw(Pki().ServerCert(), Pki().ServerKey());
  SimpleHttpClient missing("GET", Url(gw, "/missing").c_str(), 10);
  // An error status makes Perform return false, yet the body stays available.
  EXPECT_FALSE(missing.Perform(false));
  EXPECT_EQ(missing.GetResponse(), "<html><body>not here</body></html>");

  SimpleHttpClient withHeaders("GET", Url(gw, "/hop/0").c_str(), 10);
  // With true the response starts with the status line and headers, and the body follows the blank
  // line; with false, as above, it is the body alone.
  EXPECT_TRUE(withHeaders.Perform(true));
  EXPECT_EQ(withHeaders.GetResponse().rfind("HTTP/1.1 200", 0), 0u);
  EXPECT_NE(withHeaders.GetResponse().find("\r\n\r\narrived"), std::string::npos);
}

TEST_F(HttpsTest, RedirectRules) {
  testbed::GatewayServer gw(Pki().ServerCert(), Pki().ServerKey());
  testbed::GatewayServer other(Pki().ServerCert(), Pki().ServerKey());

  // The two sides of the limit: five redirects are followed to the end, a sixth makes the request
  // fail.
  SimpleHttpClient within("GET", Url(gw, "/hop/5").c_str(), 10);
  EXPECT_TRUE(within.Perform(false));
  EXPECT_EQ(within.GetResponse(), "arrived");

  SimpleHttpClient tooLong("GET", Url(gw, "/hop/6").c_str(), 10);
  EXPECT_FALSE(tooLong.Perform(false));

  // Another server (another port) never sees the request or its headers.
  SimpleHttpClient away("GET", Url(gw, "/away/127.0.0.1:" + std::to_string(other.Port())).c_str(), 10);
  away.AddHeader("x-ca-signature", "secret-bearing");
  EXPECT_FALSE(away.Perform(false));
  EXPECT_TRUE(other.Requests().empty());

  SimpleHttpClient downgrade("GET", Url(gw, "/downgrade").c_str(), 10);
  EXPECT_FALSE(downgrade.Perform(false));
  // The last request the gateway saw is the first one sent, so the redirect was received but not
  // followed back to it.
  EXPECT_EQ(gw.Requests().back().target, "/downgrade");
}

TEST_F(HttpsTest, UntrustedPeersGetNoRequest) {
  // One server has the wrong host name in its certificate, the other a certificate from a CA the
  // client was not given.
  testbed::GatewayServer wrongHost(Pki().WrongHostCert(), Pki().WrongHostKey());
  testbed::GatewayServer otherCa(Pki().OtherCaServerCert(), Pki().OtherCaServerKey());
  for (auto* server : {&wrongHost, &otherCa}) {
    SimpleHttpClient c("GET", Url(*server, "/hop/0").c_str(), 10);
    EXPECT_FALSE(c.Perform(false));
    EXPECT_TRUE(c.GetResponse().empty());
    // No request recorded means that the connection ended before a path or header was sent.
    EXPECT_TRUE(server->Requests().empty());
  }
}

TEST_F(HttpsTest, TimeOutEndsAStalledServer) {
  testbed::GatewayServer gw(Pki().ServerCert(), Pki().ServerKey());
  // The answer takes 3 seconds and the client allows 1, so finishing in under 3 shows that the
  // client gave up by itself.
  gw.SetDelay(3);
  auto start = std::chrono::steady_clock::now();
  SimpleHttpClient c("GET", Url(gw, "/pelmora/validation/kavrel/agreement").c_str(), 1);
  EXPECT_FALSE(c.Perform(false));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

// Each redirect is answered in time, but not the three of them together.
TEST_F(HttpsTest, TheTimeLimitCoversTheRedirects) {
  testbed::GatewayServer gw(Pki().ServerCert(), Pki().ServerKey());
  // /hop/2 takes three answers of 0.8 seconds, 2.4 in all: each fits a limit of 2 seconds but the
  // sum does not. The same path with a limit of 10 shows that just the time made it fail.
  gw.SetDelayMs(800);
  SimpleHttpClient slow("GET", Url(gw, "/hop/2").c_str(), 2);
  EXPECT_FALSE(slow.Perform(false));
  EXPECT_NE(slow.GetResponse(), "arrived");
  SimpleHttpClient inTime("GET", Url(gw, "/hop/2").c_str(), 10);
  EXPECT_TRUE(inTime.Perform(false));
  EXPECT_EQ(inTime.GetResponse(), "arrived");
}

TEST(SimpleHttpClient, NoServer) {
  SimpleHttpClient c("GET", "http://127.0.0.1:1/x", 5);
  EXPECT_FALSE(c.Perform(false));
  EXPECT_EQ(c.GetResponse(), "");
  // SignedHttpGet has no separate error result: a failed connection comes back as an empty string.
  EXPECT_EQ(SignedHttpGet("http://127.0.0.1:1/x", {}, "k", "s", 5, {}), "");
}
