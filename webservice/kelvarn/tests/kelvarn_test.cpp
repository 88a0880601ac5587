// kelvarn against the testbed's application-system service on 127.0.0.1.
#include <gtest/gtest.h>
#include <kelvarn/kelvarn.h>

#include <soaptestbed/KelvarnServer.h>
#include <soaptestbed/RawHttpServer.h>
#include <soaptestbed/TestSupport.h>

#include <cstring>
#include <string>

using soaptestbed::AppServer;
using soaptestbed::Fields;
using soaptestbed::KelvarnServer;
using soaptestbed::RawHttpServer;

namespace {

// Drives the application-system exports against a local test server and checks the returned memory
// as well as the SOAP requests that arrived. The fixture offers one server through the operation
// with extended fields and three through the plain one, so the returned number tells which of the
// two answered. Tests then change single answers to reach the fallback, the missing values and the
// faults. The last tests use raw peers that do not speak SOAP properly or cannot be reached.
constexpr const char* kPath = "/brovisk-web/services/remoteAppSystemService";
// "平台" in UTF-8 and in GBK.
constexpr const char* kPlatformUtf8 = "\xE5\xB9\xB3\xE5\x8F\xB0";
constexpr const char* kPlatformGbk = "\xC6\xBD\xCC\xA8";

// A complete server entry. The two ports differ so that a mix-up shows, the remark needs
// conversion to GBK, and "https" stands between two other extended fields so that it has to be
// found by its key and not by its position.
AppServer Vms() {
  return AppServer{Fields{{"code", "vms-01"},
                          {"appCode", "vms"},
                          {"domainCode", "D001"},
                          {"ip", "10.0.0.5"},
                          {"serverPort", "7302"},
                          {"httpPort", "80"},
                          {"protocol", "http"},
                          {"status", "1"},
                          {"persist", "2"},
                          {"remark", kPlatformUtf8},
                          {"createTime", "1600000000"},
                          {"updateTime", "1700000000"},
                          {"appTypeCode", "vms"},
                          {"appName", "video"}},
                   {{"version", "3"}, {"https", "443"}, {"zone", "east"}}};
}

class KelvarnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // ASCII and Chinese are mixed, so the test sees both that plain characters survive the
    // conversion and that the others change.
    server_.SetDomainCode(std::string("D001-") + kPlatformUtf8);
    server_.SetServersWithExtField(std::vector<AppServer>{Vms()});
    server_.SetServers(std::vector<AppServer>{Vms(), Vms(), Vms()});
    ASSERT_TRUE(server_.Start());
  }
  std::string Url() const { return server_.Url(kPath); }
  KelvarnServer server_;
};

// Covers the difference between null and empty: an answer without a code is a success and gives
// "", which still has to be freed.
TEST_F(KelvarnTest, DomainCodeIsConvertedAndAbsentGivesEmpty) {
  char* code = ZembrikRmoteAppClient__GetDomainCode(Url().c_str(), "10.0.0.1");
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(std::string(code), std::string("D001-") + kPlatformGbk);
  ZembrikRmoteAppClient__FreeDomainCode(code);
  EXPECT_NE(server_.LastBody().find("<cs1:findAppDomainCode"), std::string::npos);
  EXPECT_NE(server_.LastBody().find("<arg0>10.0.0.1</arg0>"), std::string::npos);

  server_.SetDomainCode(std::nullopt);
  code = ZembrikRmoteAppClient__GetDomainCode(Url().c_str(), "10.0.0.1");
  ASSERT_NE(code, nullptr);
  EXPECT_STREQ(code, "");
  ZembrikRmoteAppClient__FreeDomainCode(code);
  // Freeing null must do nothing, so callers can pass on the result of a failed call unchecked.
  ZembrikRmoteAppClient__FreeDomainCode(nullptr);
}

