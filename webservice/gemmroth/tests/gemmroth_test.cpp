// gemmroth against the testbed's video-management service on 127.0.0.1.
#include <gemmroth/gemmroth.h>
#include <gtest/gtest.h>

#include <soaptestbed/GemmrothServer.h>
#include <soaptestbed/RawHttpServer.h>
#include <soaptestbed/TestCertificates.h>
#include <soaptestbed/TestSupport.h>

#include <cstdlib>
#include <cstring>
#include <string>

using soaptestbed::GemmrothServer;
using soaptestbed::RawHttpServer;

namespace {

// Runs the VmsCuClient_ calls against local HTTP servers and checks both ends: the return code and
// text the caller gets, and the SOAP request the server recorded. The play and resource calls take
// a full URL and hand out a char* that goes back through VmsCuClient_FreeBuf; the preset calls
// take a host and port and build the URL themselves, so this path has to match the one they add.
// Answers leave the server in UTF-8 and are expected in GBK. The TLS tests steer certificate
// checking through the KAVREL_SOAP_CAFILE environment variable, which is process-wide and
// therefore removed at their end.
constexpr const char* kPath = "/vms/services/CuService";
// "预置点1" in UTF-8 and in GBK.
constexpr const char* kPresetUtf8 = "\xE9\xA2\x84\xE7\xBD\xAE\xE7\x82\xB9" "1";
// The literal is split before "1" because a hex escape takes in every hex digit that follows:
// written together, \xE3 and 1 would be read as the single escape \xE31.
constexpr const char* kPresetGbk = "\xD4\xA4\xD6\xC3\xB5\xE3" "1";

// googletest builds a new fixture object for each test, so server_ starts with no recorded
// requests and with the default result set in SetUp; tests that need another answer replace it
// while the server is running.
class GemmrothTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.SetResult(std::string("<rows><row name=\"") + kPresetUtf8 + "\"/></rows>");
    // A fatal failure in SetUp makes googletest skip the test body, so no test runs against a
    // server that did not start.
    ASSERT_TRUE(server_.Start());
  }
  std::string Url() const { return server_.Url(kPath); }
  // The same XML as the server's result, with the name in GBK: a call that passed the answer
  // through unconverted would fail the comparison.
  std::string Expected() const { return std::string("<rows><row name=\"") + kPresetGbk + "\"/></rows>"; }
  GemmrothServer server_;
};

// The zone text "12abc" must arrive as 12, and type 0 is sent although the caller passes no such
// argument. The children are matched as one string, so a changed order fails as well as a changed
// value.
TEST_F(GemmrothTest, PlayRealParamSendsItsChildrenInOrder) {
  char* out = nullptr;
  ASSERT_EQ(VmsCuClient_GetPlayRealParam(Url().c_str(), "cam-1,cam-2", "12abc", &out), 0);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(std::string(out), Expected());
  VmsCuClient_FreeBuf(out);
  const std::string body = server_.LastBody();
  EXPECT_NE(body.find("<cs2:getStreamServiceByCameraIndexCodes"), std::string::npos) << body;
  // The empty token element is part of the expected text, so it has to be sent even though it
  // carries nothing.
  EXPECT_NE(body.find("<token/><type>0</type><cameraIndexCodes>cam-1,cam-2</cameraIndexCodes>"
                      "<netZoneId>12</netZoneId>"),
            std::string::npos)
      << body;
}

// Record type 23 and window 0 do not come from the caller; the export adds them after the two
// values it was given. The zone "-2" keeps its sign.
TEST_F(GemmrothTest, PlayBackParamSendsRecordTypeAndWindow) {
  char* out = nullptr;
  ASSERT_EQ(VmsCuClient_GetPlayBackParam(Url().c_str(), "cam-1", "-2", &out), 0);
  VmsCuClient_FreeBuf(out);
  const std::string body = server_.LastBody();
  EXPECT_NE(body.find("<cs2:getDrumtalServiceByCameraIndexCodes"), std::string::npos) << body;
  EXPECT_NE(body.find("<token/><cameraIndexCodes>cam-1</cameraIndexCodes><netZoneId>-2</netZoneId>"
                      "<recordType>23</recordType><playWndIndex>0</playWndIndex>"),
            std::string::npos)
      << body;
}

