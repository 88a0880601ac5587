// plindor against the testbed's tool service on 127.0.0.1.
#include <gtest/gtest.h>
#include <plindor/plindor.h>

#include <soaptestbed/PlindorServer.h>
#include <soaptestbed/RawHttpServer.h>
#include <soaptestbed/TestCertificates.h>
#include <soaptestbed/TestSupport.h>

#include <cstdlib>
#include <string>

using soaptestbed::PlindorServer;
using soaptestbed::RawHttpServer;
using soaptestbed::ToolAnswer;

namespace {

// Runs both exports against a loopback tool service and checks the 1 or 0 they return, the lines
// they write to stderr and the XML they send. A test sets the server's answer or fault before the
// call, and reads the last request body afterwards. Captured stderr is compared as a whole, so an
// extra or missing line fails the test. The tests for broken peers and for TLS start servers of
// their own.
constexpr const char* kPath = "/domain/services/toolService";

class PlindorTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.Start()); }
  std::string Url() const { return server_.Url(kPath); }
  // Every argument has its own value, so a field that ends up in the wrong element shows in the
  // request body.
  int WriteLog() const {
    return KetmoClient_WriteLog(Url().c_str(), "code-1", "10.0.0.1", "00-11", "type-1", "desc-1", "biz-1", "act-1");
  }
  PlindorServer server_;
};

TEST_F(PlindorTest, ResultCodeDecides) {
  // Any code from 0 upwards is a success, so 3 counts like 0. The last two rows also carry code 0
  // but lack part of the answer, and a missing result is a failure, not a zero.
  const struct {
    ToolAnswer answer;
    int expected;
  } cases[] = {
      {ToolAnswer{true, true, 0, "ok"}, 1},
      {ToolAnswer{true, true, 3, "ok"}, 1},
      {ToolAnswer{true, true, -1, "refused"}, 0},
      {ToolAnswer{true, false, 0, ""}, 0},
      {ToolAnswer{false, false, 0, ""}, 0},
  };
  for (const auto& c : cases) {
    server_.SetAnswer(c.answer);
    EXPECT_EQ(KetmoClient_Upload(Url().c_str(), "text"), c.expected) << c.answer.resultCode;
    EXPECT_EQ(WriteLog(), c.expected) << c.answer.resultCode;
  }
}

