// trossel against the testbed's user services on 127.0.0.1.
#include <gtest/gtest.h>
#include <trossel/trossel.h>

#include <soaptestbed/RawHttpServer.h>
#include <soaptestbed/TestCertificates.h>
#include <soaptestbed/TestSupport.h>
#include <soaptestbed/TrosselServer.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using soaptestbed::Fields;
using soaptestbed::RawHttpServer;
using soaptestbed::TrosselServer;

namespace {

// The tests pass these paths in the endpoint, and NullEndpointUsesThePlatformHostAndServicePath
// expects the library to use the same two when it gets no endpoint.
constexpr const char* kUserPath = "/brovisk-web/services/remoteUserService";
constexpr const char* kAuthPath = "/brovisk-web/services/userAuthWebService";
// "张三" in UTF-8 and in GBK.
constexpr const char* kZhangSanUtf8 = "\xE5\xBC\xA0\xE4\xB8\x89";
// Two bytes a character here against three in UTF-8, so the name is 4 bytes long instead of 6. The
// server is fed the UTF-8 form and the library must hand out this one.
constexpr const char* kZhangSanGbk = "\xD5\xC5\xC8\xFD";

// Gives each test its own running server with a full user record and an authorisation answer. A
// test that needs another answer replaces it on server_ before it makes the call.
class TrosselTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.SetUser(Fields{{"name", kZhangSanUtf8},
                           {"pwd", "secret"},
                           {"orgIndexCode", "org-01"},
                           {"deptIndexCode", "dept-07"},
                           {"code", "u1001"},
                           {"createTime", "1700000000"}});
    server_.SetAuthCodes(std::string("vaz_010100,") + kZhangSanUtf8);
    // A fatal failure here keeps the test body from running against a server that never started.
    ASSERT_TRUE(server_.Start());
  }
  TrosselServer server_;
};

// Follows one record both ways: the fields that reach USER_INFO, then the request the server saw.
// The answer also carries createTime, which is not among the fields checked.
TEST_F(TrosselTest, GetByIdCopiesTheFiveFieldsInGbk) {
  USER_INFO info{};
  ASSERT_EQ(trossel_getbyid(server_.Url(kUserPath).c_str(), "user-1", info), 0);
  EXPECT_STREQ(info.name, kZhangSanGbk);
  EXPECT_STREQ(info.pwd, "secret");
  EXPECT_STREQ(info.orgIndexCode, "org-01");
  EXPECT_STREQ(info.deptIndexCode, "dept-07");
  EXPECT_STREQ(info.code, "u1001");
  const std::string body = server_.LastBody();
  EXPECT_NE(body.find("<cs1:getUser"), std::string::npos) << body;
  EXPECT_NE(body.find("<arg0>user-1</arg0>"), std::string::npos) << body;
  const std::string request = server_.Requests().back();
  // The header must be there with an empty quoted value.
  EXPECT_NE(request.find("SOAPAction: \"\""), std::string::npos) << request;
  EXPECT_NE(request.find("Connection: close"), std::string::npos) << request;
}

// A text that is too long is shortened and the call still succeeds. Of 200 and 300 letters 127
// remain, and elements missing from the answer read as empty texts.
TEST_F(TrosselTest, AbsentElementsStayEmptyAndLongTextsAreCut) {
  server_.SetUser(Fields{{"name", std::string(200, 'n')}, {"code", std::string(300, 'c')}});
  USER_INFO info{};
  ASSERT_EQ(trossel_getbyid(server_.Url(kUserPath).c_str(), "user-1", info), 0);
  EXPECT_EQ(std::string(info.name), std::string(127, 'n'));
  EXPECT_EQ(std::string(info.code), std::string(127, 'c'));
  EXPECT_STREQ(info.deptIndexCode, "");
  EXPECT_STREQ(info.pwd, "");
}

TEST_F(TrosselTest, AnswerWithoutRecordFailsAndLeavesTheRecordAlone) {
  server_.SetUser(std::nullopt);
  USER_INFO info{};
  // A marker in the caller's record: a failed call must not have cleared or half filled it.
  std::strcpy(info.name, "kept");
  EXPECT_EQ(trossel_getbyid(server_.Url(kUserPath).c_str(), "user-1", info), -1);
  EXPECT_STREQ(info.name, "kept");
}