TEST_F(KelvarnTest, ServersWithExtendedFieldsFillEveryField) {
  app_server_s* servers = nullptr;
  ASSERT_EQ(ZembrikRmoteAppClient__GetAllAppByDomainCode(Url().c_str(), "D001", &servers), 1);
  ASSERT_NE(servers, nullptr);
  const app_server_s& s = servers[0];
  EXPECT_STREQ(s.appCode, "vms");
  EXPECT_STREQ(s.appTypeCode, "vms");
  EXPECT_STREQ(s.code, "vms-01");
  // Times arrive as whole seconds and are handed on without scaling or time zone shift.
  EXPECT_EQ(s.createTime, 1600000000);
  EXPECT_STREQ(s.domainCode, "D001");
  EXPECT_STREQ(s.httpPort, "80");
  EXPECT_STREQ(s.https, "443");
  EXPECT_STREQ(s.ip, "10.0.0.5");
  EXPECT_EQ(s.persist, 2);
  EXPECT_STREQ(s.protocol, "http");
  EXPECT_STREQ(s.remark, kPlatformGbk);
  EXPECT_STREQ(s.serverPort, "7302");
  EXPECT_EQ(s.status, 1);
  EXPECT_EQ(s.updateTime, 1700000000);
  ZembrikRmoteAppClient__FreeAllApp(servers);
  // A successful first operation must not be followed by the plain one.
  ASSERT_EQ(server_.RequestCount(), 1u);
  EXPECT_NE(server_.LastBody().find("<cs1:findAllAppServiceWithExtField"), std::string::npos);
}

TEST_F(KelvarnTest, FallsBackToThePlainOperationWithoutHttps) {
  // No value here makes the extended operation fail, which is what sends the client to the plain
  // one.
  server_.SetServersWithExtField(std::nullopt);
  app_server_s* servers = nullptr;
  ASSERT_EQ(ZembrikRmoteAppClient__GetAllAppByDomainCode(Url().c_str(), "D001", &servers), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(servers[i].appCode, "vms");
    // The servers behind the plain operation are built with "https" 443 as well, yet the field
    // stays empty because FillRecord does not look at extended fields on this path.
    EXPECT_STREQ(servers[i].https, "");
  }
  ZembrikRmoteAppClient__FreeAllApp(servers);
  const auto requests = server_.Requests();
  // The failed attempt is recorded too, so the plain operation is the second request, and it has
  // to carry the same domain code.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_NE(requests[1].find("<cs1:findAppServiceByDomainCode"), std::string::npos);
  EXPECT_NE(requests[1].find("<arg0>D001</arg0>"), std::string::npos);
}

TEST_F(KelvarnTest, ServerWithoutTypeHasAnAllZeroRecordAndLastHttpsWins) {
  AppServer untyped = Vms();
  // Without its type the server keeps its place in the array but loses all other values, even
  // those the service did send.
  untyped.fields.erase("appTypeCode");
  AppServer twoHttps = Vms();
  // "8443" is written first and "9443" replaces it; the entry under "HTTPS" is passed over because
  // its key differs in case.
  twoHttps.ext = {{"https", "8443"}, {"HTTPS", "1"}, {"https", "9443"}};
  server_.SetServersWithExtField(std::vector<AppServer>{untyped, twoHttps});
  app_server_s* servers = nullptr;
  ASSERT_EQ(ZembrikRmoteAppClient__GetAllAppByDomainCode(Url().c_str(), "D001", &servers), 2);
  const app_server_s zero{};
  // Comparing all 664 bytes works because the record has no padding, and it also catches bytes
  // left behind after a text's end.
  EXPECT_EQ(std::memcmp(&servers[0], &zero, sizeof zero), 0);
  EXPECT_STREQ(servers[1].https, "9443");
  ZembrikRmoteAppClient__FreeAllApp(servers);
}

TEST_F(KelvarnTest, UnknownDomainGivesNoServers) {
  server_.SetServersWithExtField(std::vector<AppServer>{});
  app_server_s* servers = nullptr;
  ASSERT_EQ(ZembrikRmoteAppClient__GetAllAppByDomainCode(Url().c_str(), "nowhere", &servers), 0);
  // No servers is a success: the pointer is set to an array of length 0, which differs from the
  // failure case, where it is not written.
  EXPECT_NE(servers, nullptr);
  ZembrikRmoteAppClient__FreeAllApp(servers);
  ZembrikRmoteAppClient__FreeAllApp(nullptr);
}

TEST_F(KelvarnTest, BothOperationsFailingGivesMinusOneAndKeepsOut) {
  server_.SetServersWithExtField(std::nullopt);
  server_.SetServers(std::nullopt);
  // A local record gives the pointer a recognisable value; it must still be there afterwards and
  // must not be passed to FreeAllApp.
  app_server_s marker{};
  app_server_s* servers = &marker;
  EXPECT_EQ(ZembrikRmoteAppClient__GetAllAppByDomainCode(Url().c_str(), "D001", &servers), -1);
  EXPECT_EQ(servers, &marker);
}

