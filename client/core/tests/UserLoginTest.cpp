// The single-sign-on login state against the testbed's single-sign-on,
// user and login-page servers.
#include "LaunchTestSupport.h"
#include "PlatformTestBed.h"
#include "codepage/codepage.h"
#include "core/JEXLOMgr.h"
#include "core/LaunchPlatformData.h"
#include "core/LocalAddress.h"
#include "core/UserLoginMgr.h"
#include "ssotestbed/CasLoginServer.h"

using platformtest::Server;
using soaptestbed::Fields;
using soaptestbed::PellwickServer;

namespace {

// These values are distinct so that the login test can search the log for each one and show that
// none was written there.
const char kTicket[] = "TGT-77-secret-ticket";
const char kServiceTicket[] = "ST-5-secret-service";
const char kCookie[] = "TGC-9-secret-cookie";

// Adds scripted single-sign-on answers and request counting to the platform test bed, so a test
// can check which operations a login used as well as its result.
class UserLoginTest : public platformtest::PlatformTestBed {
 protected:
  // One answer for every operation: the service ticket, user and cookie of
  // a login by service ticket, with or without the verification's user info.
  void SsoAnswers(bool verifyWorks) {
    Fields row{{"st", kServiceTicket}, {"userid", "u-7"}, {"tgc", kCookie}};
    // Without this field the verification yields no user, although the answer itself still reports
    // success. That is how a test forces the login by service ticket.
    if (verifyWorks) row["user_info"] = std::string("u-7&x&") + kCookie;
    sso_.SetResult(PellwickServer::Document("0", &row));
  }
  // Counts the requests whose text contains the operation name, one for each request however often
  // the name occurs in it.
  size_t SsoCalls(const char* operation) const {
    size_t n = 0;
    for (const auto& r : sso_.Requests()) n += r.find(operation) != std::string::npos ? 1 : 0;
    return n;
  }
  // IsLogin compares tickets only under this tag, so tests that expect it to refuse one must set
  // the tag first.
  void DolvexTag() {
    CLaunchPlatformLock lock;
    lock.Data().previousVersionTag = "DOLVEX1.0";
  }
};

}  // namespace

TEST_F(UserLoginTest, TokenLoginOnceForTheSameTicket) {
  ASSERT_EQ(Connect(), 1);
  SsoAnswers(true);
  DolvexTag();
  CUserLoginMgr* login = CUserLoginMgr::GetInstance();
  EXPECT_EQ(login->IsLogin(kTicket), 0);
  const TASK_BEGIN_INFO camera = Camera("cam-1");
  ASSERT_EQ(login->Fun_LoginByToken(kTicket, camera), 0);
  // One service ticket is applied for and verified. Since the verification already names the user,
  // loginBySt must not be called.
  EXPECT_EQ(SsoCalls("applyToken"), 1u);
  EXPECT_EQ(SsoCalls("verifyToken"), 1u);
  EXPECT_EQ(SsoCalls("loginBySt"), 0u);
  EXPECT_EQ(login->GetUserId(), "u-7");
  EXPECT_EQ(login->GetTgc(), kCookie);
  EXPECT_EQ(login->GetUserName(), "operator7");
  EXPECT_EQ(login->GetUserCode(), "uc-7");
  EXPECT_EQ(login->GetUserOrgCode(), "org-7");
  EXPECT_EQ(login->IsLogin(kTicket), 1);
  EXPECT_EQ(login->IsLogin("TGT-other"), 0);
  // The user record and the auto-login code both asked for that user.
  const auto userRequests = users_.Requests();
  // Two requests are expected, and their order matters because the auto-login code is looked for
  // in the second.
  ASSERT_EQ(userRequests.size(), 2u);
  EXPECT_NE(userRequests[1].find("app_code_all"), std::string::npos);

  const size_t calls = sso_.RequestCount();
  // The ticket is already known, so the call succeeds without asking the server. The unchanged
  // request count is the proof.
  EXPECT_EQ(login->Fun_LoginByToken(kTicket, camera), 0);
  EXPECT_EQ(sso_.RequestCount(), calls);

  // Forgetting the tickets keeps the login itself.
  login->ClearTickets();
  EXPECT_EQ(login->IsLogin(kTicket), 0);
  EXPECT_EQ(login->GetUserId(), "u-7");

  const std::string log = launchtest::LogText();
  // The log text is collected after the whole sequence, so this covers the first login, the
  // repeated one and the clearing of the tickets.
  for (const char* secret : {kTicket, kServiceTicket, kCookie, "user-pw-7"}) {
    EXPECT_EQ(log.find(secret), std::string::npos) << secret;
  }
  EXPECT_NE(log.find("cas_login_by_token sucess"), std::string::npos);
}

