/*
 * Feeds pelmora launch lines to the command line parser while a local HTTPS test gateway answers
 * its questions, then compares the filled request, the error notices and the gateway's own request
 * list with what each launch should give. A test builds its text with Line() and hands it to
 * ParseResult(), which leaves the outcome in request_. SetUp must run before the first parse,
 * since it installs the certificate file, the notice handler and the gateway's answers. Notices
 * collect in one shared list that SetUp empties.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LaunchTestSupport.h"
#include "TestLaunchKey.h"
#include "codepage/codepage.h"
#include "core/CmdLineParseMgr.h"
#include "core/LaunchPlatformData.h"
#include "core/ReportLaunchError.h"
#include "core/SimpleHttpClient.h"
#include "testbed/GatewayServer.h"
#include "testbed/TestPki.h"
#include "winapi/windows.h"

namespace {

const char kAgreementPath[] = "/pelmora/validation/kavrel/agreement";
const char kAccountPath[] = "/pelmora/api/common/v1/userAuthRestService/findUserAndAppByUserName";
// The port is a JSON string here, yet the cameras must end up with the number 8443.
const char kAccount[] =
    R"({"userAndAppService":{"ip":"10.1.2.3","port":"8443","userName":"jexlo-user","password":"jexlo-pw"}})";

// At namespace scope because the handler lambda captures nothing and so cannot reach a fixture
// member.
std::vector<std::string> g_notices;

// The main dialog's notice, the test gateway over HTTPS and a launch key.
class PelmoraLaunchTest : public ::testing::Test {
 protected:
  // Built on first use and then shared by the tests; the CA file and the gateway's certificate
  // must come from the same instance for HTTPS to be accepted.
  static testbed::TestPki& Pki() {
    static testbed::TestPki pki;
    return pki;
  }
  void SetUp() override {
    launchtest::ResetLaunchPlatformData();
    SimpleHttpClient::SetCaFile(Pki().CaFile());
    SetLaunchErrorHandler([](const std::string& notice) { g_notices.push_back(notice); });
    g_notices.clear();
    gateway_.SetApp("appk", "app-secret");
    gateway_.SetUserAndAppAnswer(kAccount);
  }
  void TearDown() override {
    // The handler and the CA file are set through static calls, not on the fixture, so they would
    // otherwise stay in force after the test.
    SetLaunchErrorHandler(nullptr);
    SimpleHttpClient::SetCaFile("");
  }

  std::string Line(const std::string& items) const {
    return "QorKavrel://VersionTag:pelmora;svrip:127.0.0.1;svrport:" + std::to_string(gateway_.Port()) +
           ";appkey:appk;appsecret:" + key_.Encrypt("app-secret") + ";" + items;
  }
  // The parser's own result for a whole launch line.
  int ParseResult(const std::string& line) {
    // Starting from an empty request keeps a second parse in the same test from showing cameras of
    // the first.
    request_ = LAUNCH_REQUEST_INFO{};
    const std::string body = line.substr(line.find(';') + 1);
    return CCmdLineParseMgr::GetInstance()->ParseCommandLinePelmora(body, &request_);
  }
  std::vector<std::string> Paths() const {
    std::vector<std::string> paths;
    // Without a '?' find gives npos and substr keeps the whole target.
    for (const auto& r : gateway_.Requests()) paths.push_back(r.target.substr(0, r.target.find('?')));
    return paths;
  }

  launchtest::TempFolder folder_;
  // Must stay below folder_, because members are initialised in declaration order and this one
  // needs the folder's path.
  launchtest::TestLaunchKey key_{folder_.Path()};
  testbed::GatewayServer gateway_{Pki().ServerCert(), Pki().ServerKey()};
  LAUNCH_REQUEST_INFO request_;
};

}  // namespace

TEST_F(PelmoraLaunchTest, CamerasGetTheGatewaysAccount) {
  ASSERT_EQ(ParseResult(Line("reqtype:playreal;time:20231115;timesecret:ts 1;camlist:c1,c2")), 1);
  ASSERT_EQ(request_.cameras.size(), 2u);
  for (const auto& cam : request_.cameras) {
    EXPECT_STREQ(cam.camera.platformAddress, "10.1.2.3");
    EXPECT_EQ(cam.camera.platformPort, 8443);
    EXPECT_STREQ(cam.camera.loginName, "jexlo-user");
    EXPECT_STREQ(cam.camera.loginPassword, "jexlo-pw");
    EXPECT_STREQ(cam.camera.ticket, "");
    EXPECT_EQ(cam.camera.gatewayFlag, 1);
    EXPECT_EQ(cam.camera.httpsFlag, 1);
    EXPECT_EQ(cam.requestType, LAUNCH_REQ_PLAYREAL);
  }
  auto reqs = gateway_.Requests();
  // Two cameras still cost two requests in total: one agreement and one account, not an account
  // per camera.
  ASSERT_EQ(reqs.size(), 2u);
  for (const auto& r : reqs) EXPECT_TRUE(r.signatureOk) << r.target;
  // The values put into the URL are encoded; the gateway signs what it got.
  EXPECT_EQ(reqs[0].target, std::string(kAgreementPath) + "?appKey=appk&time=20231115&timeSecret=ts%201");
  EXPECT_EQ(GetLaunchPlatformData().appType, "pelmora");
  EXPECT_EQ(GetLaunchPlatformData().pelmora.appSecret, "app-secret");
  // The decrypted secret is kept in the launch data, but neither it nor the account's password may
  // reach the log.
  EXPECT_EQ(launchtest::LogText().find("app-secret"), std::string::npos);
  EXPECT_EQ(launchtest::LogText().find("jexlo-pw"), std::string::npos);
}

TEST_F(PelmoraLaunchTest, AgreementAnswers) {
  // The gateway answers in UTF-8, while the notice is expected in GBK.
  const std::string gbkMsg = codepage::Utf8ToGbk("拒绝");
  struct Case {
    const char* answer;
    int result;
    std::string notice;  // "" = no notice
  } cases[] = {
      {R"({"code":"0","msg":"ok","data":true})", 1, ""},
      {R"({"code":"0","msg":"ok","data":"true"})", 1, ""},
      {R"({"code":"1","msg":"拒绝","data":false})", 0, gbkMsg},
      {R"({"msg":"拒绝","data":true})", 0, gbkMsg},            // no code
      {R"({"code":"0","msg":"拒绝","data":5})", 0, gbkMsg},     // data of the wrong type
      {R"({"code":0,"msg":"拒绝","data":true})", 0, gbkMsg},     // code of the wrong type
      {R"({"code":"0","msg":7,"data":true})", 0, ""},           // a message that is no text
      {R"({"code":"0","data":true})", 0, R"({"code":"0","data":true})"},  // no msg: the answer itself
      {"not json", 0, "not json"},
  };
  for (const auto& c : cases) {
    g_notices.clear();
    gateway_.SetAgreementAnswer(c.answer);
    // A ptzcontrol launch needs no account, so the agreement answer alone decides the result.
    EXPECT_EQ(ParseResult(Line("reqtype:ptzcontrol;time:t;timesecret:s")), c.result) << c.answer;
    if (c.result == 1) {
      EXPECT_TRUE(g_notices.empty()) << c.answer;
    } else {
      ASSERT_EQ(g_notices.size(), 1u) << c.answer;
      // The prefix is fixed: "not json" is appended whole, while the numeric msg 7 leaves the
      // prefix alone.
      EXPECT_EQ(g_notices[0], "\n\n\xb4\xed\xce\xf3:" + c.notice) << c.answer;
    }
  }
}

TEST_F(PelmoraLaunchTest, RequestsThatStopBeforeTheGateway) {
  // No gateway named: nothing is asked, the request stands.
  LAUNCH_REQUEST_INFO req;
  EXPECT_EQ(CCmdLineParseMgr::GetInstance()->ParseCommandLinePelmora("reqtype:playreal;camlist:c1", &req), 1);
  EXPECT_TRUE(req.cameras.empty());

  EXPECT_EQ(ParseResult(Line("time:;timesecret:s;camlist:c1")), 0);
  EXPECT_EQ(ParseResult(Line("time:0;timesecret:s;camlist:c1")), 0);
  EXPECT_EQ(ParseResult(Line("time:t;camlist:c1")), 0);
  // The list is not cleared between the three parses, so this also checks their order: an empty
  // and a missing value read as null, "0" has its own text.
  EXPECT_EQ(g_notices, (std::vector<std::string>{"\n\n\xb4\xed\xce\xf3:time or timeSecret is null",
                                                 "\n\n\xb4\xed\xce\xf3:time or timeSecret is 0",
                                                 "\n\n\xb4\xed\xce\xf3:time or timeSecret is null"}));
  EXPECT_TRUE(gateway_.Requests().empty());
}

TEST_F(PelmoraLaunchTest, PtzAsksOnlyTheAgreementAndTheAccountIsCached) {
  EXPECT_EQ(ParseResult(Line("reqtype:ptzcontrol;ptzcmd:21;time:t;timesecret:s;camlist:c1")), 1);
  EXPECT_EQ(request_.ptz.command, 21);
  EXPECT_TRUE(request_.cameras.empty());
  EXPECT_EQ(Paths(), (std::vector<std::string>{kAgreementPath}));

  EXPECT_EQ(ParseResult(Line("reqtype:playreal;time:t;timesecret:s;camlist:c1")), 1);
  EXPECT_EQ(ParseResult(Line("reqtype:playreal;time:t2;timesecret:s2;camlist:c2")), 1);
  ASSERT_EQ(request_.cameras.size(), 1u);
  EXPECT_STREQ(request_.cameras[0].camera.loginName, "jexlo-user");
  // The ptz launch adds one agreement, the first playreal an agreement and the account, the second
  // only an agreement, although its time and secret differ.
  EXPECT_EQ(Paths(), (std::vector<std::string>{kAgreementPath, kAgreementPath, kAccountPath, kAgreementPath}));
}

TEST_F(PelmoraLaunchTest, UnreadableAccountLeavesEmptyCredentials) {
  // The password is missing, and that one gap leaves address, port and login name empty too, while
  // the launch itself still succeeds.
  gateway_.SetUserAndAppAnswer(R"({"userAndAppService":{"ip":"10.1.2.3","port":"1","userName":"u"}})");
  ASSERT_EQ(ParseResult(Line("reqtype:playreal;time:t;timesecret:s;camlist:c1")), 1);
  ASSERT_EQ(request_.cameras.size(), 1u);
  EXPECT_STREQ(request_.cameras[0].camera.platformAddress, "");
  EXPECT_EQ(request_.cameras[0].camera.platformPort, 0);
  EXPECT_STREQ(request_.cameras[0].camera.loginName, "");
}

TEST_F(PelmoraLaunchTest, SaveNamesMustBePlainNames) {
  // A name holding a path separator is dropped without failing the launch, and the folders beside
  // it are kept.
  ASSERT_EQ(ParseResult(Line("reqtype:snap;picsavepath:/tmp/pics;picsavename:../evil;recordsavename:a/b;"
                             "recordsavepath:/tmp/clips;time:t;timesecret:s")),
            1);
  EXPECT_STREQ(request_.snapshot.folder, "/tmp/pics");
  EXPECT_STREQ(request_.snapshot.fileName, "");
  EXPECT_STREQ(request_.clip.folder, "/tmp/clips");
  EXPECT_STREQ(request_.clip.fileName, "");
  ASSERT_EQ(ParseResult(Line("reqtype:snap;picsavename:shot1.jpg;time:t;timesecret:s")), 1);
  EXPECT_STREQ(request_.snapshot.fileName, "shot1.jpg");
}

TEST_F(PelmoraLaunchTest, HostileGatewayAddressIsRefused) {
  const std::string line = "QorKavrel://VersionTag:pelmora;svrip:evil.example/x?;svrport:" +
                           std::to_string(gateway_.Port()) + ";appkey:appk;time:t;timesecret:s;camlist:c1";
  EXPECT_EQ(ParseResult(line), 0);
  EXPECT_TRUE(gateway_.Requests().empty());
}