// Text without leading digits, empty text and null all give 0, while a number beyond 32 bits stops
// at the largest int32_t: 99999999999 is sent as 2147483647 instead of wrapping round.
TEST_F(GemmrothTest, NetZoneTextIsReadAsItsLeadingNumber) {
  const struct {
    const char* text;
    const char* sent;
  } cases[] = {{"7", "7"}, {"zone", "0"}, {"", "0"}, {nullptr, "0"}, {"-2", "-2"}, {"99999999999", "2147483647"}};
  for (const auto& c : cases) {
    char* out = nullptr;
    ASSERT_EQ(VmsCuClient_GetResourceList(Url().c_str(), "res-1", "TVWALL", c.text, &out), 0);
    VmsCuClient_FreeBuf(out);
    const std::string body = server_.LastBody();
    // The closing tag is part of the search, so a longer number that merely starts with the
    // expected digits does not pass.
    EXPECT_NE(body.find(std::string("<netZoneId>") + c.sent + "</netZoneId>"), std::string::npos)
        << (c.text ? c.text : "null") << " " << body;
  }
  // The call takes the index code before the type code, but the message carries them the other way
  // round; swapping either order would put "res-1" in the type element.
  EXPECT_NE(server_.LastBody().find("<resourceTypeCode>TVWALL</resourceTypeCode><resourceIndexCode>res-1"),
            std::string::npos);
}

TEST_F(GemmrothTest, EmptyAnswerLeavesThePointerAlone) {
  server_.SetResult(std::string());
  // The address of a local gives the pointer a known value that is not null, so "left alone" can
  // be told apart from "set to null". It must not reach VmsCuClient_FreeBuf, since the library did
  // not allocate it.
  char marker = 0;
  char* out = &marker;
  EXPECT_EQ(VmsCuClient_GetPlayRealParam(Url().c_str(), "cam-1", "0", &out), 0);
  EXPECT_EQ(out, &marker);
  EXPECT_EQ(VmsCuClient_GetPlayBackParam(Url().c_str(), "cam-1", "0", &out), 0);
  EXPECT_EQ(out, &marker);
  EXPECT_EQ(VmsCuClient_GetResourceList(Url().c_str(), "res-1", "T", "0", &out), 0);
  EXPECT_EQ(out, &marker);
  VmsCuClient_FreeBuf(nullptr);
}

// An answer without a return element counts as success with no text for the live look-up, but as
// failure for the resource list and both preset calls. Callers of the live look-up therefore have
// to check the pointer as well as the code.
TEST_F(GemmrothTest, MissingReturnFailsOnlyWhereAResultIsRequired) {
  server_.SetResult(std::nullopt);
  char* out = nullptr;
  EXPECT_EQ(VmsCuClient_GetPlayRealParam(Url().c_str(), "cam-1", "0", &out), 0);
  EXPECT_EQ(VmsCuClient_GetResourceList(Url().c_str(), "res-1", "T", "0", &out), -1);
  std::string answer = "kept";
  EXPECT_EQ(VmsCuClient_GetPresetInfo("cam-1", "127.0.0.1", server_.Port(), false, 0, answer), -1);
  EXPECT_EQ(answer, "kept");
  CMS_PRESETINFO preset{};
  EXPECT_EQ(VmsCuClient_AddPreset("cam-1", "127.0.0.1", server_.Port(), false, preset), -1);
  EXPECT_EQ(out, nullptr);
}

// The preset functions' address is a host and nothing more.
TEST_F(GemmrothTest, PresetAddressThatIsNoHostSendsNothing) {
  const std::string port = std::to_string(server_.Port());
  const struct {
    std::string address;
    int32_t port;
  } cases[] = {
      {"x@127.0.0.1", server_.Port()},          {"127.0.0.1:" + port + "/a#", server_.Port()},
      {"127.0.0.1:" + port + "/a?", server_.Port()}, {"127.0.0.1 ", server_.Port()},
      {"", server_.Port()},                     {"127.0.0.1", 0},
      {"127.0.0.1", 65536},                     {"127.0.0.1", -1},
  };
  // An all-zero record is enough here, because the address or port has to be refused before the
  // record matters.
  CMS_PRESETINFO preset{};
  for (const auto& c : cases) {
    std::string answer = "kept";
    EXPECT_EQ(VmsCuClient_GetPresetInfo("cam-7", c.address, c.port, false, 1, answer), -1) << c.address;
    EXPECT_EQ(answer, "kept");
    EXPECT_EQ(VmsCuClient_AddPreset("cam-7", c.address, c.port, false, preset), -1) << c.address;
  }
  // Both calls ran for all eight cases, so none of the sixteen got as far as sending a request.
  EXPECT_EQ(server_.RequestCount(), 0u);
  // The control for the zero above: with a plain host and the right port the same call succeeds,
  // so the server was reachable all along.
  std::string answer;
  EXPECT_EQ(VmsCuClient_GetPresetInfo("cam-7", "127.0.0.1", server_.Port(), false, 1, answer), 0);
}

