// CAS_LoginByPwd against the testbed's login page on 127.0.0.1.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <pellwick/pellwick.h>

#include <soaptestbed/TestCertificates.h>
#include <soaptestbed/TestSupport.h>
#include <ssotestbed/CasLoginServer.h>

#include <cstdlib>
#include <string>

#include "LoginAccount.h"

using ssotestbed::CasAccount;
using ssotestbed::CasLoginPage;
using ssotestbed::CasLoginServer;

using namespace logintest;

namespace {

// Logs in through CAS_LoginByPwd against a loopback login page and checks both what the caller
// gets and what the page was sent. A login fetches the page once, takes the session cookie and
// form values from it, then posts the form once; the server keeps the form, the cookie and the
// counters for the tests to read. The fixture's account must match the credentials of the call, so
// tests that change user, password or grade set a new account first. Tests for a refused
// connection and for TLS build their own server or address.
constexpr const char* kTicket = "TGT-7-kavrelTicketValue";

// Returns the digest as lower-case hex, two characters per byte, so SHA-256 gives 64 characters
// and MD5 gives 32. Tests use it to play a caller who hands over a digest in place of the
// password.
std::string Hex(const char* algorithm, const std::string& input) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(input.data(), input.size(), digest, &length, EVP_get_digestbyname(algorithm), nullptr);
  std::string out;
  char two[3];
  for (unsigned int i = 0; i < length; ++i) {
    std::snprintf(two, sizeof two, "%02x", digest[i]);
    out += two;
  }
  return out;
}

class PellwickLoginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.SetAccount(Account(kUser, kPassword, "3"));
    server_.SetTicket(kTicket);
    ASSERT_TRUE(server_.Start());
  }
  // The IP and MAC are the ones Login sends, so an account differs from the call only in the user,
  // password or grade a test picks.
  static CasAccount Account(const std::string& user, const std::string& password, const std::string& grade) {
    return CasAccount{user, password, kIp, kMac, "127.0.0.1", grade};
  }
  int Login(const char* user, const char* password, bool newMode, bool isDigest, int len = sizeof(tgt_)) {
    return CAS_LoginByPwd(server_.Address().c_str(), false, user, password, kIp, kMac, tgt_, len, newMode, isDigest);
  }
  CasLoginServer server_;
  char tgt_[128] = "untouched";
};

TEST_F(PellwickLoginTest, NewModeObtainsTheTicket) {
  // On a mismatch the posted form and the form the server expected are printed together, which
  // shows the field that differs.
  ASSERT_EQ(Login(kUser, kPassword, true, false), 0) << server_.LastForm() << "\n" << server_.ExpectedForm(true);
  EXPECT_STREQ(tgt_, kTicket);
  EXPECT_EQ(server_.PageRequests(), 1u);
  EXPECT_EQ(server_.Posts(), 1u);
  EXPECT_EQ(server_.LastCookie(), "JSESSIONID=9F2C1A77E0");
}

TEST_F(PellwickLoginTest, OldModeDigestsWithMd5) {
  ASSERT_EQ(Login(kUser, kPassword, false, false), 0) << server_.LastForm() << "\n" << server_.ExpectedForm(false);
  EXPECT_STREQ(tgt_, kTicket);
  // The strength grade belongs to the new mode only; the old form must not contain the field at
  // all.
  EXPECT_EQ(server_.LastForm().find("pwdStrength"), std::string::npos);
}

TEST_F(PellwickLoginTest, GivenDigestIsUsedAsTheFirstDigest) {
  // The grade of a given digest is always 3, whatever the password was.
  server_.SetAccount(Account(kUser, "abc12345", "3"));
  // The digest has to fit the mode: SHA-256 for the new one here, MD5 for the old one below. The
  // server still knows the plain password, so success shows that the client did not digest the
  // given value once more as if it were a password.
  EXPECT_EQ(Login(kUser, Hex("sha256", "abc12345").c_str(), true, true), 0) << server_.LastForm();
  EXPECT_NE(server_.LastForm().find("&pwdStrength=3&"), std::string::npos);
  EXPECT_EQ(Login(kUser, Hex("md5", "abc12345").c_str(), false, true), 0) << server_.LastForm();
}

TEST_F(PellwickLoginTest, PasswordStrengthGrades) {
  // Two kinds of characters give 1 when they are letters of one case with digits, as in
  // "abc12345x", and 2 for other pairs, as in "abcdEFGH" or "12345678!". Three or more kinds give
  // 3. A short password ("Ab1!"), a single kind, the user name and the user name reversed give 0.
  // The name comparison minds case, so "Operator1" gets 3, and an empty password has an empty
  // grade.
  const struct {
    const char* password;
    const char* grade;
  } cases[] = {
      {"abc12345x", "1"}, {"ABCDEFG12", "1"}, {"abcdEFGH", "2"}, {"abcd!@#$", "2"},  {"12345678!", "2"},
      {"abcdEF12", "3"},  {"Abcdefg1!", "3"}, {"Ab1!", "0"},     {"abcdefghij", "0"}, {"operator1", "0"},
      {"1rotarepo", "0"}, {"Operator1", "3"}, {"", ""},
  };
  for (const auto& c : cases) {
    server_.SetAccount(Account(kUser, c.password, c.grade));
    EXPECT_EQ(Login(kUser, c.password, true, false), 0) << c.password << ": " << server_.LastForm();
    // The closing ampersand pins the whole value; for the empty password it proves that the field
    // is sent with nothing in it.
    EXPECT_NE(server_.LastForm().find(std::string("&pwdStrength=") + c.grade + "&"), std::string::npos) << c.password;
  }
}

