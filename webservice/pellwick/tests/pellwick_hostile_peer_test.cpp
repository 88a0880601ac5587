// pellwick against login pages and services that misbehave, and callers
// that give no room for an answer.
#include <gtest/gtest.h>
#include <pellwick/pellwick.h>

#include <soaptestbed/PellwickServer.h>
#include <soaptestbed/RawHttpServer.h>
#include <ssotestbed/CasLoginServer.h>

#include <cstring>
#include <string>

#include "LoginAccount.h"

using soaptestbed::Fields;
using soaptestbed::PellwickServer;
using soaptestbed::RawHttpServer;
using ssotestbed::CasAccount;
using ssotestbed::CasLoginServer;

using namespace logintest;

namespace {

// Drives the client's exports against loopback servers that redirect the login POST, send a huge
// page or hide control bytes in an error text, and calls them with buffers that hold nothing. The
// fixture starts two login servers with the same account, so a form that strayed to the second one
// would be counted there. Each refusal is judged from both ends: the return code and the
// "untouched" marker on the caller's side, the request counters on the server's side. The buffer
// tests need no second origin and start their own servers.
constexpr const char* kSsoPath = "/cas/services/remoteSsoService";

class PellwickHostilePeer : public ::testing::Test {
 protected:
  // Both servers know the account, so a form that reached the second one would not be turned away
  // merely for an unknown user.
  void SetUp() override {
    const CasAccount account{kUser, kPassword, kIp, kMac, "127.0.0.1", "3"};
    server_.SetAccount(account);
    other_.SetAccount(account);
    ASSERT_TRUE(server_.Start());
    ASSERT_TRUE(other_.Start());
  }
  // Logs in over plain http in the new mode, with the whole 128-byte tgt_ as room; tests vary only
  // the address, the password and whether that password is already a digest.
  int Login(const std::string& address, const char* password = kPassword, bool isDigest = false) {
    return CAS_LoginByPwd(address.c_str(), false, kUser, password, kIp, kMac, tgt_, sizeof tgt_, true, isDigest);
  }
  CasLoginServer server_;
  CasLoginServer other_;  // another origin
  char tgt_[128] = "untouched";
};

// What the form carries (user, password digest, session cookie) goes only
// where the login page is.
TEST_F(PellwickHostilePeer, RedirectOfThePostNeverCarriesTheFormElsewhere) {
  const std::string elsewhere = "http://" + other_.Address() + "/cas/login?original=true";
  for (int status : {307, 308}) {
    // 307 and 308 keep the method and the body, so following one to another origin would resend
    // the form there. The client has to stop instead, and the other server must not even see a
    // page request.
    server_.RedirectNextPost(status, elsewhere);
    EXPECT_EQ(Login(server_.Address()), -1) << status;
    EXPECT_EQ(other_.Posts(), 0u) << status;
    EXPECT_EQ(other_.PageRequests(), 0u) << status;
  }
  // A redirect that turns the request into a GET may go on, without the cookie.
  for (int status : {301, 302, 303}) {
    server_.RedirectNextPost(status, elsewhere);
    EXPECT_EQ(Login(server_.Address()), -1) << status;
    EXPECT_EQ(other_.Posts(), 0u) << status;
    EXPECT_EQ(other_.LastCookie(), "") << status;
  }
  // One GET for each of 301, 302 and 303; the 307 and 308 rounds before them added none. The
  // counter runs over the whole test, so another status in the second loop changes this number.
  EXPECT_EQ(other_.PageRequests(), 3u);
  EXPECT_STREQ(tgt_, "untouched");
  // On the page's own origin the request is repeated as it was.
  server_.RedirectNextPost(307, "http://" + server_.Address() + "/cas/login?original=true");
  // Same host and port, so the 307 repeats the POST together with its session cookie and the login
  // succeeds. This stays last because a success overwrites tgt_, which the check above still needs
  // untouched.
  EXPECT_EQ(Login(server_.Address()), 0) << server_.LastForm();
  EXPECT_EQ(server_.LastCookie(), "JSESSIONID=9F2C1A77E0");
}

TEST_F(PellwickHostilePeer, NoDigestNoPost) {
  // With isDigest set the caller has to supply the digest, so an empty or null one ends the login
  // before the form is sent. Without that flag an empty password is still posted, as the strength
  // grades in the login test show.
  EXPECT_EQ(Login(server_.Address(), "", true), -1);
  EXPECT_EQ(Login(server_.Address(), nullptr, true), -1);
  EXPECT_EQ(server_.Posts(), 0u);
}

TEST_F(PellwickHostilePeer, OversizedLoginPageIsNotRead) {
  // The cookie and the four form values stand before 8 MiB of blanks, so a client that searched
  // the start of the page would find what it needs. The login can then fail only on the size. No
  // Content-Length is sent, so the size shows only while reading.
  const std::string page =
      "HTTP/1.1 200 OK\r\nSet-Cookie: JSESSIONID=abc; Path=/cas\r\nContent-Type: text/html\r\nConnection: close\r\n"
      "\r\n<input name=\"lt\" value=\"lt1\"/><input name=\"execution\" value=\"e1\"/>"
      "<input name=\"codeId\" value=\"c1\"/><input name=\"vcode\" value=\"v1\"/>" +
      std::string(8 * 1024 * 1024, ' ');
  RawHttpServer big(page);
  ASSERT_TRUE(big.Start());
  EXPECT_EQ(Login("127.0.0.1:" + std::to_string(big.Port())), -1);
  EXPECT_EQ(big.RequestCount(), 1u);  // the page only: nothing was posted
}

TEST_F(PellwickHostilePeer, ServerErrorTextCannotForgeLines) {
  // "错误" and a forged second line, then more than the line may hold.
  server_.SetErrorText("\xE9\x94\x99\xE8\xAF\xAF\r\nforged: line\x1B[2J" + std::string(2000, 'x'));
  testing::internal::CaptureStderr();
  EXPECT_EQ(Login(server_.Address(), "wrong"), -1);
  const std::string lines = testing::internal::GetCapturedStderr();
  // The line is cut to 1024 bytes: 1023 of text and the newline. The 2000 x's make sure that the
  // limit is reached.
  ASSERT_EQ(lines.size(), 1024u);
  // The two leading characters take six bytes in UTF-8 and these four in GBK, so the text was
  // converted before it was written.
  EXPECT_EQ(lines.substr(0, 4), "\xB4\xED\xCE\xF3");
  EXPECT_EQ(lines.find_first_of("\r\x1B"), std::string::npos);
  // The first newline is also the last byte, so the CR LF inside the server's text did not start a
  // second line.
  EXPECT_EQ(lines.find('\n'), 1023u);
}

TEST(PellwickBuffers, NullOrEmptyBuffersFailBeforeAnythingIsSent) {
  CasLoginServer login;
  ASSERT_TRUE(login.Start());
  PellwickServer sso;
  // One row carries the values all three SOAP exports look for, so a call that did go out would
  // get a usable answer and the expected -1 could not come from the document.
  const Fields row{{"st", "ST-1"}, {"userid", "u"}, {"tgc", "t"}, {"user_info", "a&b"}};
  sso.SetResult(PellwickServer::Document("0", &row));
  ASSERT_TRUE(sso.Start());
  const std::string url = sso.Url(kSsoPath);
  char a[16] = "untouched";
  char b[16] = "untouched";
  for (int len : {0, -1}) {
    EXPECT_EQ(CAS_LoginByPwd(login.Address().c_str(), false, kUser, kPassword, kIp, kMac, a, len, true, false), -1);
    EXPECT_EQ(CAS_ApplyST(url.c_str(), "TGT", a, len), -1);
    EXPECT_EQ(CAS_LoginByST(url.c_str(), "ST", a, b, len), -1);
    EXPECT_EQ(CAS_VerifyToken(url.c_str(), "tk", a, b, len), -1);
  }
  EXPECT_EQ(CAS_LoginByPwd(login.Address().c_str(), false, kUser, kPassword, kIp, kMac, nullptr, 16, true, false), -1);
  EXPECT_EQ(CAS_ApplyST(url.c_str(), "TGT", nullptr, 16), -1);
  // One null buffer of the two is enough to fail: the second here, the first in the next call. The
  // other buffer must stay unwritten as well.
  EXPECT_EQ(CAS_LoginByST(url.c_str(), "ST", a, nullptr, 16), -1);
  EXPECT_EQ(CAS_VerifyToken(url.c_str(), "tk", nullptr, b, 16), -1);
  EXPECT_STREQ(a, "untouched");
  EXPECT_STREQ(b, "untouched");
  EXPECT_EQ(login.PageRequests(), 0u);
  EXPECT_EQ(sso.RequestCount(), 0u);
}

// Copies keep whole characters: an odd room ends before a character, not
// inside it.
TEST(PellwickBuffers, CopiesEndAfterAWholeCharacter) {
  PellwickServer sso;
  // "平台播放器" in UTF-8.
  const Fields row{{"st", "\xE5\xB9\xB3\xE5\x8F\xB0\xE6\x92\xAD\xE6\x94\xBE\xE5\x99\xA8"}};
  sso.SetResult(PellwickServer::Document("0", &row));
  ASSERT_TRUE(sso.Start());
  const struct {
    int len;
    const char* gbk;
  } cases[] = {{2, ""}, {3, "\xC6\xBD"}, {4, "\xC6\xBD"}, {6, "\xC6\xBD\xCC\xA8"},
               {11, "\xC6\xBD\xCC\xA8\xB2\xA5\xB7\xC5\xC6\xF7"}, {10, "\xC6\xBD\xCC\xA8\xB2\xA5\xB7\xC5"}};
  // The room is counted in bytes and includes the terminator, while each of these characters takes
  // two bytes in GBK. Room 4 leaves three bytes, so one character fits and the odd byte stays
  // unused; room 10 leaves nine, so four fit; room 11 holds all five. Room 2 gives an empty
  // string, and the call still returns 0.
  for (const auto& c : cases) {
    char out[16];
    std::memset(out, 'z', sizeof out);
    ASSERT_EQ(CAS_ApplyST(sso.Url(kSsoPath).c_str(), "TGT", out, c.len), 0) << c.len;
    EXPECT_STREQ(out, c.gbk) << c.len;
    EXPECT_EQ(out[c.len], 'z') << c.len;  // nothing past the room given
  }
}

}  // namespace