TEST_F(UserLoginTest, VerifyFailureFallsBackToLoginByServiceTicket) {
  ASSERT_EQ(Connect(), 1);
  SsoAnswers(false);
  CUserLoginMgr* login = CUserLoginMgr::GetInstance();
  ASSERT_EQ(login->Fun_LoginByToken(kTicket, Camera("cam-1")), 0);
  // The fallback applies for a second service ticket instead of using the one spent on the failed
  // verification, hence two applications for one login.
  EXPECT_EQ(SsoCalls("applyToken"), 2u);
  EXPECT_EQ(SsoCalls("verifyToken"), 1u);
  EXPECT_EQ(SsoCalls("loginBySt"), 1u);
  EXPECT_EQ(login->GetUserId(), "u-7");
  EXPECT_EQ(login->GetTgc(), kCookie);
  EXPECT_NE(launchtest::LogText().find("VerifyToken Fail, try Login"), std::string::npos);

  // A refused service ticket ends the login with the service's code and no user.
  sso_.SetResult(PellwickServer::Document("1", nullptr));
  // A different ticket is needed here, because a known one would return 0 without reaching the
  // refusing server.
  EXPECT_EQ(login->Fun_LoginByToken("TGT-new", Camera("cam-1")), -2);
  EXPECT_EQ(login->GetUserId(), "");
  // A user record that cannot be read fails the login, which stays.
  SsoAnswers(true);
  users_.SetUser(std::nullopt);
  EXPECT_EQ(login->Fun_LoginByToken("TGT-third", Camera("cam-1")), -1);
  // The single sign-on itself succeeded and had set the user id before the user record was read. A
  // caller that gets -1 may therefore still find a user id, unlike after the refusal above.
  EXPECT_EQ(login->GetUserId(), "u-7");
}

TEST_F(UserLoginTest, WithoutCasServerNothingIsAsked) {
  // The list holds one server of another type, so there is no address to log in to. Both login
  // methods must notice that before sending anything.
  kelvarn_.SetServersWithExtField(std::vector<soaptestbed::AppServer>{Server("Q1", "quelt", "10.0.0.2", "80")});
  ASSERT_EQ(Connect(), 1);
  SsoAnswers(true);
  CUserLoginMgr* login = CUserLoginMgr::GetInstance();
  EXPECT_EQ(login->Fun_LoginByToken(kTicket, Camera("cam-1")), -1);
  EXPECT_EQ(login->Fun_LoginByToken("", Camera("cam-1")), -1);
  EXPECT_EQ(sso_.RequestCount(), 0u);
  EXPECT_EQ(login->Fun_LoginByPwd("operator7", "pw", false, false), "");
  // Outside the single-sign-on generation every ticket passes.
  {
    CLaunchPlatformLock lock;
    lock.Data().previousVersionTag = "KETMO2.0";
  }
  EXPECT_EQ(login->IsLogin(""), 1);
}

TEST_F(UserLoginTest, CasServerAddressByItsHttpsField) {
  struct Case {
    const char* https;
    bool isHttps;
    const char* server;
  } cases[] = {{"443", true, "10.0.0.8:443"}, {"0", false, "10.0.0.8:80"}, {"-1", false, "10.0.0.8:80"},
               {"", false, "10.0.0.8:80"}};
  for (const Case& c : cases) {
    // The manager is dropped in each round so that Connect reads the changed server list instead
    // of keeping the previous one.
    CJEXLOMgr::ReleaseInstance();
    kelvarn_.SetServersWithExtField(std::vector<soaptestbed::AppServer>{Server("CAS", "cas", "10.0.0.8", "80", c.https)});
    ASSERT_EQ(Connect(), 1);
    // Starts with the opposite of the expected answer, so the check fails if GetCasServer leaves
    // the flag untouched.
    bool https = !c.isHttps;
    EXPECT_EQ(CUserLoginMgr::GetCasServer(https), c.server) << c.https;
    EXPECT_EQ(https, c.isHttps) << c.https;
  }
}

TEST_F(UserLoginTest, PasswordLoginThroughTheLoginForm) {
  ssotestbed::CasLoginServer page;
  ASSERT_TRUE(page.Start());
  const std::string address = page.Address();
  // The page server picks its own port, so the port is cut from its address and entered in the
  // server list that the client reads.
  const std::string port = address.substr(address.find(':') + 1);
  kelvarn_.SetServersWithExtField(std::vector<soaptestbed::AppServer>{Server("CAS", "cas", "127.0.0.1", port, "-1")});
  ASSERT_EQ(Connect(), 1);
  char mac[256] = {};
  // The account is tied to this machine's own list of hardware addresses, so the login form must
  // carry the same text that the helper returns here.
  GetLocalMacList(mac);
  page.SetAccount({"operator7", "secret-pw", "127.0.0.1", mac, "127.0.0.1", ""});
  page.SetTicket(kTicket);
  CUserLoginMgr* login = CUserLoginMgr::GetInstance();
  EXPECT_EQ(login->Fun_LoginByPwd("operator7", "secret-pw", false, false), kTicket);
  EXPECT_EQ(page.Posts(), 1u);
  // A refused password gives an empty ticket, not the one obtained by the login before.
  EXPECT_EQ(login->Fun_LoginByPwd("operator7", "wrong", false, false), "");
  EXPECT_EQ(launchtest::LogText().find("secret-pw"), std::string::npos);
}

TEST_F(UserLoginTest, ACameraWithoutCredentialsIsNotLoggedInOnAnEarlierSession) {
  ASSERT_EQ(Connect(), 1);
  SsoAnswers(true);
  CUserLoginMgr* login = CUserLoginMgr::GetInstance();
  ASSERT_EQ(login->Fun_LoginByToken(kTicket, Camera("cam-1")), 0);
  // The count is taken after a successful token login. The empty credentials below must neither
  // reuse that session nor cause another request.
  const size_t before = sso_.RequestCount();
  EXPECT_EQ(login->Fun_LoginByPwd("", "", false, false), "");
  EXPECT_EQ(sso_.RequestCount(), before);
  EXPECT_NE(launchtest::LogText().find("no user name and password to log in with"), std::string::npos);
}