TEST_F(PellwickLoginTest, PageWithoutVcodePostsNothing) {
  CasLoginPage page;
  page.withVcode = false;
  server_.SetPage(page);
  // The page is fetched but lacks one of the values the form needs, so the login stops between the
  // GET and the POST.
  EXPECT_EQ(Login(kUser, kPassword, true, false), -1);
  EXPECT_EQ(server_.PageRequests(), 1u);
  EXPECT_EQ(server_.Posts(), 0u);
  EXPECT_STREQ(tgt_, "untouched");
}

TEST_F(PellwickLoginTest, OtherSessionCookieIsSentBack) {
  CasLoginPage page;
  // A name other than the usual session cookie's shows that the client returns whatever cookie the
  // page set, not one fixed name.
  page.cookieName = "ZUZARADORERE";
  page.cookieValue = "Z-31337";
  server_.SetPage(page);
  ASSERT_EQ(Login(kUser, kPassword, true, false), 0);
  EXPECT_EQ(server_.LastCookie(), "ZUZARADORERE=Z-31337");
}

TEST_F(PellwickLoginTest, TicketIsCutToTheBuffer) {
  // Room for 8 bytes leaves seven characters and the terminator, so the ticket ends after
  // "TGT-7-k". The cut is not reported: the call still returns 0.
  ASSERT_EQ(Login(kUser, kPassword, true, false, 8), 0);
  EXPECT_STREQ(tgt_, "TGT-7-k");
}

TEST_F(PellwickLoginTest, RejectedLoginReportsThePageErrorButNoSecret) {
  testing::internal::CaptureStderr();
  // The page's message must be everything written to stderr, so the comparison covers the complete
  // captured text.
  EXPECT_EQ(Login(kUser, "wrong-password", true, false), -1);
  const std::string lines = testing::internal::GetCapturedStderr();
  // "用户名或密码错误" in GBK.
  EXPECT_EQ(lines, "\xD3\xC3\xBB\xA7\xC3\xFB\xBB\xF2\xC3\xDC\xC2\xEB\xB4\xED\xCE\xF3\n");
  EXPECT_EQ(lines.find("wrong-password"), std::string::npos);
  EXPECT_STREQ(tgt_, "untouched");
}

TEST_F(PellwickLoginTest, NonAsciiUserIsSentAsEncodedUtf8) {
  // "张三": GBK from the caller, UTF-8 on the form.
  server_.SetAccount(Account("\xE5\xBC\xA0\xE4\xB8\x89", kPassword, "3"));
  ASSERT_EQ(Login("\xD5\xC5\xC8\xFD", kPassword, true, false), 0) << server_.LastForm();
  // Searching backwards from position 0 can match only at the start, so this also fixes the user
  // name as the first field. The four GBK bytes become six UTF-8 bytes, each percent-encoded.
  EXPECT_EQ(server_.LastForm().rfind("username=%E5%BC%A0%E4%B8%89&password=", 0), 0u);
}

TEST_F(PellwickLoginTest, ScrapedValuesCannotAddFormFields) {
  CasLoginPage page;
  page.lt = "LT-1&loginType=0";
  page.execution = "e1s1&_eventId=other";
  server_.SetPage(page);
  ASSERT_EQ(Login(kUser, kPassword, true, false), 0) << server_.LastForm();
  const std::string form = server_.LastForm();
  // The ampersand and equals sign inside the scraped value become %26 and %3D, so they stay part
  // of lt. The hyphen is encoded too, and the server accepts the form only in this spelling.
  EXPECT_NE(form.find("&lt=LT%2D1%26loginType%3D0&"), std::string::npos) << form;
  EXPECT_EQ(form.find("loginType=0"), std::string::npos) << form;
}

TEST(PellwickLoginFailures, NoServerGivesMinusOne) {
  char tgt[64] = "untouched";
  const std::string url = soaptestbed::RefusedUrl("");
  const std::string address = url.substr(std::string("http://").size());
  EXPECT_EQ(CAS_LoginByPwd(address.c_str(), false, kUser, kPassword, kIp, kMac, tgt, sizeof tgt, true, false), -1);
  EXPECT_STREQ(tgt, "untouched");
}

TEST(PellwickLoginTls, HttpsPageIsVerified) {
  soaptestbed::TestCertificates certs;
  ASSERT_TRUE(certs.ok());
  // The CA file has to be named before the first https login; it is what makes the first server's
  // certificate acceptable. The variable is removed at the end so that it does not reach later
  // tests in the process.
  setenv("KAVREL_SOAP_CAFILE", certs.CaFile().c_str(), 1);
  const CasAccount account{kUser, kPassword, kIp, kMac, "127.0.0.1", "3"};
  CasLoginServer trusted;
  trusted.SetAccount(account);
  ASSERT_TRUE(trusted.Start(certs.ServerPem()));
  char tgt[64] = "";
  EXPECT_EQ(CAS_LoginByPwd(trusted.Address().c_str(), true, kUser, kPassword, kIp, kMac, tgt, sizeof tgt, true, false),
            0);
  EXPECT_STRNE(tgt, "");
  CasLoginServer untrusted;
  untrusted.SetAccount(account);
  ASSERT_TRUE(untrusted.Start(certs.OtherCaServerPem()));
  EXPECT_EQ(CAS_LoginByPwd(untrusted.Address().c_str(), true, kUser, kPassword, kIp, kMac, tgt, sizeof tgt, true,
                           false),
            -1);
  // The certificate comes from another CA, so the connection ends in the handshake and not even
  // the page is requested.
  EXPECT_EQ(untrusted.PageRequests(), 0u);
  unsetenv("KAVREL_SOAP_CAFILE");
}

}  // namespace
