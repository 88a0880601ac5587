// pellwick's SOAP exports against the testbed's single-sign-on service.
#include <gtest/gtest.h>
#include <pellwick/pellwick.h>

#include <soaptestbed/PellwickServer.h>
#include <soaptestbed/RawHttpServer.h>
#include <soaptestbed/TestSupport.h>

#include <cstring>
#include <string>

using soaptestbed::Fields;
using soaptestbed::PellwickServer;
using soaptestbed::RawHttpServer;

namespace {

// Calls the three SOAP exports against a loopback service and checks how its result document turns
// into return codes and output texts. A test sets the document first, then makes the call, then
// compares the buffers and, where the request matters, the body the server received. The codes
// split by cause: 0 for usable values, -2 when the service answered with a document that cannot be
// used, -1 when the call itself failed. Both buffers start as "untouched" so that a failure that
// wrote something is noticed.
constexpr const char* kPath = "/cas/services/remoteSsoService";

class PellwickSsoTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.Start()); }
  // A null code leaves out the head and a null row leaves out the rows, which lets tests build
  // incomplete documents without writing XML.
  void Answer(const char* code, const Fields* row, bool withTable = true) {
    server_.SetResult(PellwickServer::Document(code, row, withTable));
  }
  std::string Url() const { return server_.Url(kPath); }
  PellwickServer server_;
  char a_[64] = "untouched";
  char b_[64] = "untouched";
};

TEST_F(PellwickSsoTest, ApplyStWritesTheServiceTicket) {
  const Fields row{{"st", "ST-123-abc"}};
  Answer("0", &row);
  ASSERT_EQ(CAS_ApplyST(Url().c_str(), "TGT-1", a_, sizeof a_), 0);
  EXPECT_STREQ(a_, "ST-123-abc");
  const std::string body = server_.LastBody();
  EXPECT_NE(body.find("<cs1:applyToken"), std::string::npos) << body;
  EXPECT_NE(body.find("<cs1:arg0>TGT-1</cs1:arg0>"), std::string::npos) << body;
}

TEST_F(PellwickSsoTest, AnswerWithoutHeadIsReadWithoutResultCode) {
  const Fields row{{"st", "ST-9"}};
  // With no head there is no result code to judge, so the row alone decides. The ticket is found
  // with or without the table element around it.
  for (bool withTable : {true, false}) {
    Answer(nullptr, &row, withTable);
    // Without this reset the second round would pass on the "ST-9" left by the first.
    std::strcpy(a_, "untouched");
    EXPECT_EQ(CAS_ApplyST(Url().c_str(), "TGT-1", a_, sizeof a_), 0) << withTable;
    EXPECT_STREQ(a_, "ST-9");
  }
}

TEST_F(PellwickSsoTest, UnusableResultDocumentsGiveMinusTwoAndWriteNothing) {
  const Fields good{{"st", "ST-1"}};
  const Fields empty{{"st", ""}};
  const Fields other{{"ticket", "ST-1"}};
  // The first case carries a good row, so the non-zero code alone rejects it. A head that lacks
  // its result is rejected as well, although a document with no head at all is accepted. An empty
  // value counts as missing, and nullopt stands for a response without a return element.
  const struct {
    const char* name;
    std::optional<std::string> result;
  } cases[] = {
      {"result code 1", PellwickServer::Document("1", &good)},
      {"head without result", std::string("<table><head/><rows><row st=\"ST-1\"/></rows></table>")},
      {"rows without row", std::string("<table><head><result result_code=\"0\"/></head><rows/></table>")},
      {"no rows", PellwickServer::Document("0", nullptr)},
      {"empty value", PellwickServer::Document("0", &empty)},
      {"other attribute", PellwickServer::Document("0", &other)},
      {"not XML", std::string("ST-1")},
      {"no return", std::nullopt},
  };
  for (const auto& c : cases) {
    server_.SetResult(c.result);
    EXPECT_EQ(CAS_ApplyST(Url().c_str(), "TGT-1", a_, sizeof a_), -2) << c.name;
    EXPECT_STREQ(a_, "untouched") << c.name;
  }
}