TEST_F(GemmrothTest, PresetInfoBuildsTheEndpointAndConvertsTheAnswer) {
  std::string answer;
  ASSERT_EQ(VmsCuClient_GetPresetInfo("cam-7", "127.0.0.1", server_.Port(), false, 1, answer), 0);
  EXPECT_EQ(answer, Expected());
  const auto request = server_.Requests().back();
  // rfind with position 0 matches at the very start only, so this checks the request line: the
  // POST goes to exactly the expected path, followed by a space.
  EXPECT_EQ(request.rfind(std::string("POST ") + kPath + " ", 0), 0u) << request;
  EXPECT_NE(request.find("<token/><cameraIndexCode>cam-7</cameraIndexCode><type>1</type>"),
            std::string::npos)
      << request;
}

TEST_F(GemmrothTest, AddPresetSendsTheNameInUtf8AndKeepsTheRecord) {
  CMS_PRESETINFO preset{};
  preset.num = 5;
  std::strcpy(preset.name, kPresetGbk);
  preset.flag = 1;
  preset.type = 1;
  // The copy is compared byte for byte after the call, so converting the name to UTF-8 for the
  // request must not happen inside the caller's record.
  const CMS_PRESETINFO before = preset;
  ASSERT_EQ(VmsCuClient_AddPreset("cam-7", "127.0.0.1", server_.Port(), false, preset), 0);
  EXPECT_EQ(std::memcmp(&before, &preset, sizeof preset), 0);
  const std::string body = server_.LastBody();
  EXPECT_NE(body.find(std::string("<cs2:savePresetInfo")), std::string::npos) << body;
  EXPECT_NE(body.find(std::string("<token/><cameraIndexCode>cam-7</cameraIndexCode><type>1</type><name>") +
                      kPresetUtf8 + "</name><num>5</num>"),
            std::string::npos)
      << body;
}

// One fault is set for all five calls, and the out pointer and answer string are shared by them;
// checking both at the end shows that none of the calls wrote to them.
TEST_F(GemmrothTest, FaultFailsEveryExportAndTouchesNothing) {
  server_.SetFault("camera unknown");
  char* out = nullptr;
  std::string answer = "kept";
  CMS_PRESETINFO preset{};
  EXPECT_EQ(VmsCuClient_GetPlayRealParam(Url().c_str(), "cam-1", "0", &out), -1);
  EXPECT_EQ(VmsCuClient_GetPlayBackParam(Url().c_str(), "cam-1", "0", &out), -1);
  EXPECT_EQ(VmsCuClient_GetResourceList(Url().c_str(), "r", "t", "0", &out), -1);
  EXPECT_EQ(VmsCuClient_GetPresetInfo("cam-1", "127.0.0.1", server_.Port(), false, 0, answer), -1);
  EXPECT_EQ(VmsCuClient_AddPreset("cam-1", "127.0.0.1", server_.Port(), false, preset), -1);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(answer, "kept");
}

// The resource list must give -1 and no text in all three cases: an answer cut off after "<rows>"
// has already been read, a refused connection, and a server that gives no SOAP answer.
TEST(GemmrothFailures, PartialAnswerIsAFailure) {
  // The answer breaks off inside "return": whatever was read is not handed out.
  RawHttpServer partial(RawHttpServer::Ok(
      "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
      "xmlns:cs2=\"http://cu.ws.vms.brovisk.com/\"><SOAP-ENV:Body><cs2:getResourceListResponse>"
      "<return>&lt;rows&gt;"));
  RawHttpServer silent("");
  ASSERT_TRUE(partial.Start());
  ASSERT_TRUE(silent.Start());
  // The braced list holds copies of the URLs that live until the loop ends, so the reference stays
  // valid in each round.
  for (const std::string& url : {partial.Url(kPath), soaptestbed::RefusedUrl(kPath), silent.Url(kPath)}) {
    char* out = nullptr;
    EXPECT_EQ(VmsCuClient_GetResourceList(url.c_str(), "r", "t", "0", &out), -1) << url;
    EXPECT_EQ(out, nullptr);
  }
}