TEST_F(KelvarnTest, StreamServiceWritesFourFieldsOnly) {
  server_.SetStreamServer(Vms());
  app_server_s out{};
  // These two fields have values in the server's answer as well ("80" and "D001"), so a call that
  // filled the whole record would overwrite the caller's texts and be noticed.
  std::strcpy(out.httpPort, "caller");
  std::strcpy(out.domainCode, "D-caller");
  ASSERT_EQ(ZembrikRmoteAppClient__FindStreamAppService(Url().c_str(), "cam-1", "D001", &out), 0);
  EXPECT_STREQ(out.appCode, "vms");
  EXPECT_STREQ(out.appTypeCode, "vms");
  EXPECT_STREQ(out.ip, "10.0.0.5");
  EXPECT_STREQ(out.serverPort, "80");  // the service's HTTP port
  EXPECT_STREQ(out.httpPort, "caller");
  EXPECT_STREQ(out.domainCode, "D-caller");
  // The server reports status 1, so the zero shows that numbers are not copied either.
  EXPECT_EQ(out.status, 0);
  const std::string body = server_.LastBody();
  EXPECT_NE(body.find("<arg0>cam-1</arg0><arg1>D001</arg1>"), std::string::npos) << body;
  // The third parameter is passed as null and must be left out altogether, not sent as an empty
  // element.
  EXPECT_EQ(body.find("arg2"), std::string::npos) << body;
}

// The SOAP call itself works here, but the answer names no server, which has to count as a failure
// with the record unchanged.
TEST_F(KelvarnTest, StreamServiceWithoutServerFails) {
  server_.SetStreamServer(std::nullopt);
  app_server_s out{};
  std::strcpy(out.ip, "kept");
  EXPECT_EQ(ZembrikRmoteAppClient__FindStreamAppService(Url().c_str(), "cam-1", "D001", &out), -1);
  EXPECT_STREQ(out.ip, "kept");
}

TEST_F(KelvarnTest, SoapFaultFailsEveryCall) {
  server_.SetFault("down");
  // A stream server is set so that the -1 below comes from the fault and not from a missing
  // server.
  server_.SetStreamServer(Vms());
  app_server_s* servers = nullptr;
  app_server_s out{};
  EXPECT_EQ(ZembrikRmoteAppClient__GetDomainCode(Url().c_str(), "x"), nullptr);
  EXPECT_EQ(ZembrikRmoteAppClient__GetAllAppByDomainCode(Url().c_str(), "D001", &servers), -1);
  EXPECT_EQ(servers, nullptr);
  EXPECT_EQ(ZembrikRmoteAppClient__FindStreamAppService(Url().c_str(), "cam-1", "D001", &out), -1);
}

TEST(KelvarnFailures, BrokenAndMissingPeersFail) {
  // A proper HTTP success whose body is no SOAP envelope: the status alone must not be taken for
  // an answer.
  RawHttpServer garbage(RawHttpServer::Ok("<html>not soap</html>"));
  ASSERT_TRUE(garbage.Start());
  const std::string refused = soaptestbed::RefusedUrl(kPath);
  // For the server list, both operations are tried on each of these peers before -1 comes back.
  for (const std::string& url : {garbage.Url(kPath), refused}) {
    app_server_s* servers = nullptr;
    app_server_s out{};
    EXPECT_EQ(ZembrikRmoteAppClient__GetDomainCode(url.c_str(), "x"), nullptr) << url;
    EXPECT_EQ(ZembrikRmoteAppClient__GetAllAppByDomainCode(url.c_str(), "D001", &servers), -1) << url;
    EXPECT_EQ(ZembrikRmoteAppClient__FindStreamAppService(url.c_str(), "cam-1", "D001", &out), -1) << url;
  }
}

// The export takes no time limit, so coming back from a peer that never answers depends on the
// session having its own. The test lasts as long as that limit.
TEST(KelvarnFailures, SilentServerTimesOut) {
  RawHttpServer silent("");
  ASSERT_TRUE(silent.Start());
  app_server_s out{};
  EXPECT_EQ(ZembrikRmoteAppClient__FindStreamAppService(silent.Url(kPath).c_str(), "cam-1", "D001", &out), -1);
}

}  // namespace