TEST_F(TrosselTest, AutoCodeSendsAddressAndMacOnly) {
  AUTOLOGIN_INFO login{};
  // Filled in only to prove that it stays out of the request; the body is searched for this value
  // further down.
  std::strcpy(login.tgc, "TGT-not-sent");
  std::strcpy(login.ipAddress, "10.1.2.3");
  std::strcpy(login.macAddress, "00-11-22-33-44-55");
  char* codes = trossel_getautocode(server_.Url(kAuthPath).c_str(), "user-1", "app_code_all", &login);
  ASSERT_NE(codes, nullptr);
  EXPECT_EQ(std::string(codes), std::string("vaz_010100,") + kZhangSanGbk);
  // The text belongs to the caller, who gives it back through trossel_Free.
  trossel_Free(codes);
  const std::string body = server_.LastBody();
  EXPECT_NE(body.find("<cs2:findAuthCodes"), std::string::npos) << body;
  EXPECT_NE(body.find("<arg1>app_code_all</arg1>"), std::string::npos) << body;
  // One search for the whole run of text fixes the order of the two elements and leaves no room
  // for a third inside arg2.
  EXPECT_NE(body.find("<arg2><ipAddress>10.1.2.3</ipAddress><macAddress>00-11-22-33-44-55</macAddress></arg2>"),
            std::string::npos)
      << body;
  EXPECT_EQ(body.find("TGT-not-sent"), std::string::npos);
  EXPECT_EQ(body.find("sessionId"), std::string::npos);
}

TEST_F(TrosselTest, AutoCodeWithoutLoginInfoSendsNoArg2) {
  char* codes = trossel_getautocode(server_.Url(kAuthPath).c_str(), "user-1", "app_code_all", nullptr);
  ASSERT_NE(codes, nullptr);
  trossel_Free(codes);
  EXPECT_EQ(server_.LastBody().find("arg2"), std::string::npos) << server_.LastBody();
}

// An answer that lacks the return element is still a success: the caller gets an empty text that
// must be freed, while a null pointer stands for failure, as in SoapFaultFailsBothCalls.
TEST_F(TrosselTest, AbsentReturnGivesAnEmptyText) {
  server_.SetAuthCodes(std::nullopt);
  char* codes = trossel_getautocode(server_.Url(kAuthPath).c_str(), "user-1", "app_code_all", nullptr);
  ASSERT_NE(codes, nullptr);
  EXPECT_STREQ(codes, "");
  trossel_Free(codes);
  // Freeing null must be harmless; the thread test relies on it when a call gives no text.
  trossel_Free(nullptr);
}

TEST_F(TrosselTest, SoapFaultFailsBothCalls) {
  server_.SetFault("user service down");
  USER_INFO info{};
  EXPECT_EQ(trossel_getbyid(server_.Url(kUserPath).c_str(), "user-1", info), -1);
  EXPECT_EQ(trossel_getautocode(server_.Url(kAuthPath).c_str(), "user-1", "app_code_all", nullptr), nullptr);
}

TEST_F(TrosselTest, Soap12AnswerIsReadLikeSoap11) {
  server_.AnswerSoap12(true);
  USER_INFO info{};
  ASSERT_EQ(trossel_getbyid(server_.Url(kUserPath).c_str(), "user-1", info), 0);
  EXPECT_STREQ(info.code, "u1001");
  EXPECT_NE(server_.Answers().back().find("http://www.w3.org/2003/05/soap-envelope"), std::string::npos);
  // The request itself is SOAP 1.1.
  EXPECT_NE(server_.LastBody().find("http://schemas.xmlsoap.org/soap/envelope/"), std::string::npos);
}

// With a null endpoint the host and port come from the environment and the path from the service
// that is called.
TEST_F(TrosselTest, NullEndpointUsesThePlatformHostAndServicePath) {
  const std::string host = "127.0.0.1:" + std::to_string(server_.Port());
  setenv("KAVREL_PLATFORM_HOST", host.c_str(), 1);
  USER_INFO info{};
  // The checks up to unsetenv do not leave the test when they fail, so the variable cannot stay
  // set for later tests.
  EXPECT_EQ(trossel_getbyid(nullptr, "user-1", info), 0);
  char* codes = trossel_getautocode(nullptr, "user-1", "app_code_all", nullptr);
  EXPECT_NE(codes, nullptr);
  trossel_Free(codes);
  unsetenv("KAVREL_PLATFORM_HOST");
  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  // A search from the end that may only match at position 0 is a starts-with test. The blank after
  // the path makes sure that the path ends there.
  EXPECT_EQ(requests[0].rfind(std::string("POST ") + kUserPath + " ", 0), 0u) << requests[0];
  EXPECT_EQ(requests[1].rfind(std::string("POST ") + kAuthPath + " ", 0), 0u) << requests[1];
}