TEST(GemmrothTls, PresetInfoOverHttpsIsVerified) {
  soaptestbed::TestCertificates certs;
  ASSERT_TRUE(certs.ok());
  // The variable has to be set before the call, as it names the CA file the server's certificate
  // is checked against.
  setenv("KAVREL_SOAP_CAFILE", certs.CaFile().c_str(), 1);
  GemmrothServer trusted;
  trusted.SetResult(std::string("<rows/>"));
  trusted.UseTls(certs.ServerPem());
  ASSERT_TRUE(trusted.Start());
  std::string answer;
  EXPECT_EQ(VmsCuClient_GetPresetInfo("cam-1", "127.0.0.1", trusted.Port(), true, 0, answer), 0);
  EXPECT_EQ(answer, "<rows/>");
  // The same server over plain http is not reached.
  EXPECT_EQ(VmsCuClient_GetPresetInfo("cam-1", "127.0.0.1", trusted.Port(), false, 0, answer), -1);
  // The https call is the one request counted; the plain http attempt on the TLS port never
  // becomes a request.
  EXPECT_EQ(trusted.RequestCount(), 1u);
  GemmrothServer untrusted;
  untrusted.UseTls(certs.OtherCaServerPem());
  ASSERT_TRUE(untrusted.Start());
  EXPECT_EQ(VmsCuClient_GetPresetInfo("cam-1", "127.0.0.1", untrusted.Port(), true, 0, answer), -1);
  // This certificate comes from a CA that is not in the file, so the client breaks off during the
  // handshake and no SOAP message, camera code included, is sent.
  EXPECT_EQ(untrusted.RequestCount(), 0u);
  unsetenv("KAVREL_SOAP_CAFILE");
}

// The look-ups of a live and a playback start: over https verified against
// the trust store, over plain http without it (a broken trust-store setting
// does not matter there).
TEST(GemmrothTls, StartLookUpsUseTheTrustStoreOnlyOverHttps) {
  using LookUp = int32_t (*)(const char*, const char*, const char*, char**);
  // Both exports have the same signature, so one loop can put them through the same steps; the
  // name is there to tell failures apart.
  const struct {
    const char* name;
    LookUp call;
  } lookUps[] = {{"live", &VmsCuClient_GetPlayRealParam}, {"playback", &VmsCuClient_GetPlayBackParam}};
  soaptestbed::TestCertificates certs;
  ASSERT_TRUE(certs.ok());
  GemmrothServer trusted;
  trusted.SetResult(std::string("<rows/>"));
  trusted.UseTls(certs.ServerPem());
  ASSERT_TRUE(trusted.Start());
  GemmrothServer untrusted;
  untrusted.SetResult(std::string("<rows/>"));
  untrusted.UseTls(certs.OtherCaServerPem());
  ASSERT_TRUE(untrusted.Start());
  GemmrothServer plain;
  plain.SetResult(std::string("<rows/>"));
  ASSERT_TRUE(plain.Start());
  for (const auto& lookUp : lookUps) {
    // Set again in each round because the previous round left a path that does not exist. The
    // switch has to take effect between calls in one process, so a trust store remembered from the
    // first call would fail this test.
    setenv("KAVREL_SOAP_CAFILE", certs.CaFile().c_str(), 1);
    char* out = nullptr;
    EXPECT_EQ(lookUp.call(trusted.Url(kPath).c_str(), "cam-1", "0", &out), 0) << lookUp.name;
    EXPECT_NE(out, nullptr) << lookUp.name;
    VmsCuClient_FreeBuf(out);
    // Cleared after freeing, so that the null check after the next call cannot be met by the old
    // pointer.
    out = nullptr;
    EXPECT_EQ(lookUp.call(untrusted.Url(kPath).c_str(), "cam-1", "0", &out), -1) << lookUp.name;
    EXPECT_EQ(out, nullptr) << lookUp.name;
    // With no CA file to load, https fails even to the server accepted a moment ago, while plain
    // http still succeeds.
    setenv("KAVREL_SOAP_CAFILE", "/nonexistent/ca.pem", 1);
    EXPECT_EQ(lookUp.call(trusted.Url(kPath).c_str(), "cam-1", "0", &out), -1) << lookUp.name;
    EXPECT_EQ(lookUp.call(plain.Url(kPath).c_str(), "cam-1", "0", &out), 0) << lookUp.name;
    EXPECT_NE(out, nullptr) << lookUp.name;
    VmsCuClient_FreeBuf(out);
  }
  EXPECT_EQ(untrusted.RequestCount(), 0u);
  // One plain request per look-up: two rounds, two requests.
  EXPECT_EQ(plain.RequestCount(), 2u);
  unsetenv("KAVREL_SOAP_CAFILE");
}

}  // namespace