TEST_F(PlindorTest, NegativeCodeWritesTwoDebuggerLines) {
  // "已存在" in UTF-8 comes out in GBK.
  server_.SetAnswer(ToolAnswer{true, true, -1, "\xE5\xB7\xB2\xE5\xAD\x98\xE5\x9C\xA8"});
  testing::internal::CaptureStderr();
  EXPECT_EQ(KetmoClient_Upload(Url().c_str(), "text"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ap_call___cs1__save failed;\n\xD2\xD1\xB4\xE6\xD4\xDA\n");
  // Reading the captured text ends the capture, so the second call needs a new one.
  testing::internal::CaptureStderr();
  EXPECT_EQ(WriteLog(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "soap_call___cs1__log failed;\n\xD2\xD1\xB4\xE6\xD4\xDA\n");
}

// A server's message reaches the terminal with its control characters shown,
// never acted on.
TEST_F(PlindorTest, TheServersMessageShowsItsControlCharactersAsEscapes) {
  // Each control byte comes out as a backslash, x and two upper-case hex digits, so ESC becomes
  // \x1B and CR LF becomes \x0D\x0A. The message ends with a real backslash followed by x1B; that
  // backslash is doubled in the output, which keeps typed text apart from an escaped byte.
  server_.SetAnswer(ToolAnswer{true, true, -1, "\x1B]0;owned\x07\x1B[2Jgone\r\nok\\x1B"});
  testing::internal::CaptureStderr();
  EXPECT_EQ(KetmoClient_Upload(Url().c_str(), "text"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "ap_call___cs1__save failed;\n\\x1B]0;owned\\x07\\x1B[2Jgone\\x0D\\x0Aok\\\\x1B\n");
}

TEST_F(PlindorTest, RequestsCarryTheirChildrenWithoutHeader) {
  EXPECT_EQ(KetmoClient_Upload(Url().c_str(), "saved text"), 1);
  std::string body = server_.LastBody();
  EXPECT_NE(body.find("<cs1:save"), std::string::npos) << body;
  EXPECT_NE(body.find("<arg0>saved text</arg0>"), std::string::npos) << body;
  EXPECT_EQ(WriteLog(), 1);
  body = server_.LastBody();
  EXPECT_NE(body.find("<cs1:log"), std::string::npos) << body;
  // The children follow the order of the fields in the request class, act first and type last, not
  // the order of the export's arguments. The search text is one unbroken string, so an element
  // added, moved or missing makes it fail.
  EXPECT_NE(body.find("<arg0><act>act-1</act><business>biz-1</business><code>code-1</code><desc>desc-1</desc>"
                      "<ip>10.0.0.1</ip><mac>00-11</mac><type>type-1</type></arg0>"),
            std::string::npos)
      << body;
  EXPECT_EQ(body.find("header"), std::string::npos) << body;
}

TEST_F(PlindorTest, FaultGivesZeroAndNamesTheCall) {
  server_.SetFault("down");
  testing::internal::CaptureStderr();
  EXPECT_EQ(KetmoClient_Upload(Url().c_str(), "text"), 0);
  // A failed call writes only this one line; the fault's own text does not appear. The line
  // differs from the one for a negative result code, which tells the two causes apart in a log.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "soap_call___cs1__save failed.\n");
}

TEST(PlindorFailures, BrokenMissingAndSilentPeersGiveZero) {
  RawHttpServer garbage(RawHttpServer::Ok("nothing"));
  RawHttpServer silent("");
  ASSERT_TRUE(garbage.Start());
  ASSERT_TRUE(silent.Start());
  // A body that is not SOAP, a refused connection and a peer that stays silent all end in the same
  // 0 that a refusal by the service gives.
  for (const std::string& url : {garbage.Url(kPath), soaptestbed::RefusedUrl(kPath), silent.Url(kPath)}) {
    EXPECT_EQ(KetmoClient_Upload(url.c_str(), "text"), 0) << url;
  }
}

TEST(PlindorTls, HttpsEndpointIsVerified) {
  soaptestbed::TestCertificates certs;
  ASSERT_TRUE(certs.ok());
  setenv("KAVREL_SOAP_CAFILE", certs.CaFile().c_str(), 1);
  PlindorServer trusted;
  trusted.UseTls(certs.ServerPem());
  ASSERT_TRUE(trusted.Start());
  EXPECT_EQ(KetmoClient_Upload(trusted.Url(kPath).c_str(), "text"), 1);
  PlindorServer wrongHost;
  // The certificate names another host, so the client gives up before sending: the result is 0 and
  // the server counts no request.
  wrongHost.UseTls(certs.WrongHostPem());
  ASSERT_TRUE(wrongHost.Start());
  EXPECT_EQ(KetmoClient_Upload(wrongHost.Url(kPath).c_str(), "text"), 0);
  EXPECT_EQ(wrongHost.RequestCount(), 0u);
  unsetenv("KAVREL_SOAP_CAFILE");
}

TEST(PlindorTls, PlainEndpointIgnoresTheTrustStore) {
  // No TLS is set up for http, so a broken CA setting does not matter.
  setenv("KAVREL_SOAP_CAFILE", "/nonexistent/ca.pem", 1);
  PlindorServer server;
  ASSERT_TRUE(server.Start());
  EXPECT_EQ(KetmoClient_Upload(server.Url(kPath).c_str(), "text"), 1);
  unsetenv("KAVREL_SOAP_CAFILE");
}

}  // namespace