TEST_F(PellwickSsoTest, LoginByStNeedsBothValues) {
  const Fields both{{"userid", "u-1"}, {"tgc", "TGC-1"}};
  Answer("0", &both);
  ASSERT_EQ(CAS_LoginByST(Url().c_str(), "ST-1", a_, b_, sizeof a_), 0);
  EXPECT_STREQ(a_, "u-1");
  EXPECT_STREQ(b_, "TGC-1");
  EXPECT_NE(server_.LastBody().find("<cs1:loginBySt"), std::string::npos);

  const Fields noTgc{{"userid", "u-2"}, {"tgc", ""}};
  Answer("0", &noTgc);
  EXPECT_EQ(CAS_LoginByST(Url().c_str(), "ST-1", a_, b_, sizeof a_), -2);
  // The user id in this answer was fine, yet the buffer still holds the one from the first call:
  // both values are checked before either is written.
  EXPECT_STREQ(a_, "u-1");
}

TEST_F(PellwickSsoTest, VerifyTokenSplitsTheUserInformation) {
  // The first buffer gets the text before the first ampersand and the second the text after the
  // last one, so "admin" in the middle is dropped. Without an ampersand both receive the whole
  // text.
  const struct {
    const char* info;
    const char* first;
    const char* last;
  } cases[] = {
      {"u-1&admin&TGC-7", "u-1", "TGC-7"},
      {"u-1&TGC-7", "u-1", "TGC-7"},
      {"whole", "whole", "whole"},
      // "张三&x" arrives in UTF-8 and is written in GBK.
      {"\xE5\xBC\xA0\xE4\xB8\x89&x", "\xD5\xC5\xC8\xFD", "x"},
  };
  for (const auto& c : cases) {
    const Fields row{{"user_info", c.info}};
    Answer("0", &row);
    ASSERT_EQ(CAS_VerifyToken(Url().c_str(), "token-1", a_, b_, sizeof a_), 0) << c.info;
    EXPECT_STREQ(a_, c.first);
    EXPECT_STREQ(b_, c.last);
  }
  EXPECT_NE(server_.LastBody().find("<cs1:verifyToken"), std::string::npos);
}

TEST_F(PellwickSsoTest, LongValuesAreCutToTheBuffer) {
  const Fields row{{"userid", "user-123456"}, {"tgc", "TGC-123456"}};
  Answer("0", &row);
  char user[5];
  char tgc[5];
  std::memset(a_, 'x', sizeof a_);
  // The one length applies to both buffers: 5 bytes hold four characters and the terminator, and
  // cutting still counts as success.
  ASSERT_EQ(CAS_LoginByST(Url().c_str(), "ST-1", user, tgc, 5), 0);
  EXPECT_STREQ(user, "user");
  EXPECT_STREQ(tgc, "TGC-");
}

TEST_F(PellwickSsoTest, FaultGivesMinusOne) {
  // A SOAP fault is a failed call, not an unusable document, so all three exports give -1 here and
  // not -2.
  server_.SetFault("ticket expired");
  EXPECT_EQ(CAS_ApplyST(Url().c_str(), "TGT-1", a_, sizeof a_), -1);
  EXPECT_EQ(CAS_LoginByST(Url().c_str(), "ST-1", a_, b_, sizeof a_), -1);
  EXPECT_EQ(CAS_VerifyToken(Url().c_str(), "t", a_, b_, sizeof a_), -1);
  EXPECT_STREQ(a_, "untouched");
}

TEST(PellwickSsoFailures, BrokenMissingAndSilentPeersGiveMinusOne) {
  RawHttpServer garbage(RawHttpServer::Ok("<table><head/></table>"));
  RawHttpServer silent("");
  ASSERT_TRUE(garbage.Start());
  ASSERT_TRUE(silent.Start());
  char out[64] = "";
  // Three ways to get no SOAP answer: a body that is XML but no envelope, a refused connection,
  // and a peer that accepts but sends nothing. The table in the first does not lead to -2, because
  // it never arrives as a result document.
  for (const std::string& url : {garbage.Url(kPath), soaptestbed::RefusedUrl(kPath), silent.Url(kPath)}) {
    EXPECT_EQ(CAS_ApplyST(url.c_str(), "TGT-1", out, sizeof out), -1) << url;
  }
}

}  // namespace