// Four threads make five rounds of two calls each against one server: 20 good rounds and 40
// requests. State shared between calls would show as a wrong code, a null text or a failed call.
TEST_F(TrosselTest, CallsOnSeveralThreadsShareNothing) {
  std::vector<std::thread> threads;
  std::atomic<int> good{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([this, &good] {
      for (int i = 0; i < 5; ++i) {
        USER_INFO info{};
        char* codes = trossel_getautocode(server_.Url(kAuthPath).c_str(), "user-1", "app_code_all", nullptr);
        if (trossel_getbyid(server_.Url(kUserPath).c_str(), "user-1", info) == 0 && codes != nullptr &&
            std::string(info.code) == "u1001") {
          ++good;
        }
        // Runs for failed rounds too, where codes may be null.
        trossel_Free(codes);
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(good, 20);
  EXPECT_EQ(server_.RequestCount(), 40u);
}

// Answers no SOAP server gives, and peers that give none.
TEST(TrosselFailures, BrokenPeersFail) {
  // The name only labels a failed check, so that the output tells which answer was accepted.
  const struct {
    const char* name;
    std::string answer;
  } cases[] = {
      {"not XML", RawHttpServer::Ok("this is not a SOAP answer")},
      {"HTTP error", "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"},
      {"cut off", RawHttpServer::Ok("<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">")},
      {"empty body", RawHttpServer::Soap11("")},
  };
  for (const auto& c : cases) {
    // A fresh peer for each case, so the count of 1 below proves that a bad answer is not followed
    // by a second attempt.
    RawHttpServer peer(c.answer);
    ASSERT_TRUE(peer.Start());
    USER_INFO info{};
    EXPECT_EQ(trossel_getbyid(peer.Url(kUserPath).c_str(), "user-1", info), -1) << c.name;
    EXPECT_EQ(peer.RequestCount(), 1u) << c.name;
  }
  USER_INFO info{};
  EXPECT_EQ(trossel_getbyid(soaptestbed::RefusedUrl(kUserPath).c_str(), "user-1", info), -1);
  EXPECT_EQ(trossel_getautocode(soaptestbed::RefusedUrl(kAuthPath).c_str(), "u", "a", nullptr), nullptr);
}

TEST(TrosselFailures, SilentServerTimesOutAfterFiveSeconds) {
  RawHttpServer silent("");
  ASSERT_TRUE(silent.Start());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(trossel_getautocode(silent.Url(kAuthPath).c_str(), "user-1", "app_code_all", nullptr), nullptr);
  const auto waited = std::chrono::steady_clock::now() - start;
  // Half a second of slack below the five seconds, and no upper bound, so a slow machine does not
  // fail the test.
  EXPECT_GE(waited, std::chrono::milliseconds(4500));
  EXPECT_EQ(silent.RequestCount(), 1u);
}

// An answer of the authorisation service as a plain HTTP peer sends it.
std::string AuthCodesAnswer(const std::string& codes) {
  // The codes go in without XML escaping, so a caller must pass text free of markup characters.
  return RawHttpServer::Soap11("<ns:findAuthCodesResponse xmlns:ns=\"http://auth.service.brovisk.com/\"><return>" +
                               codes + "</return></ns:findAuthCodesResponse>");
}

// The quick peer first proves that the document itself is accepted. The null from the slow peer
// can then only come from its pace.
TEST(TrosselFailures, TricklingServerIsCutOff) {
  RawHttpServer quick(AuthCodesAnswer("vaz_010100"));
  ASSERT_TRUE(quick.Start());
  char* codes = trossel_getautocode(quick.Url(kAuthPath).c_str(), "user-1", "app_code_all", nullptr);
  ASSERT_NE(codes, nullptr);
  EXPECT_STREQ(codes, "vaz_010100");
  trossel_Free(codes);
  // The same answer, a byte every half second: each byte within the step
  // time-out, the whole far beyond the transfer time-out.
  RawHttpServer trickling(AuthCodesAnswer("vaz_010100"));
  // The codes element with its wrapper alone is over 120 bytes, which takes more than 60 seconds
  // at 500 ms a byte.
  trickling.SetTrickle(500);
  ASSERT_TRUE(trickling.Start());
  EXPECT_EQ(trossel_getautocode(trickling.Url(kAuthPath).c_str(), "user-1", "app_code_all", nullptr), nullptr);
  EXPECT_EQ(trickling.RequestCount(), 1u);
}

// Brackets the size limit instead of naming it: 20 MiB of codes must fail and 1 MiB must arrive
// complete.
TEST(TrosselFailures, OversizedAnswerIsRefused) {
  RawHttpServer big(AuthCodesAnswer(std::string(20 * 1024 * 1024, 'a')));
  ASSERT_TRUE(big.Start());
  EXPECT_EQ(trossel_getautocode(big.Url(kAuthPath).c_str(), "user-1", "app_code_all", nullptr), nullptr);
  RawHttpServer fits(AuthCodesAnswer(std::string(1024 * 1024, 'a')));
  ASSERT_TRUE(fits.Start());
  char* codes = trossel_getautocode(fits.Url(kAuthPath).c_str(), "user-1", "app_code_all", nullptr);
  ASSERT_NE(codes, nullptr);
  EXPECT_EQ(std::strlen(codes), 1024u * 1024u);
  trossel_Free(codes);
}

// A field keeps whole characters: a long Chinese name ends before the
// character that does not fit, never with half of it.
TEST_F(TrosselTest, LongChineseTextsEndAfterAWholeCharacter) {
  std::string utf8;
  std::string gbk;
  // 72 rounds of two characters give 288 bytes of GBK, more than any field checked here keeps.
  for (int i = 0; i < 72; ++i) {
    utf8 += kZhangSanUtf8;
    gbk += kZhangSanGbk;
  }
  server_.SetUser(Fields{{"name", utf8}, {"pwd", "a" + utf8}, {"orgIndexCode", utf8}});
  USER_INFO info{};
  // Without zeros in the record beforehand, a missing terminator would show as trailing z letters.
  std::memset(&info, 'z', sizeof info);
  ASSERT_EQ(trossel_getbyid(server_.Url(kUserPath).c_str(), "user-1", info), 0);
  // 127 bytes would fit, but that is 63 characters and half of the next one, so the text ends at
  // 126.
  EXPECT_EQ(std::string(info.name), gbk.substr(0, 126));
  // The leading one-byte letter shifts the pairs: 1 + 126 fills all 127 bytes with whole
  // characters.
  EXPECT_EQ(std::string(info.pwd), "a" + gbk.substr(0, 126));
  EXPECT_EQ(std::string(info.orgIndexCode), gbk.substr(0, 32));
  // The text ends at index 126, so this byte lies behind the terminator and must have been
  // overwritten as well.
  EXPECT_EQ(info.name[127], '\0');
}

// Makes the test CA the one the library trusts. The variable holds for the whole process, so
// TearDown removes it.
class TrosselTlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(certs_.ok());
    setenv("KAVREL_SOAP_CAFILE", certs_.CaFile().c_str(), 1);
  }
  void TearDown() override { unsetenv("KAVREL_SOAP_CAFILE"); }

  // The number of requests an https server with `pem` received from one call.
  size_t CallOver(const std::string& pem, int expected) {
    TrosselServer server;
    server.SetUser(Fields{{"code", "u1001"}});
    server.UseTls(pem);
    // The method returns a value, so the fatal ASSERT form cannot be used here.
    EXPECT_TRUE(server.Start());
    USER_INFO info{};
    EXPECT_EQ(trossel_getbyid(server.Url(kUserPath).c_str(), "user-1", info), expected);
    // The count tells a refused certificate from a failed answer: 0 means that the connection
    // ended before the request, with its user id, was sent.
    return server.RequestCount();
  }
  soaptestbed::TestCertificates certs_;
};

TEST_F(TrosselTlsTest, TrustedServerIsCalled) { EXPECT_EQ(CallOver(certs_.ServerPem(), 0), 1u); }

TEST_F(TrosselTlsTest, ServerOfAnotherCaGetsNoRequest) { EXPECT_EQ(CallOver(certs_.OtherCaServerPem(), -1), 0u); }

// Trust in the CA is not enough; the certificate must also name the host that is called.
TEST_F(TrosselTlsTest, ServerForAnotherHostGetsNoRequest) { EXPECT_EQ(CallOver(certs_.WrongHostPem(), -1), 0u); }

TEST_F(TrosselTlsTest, EmptyCaSettingTrustsTheSystemStore) {
  // OpenSSL's default store, pointed at the test CA for this process.
  unsetenv("KAVREL_SOAP_CAFILE");
  // OpenSSL takes its default CA file from this variable, so the test needs no change to the
  // machine's store.
  setenv("SSL_CERT_FILE", certs_.CaFile().c_str(), 1);
  EXPECT_EQ(CallOver(certs_.ServerPem(), 0), 1u);
  unsetenv("SSL_CERT_FILE");
}

TEST_F(TrosselTlsTest, MissingCaFileFailsBeforeAnythingIsSent) {
  setenv("KAVREL_SOAP_CAFILE", "/nonexistent/ca.pem", 1);
  // The server's certificate is the good one, so the missing file alone causes the failure: the
  // library does not fall back to the system store.
  EXPECT_EQ(CallOver(certs_.ServerPem(), -1), 0u);
}

}  // namespace
