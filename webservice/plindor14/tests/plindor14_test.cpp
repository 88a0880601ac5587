// plindor14 against the testbed's tool service (older protocol) on 127.0.0.1.
#include <gtest/gtest.h>
#include <plindor14/plindor14.h>

#include <soaptestbed/Plindor14Server.h>
#include <soaptestbed/RawHttpServer.h>
#include <soaptestbed/TestSupport.h>

#include <string>

using soaptestbed::Plindor14Server;
using soaptestbed::RawHttpServer;
using soaptestbed::ToolAnswer;

namespace {

constexpr const char* kPath = "/ketmo/services/toolService";

// GoogleTest builds a new fixture for each test, so an answer or fault set in one does not reach
// the next.
class Plindor14Test : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.Start()); }
  int Upload(const char* caseArchiveId, const char* source) const {
    return KetmoClient_Upload14(server_.Url(kPath).c_str(), caseArchiveId, "detail-1", "name-1", "video", "user-1",
                                source);
  }
  Plindor14Server server_;
};

TEST_F(Plindor14Test, RecordCarriesItsChildrenInOrder) {
  ASSERT_EQ(Upload("42", "3"), 1);
  const std::string body = server_.LastBody();
  EXPECT_NE(body.find("<cs1:saveCaseResource"), std::string::npos) << body;
  // One unbroken search string pins the order of the children as well as their values; separate
  // searches would miss a swap.
  EXPECT_NE(body.find("<arg0><caseArchiveId>42</caseArchiveId><relationResId/><resourceDetail>detail-1"
                      "</resourceDetail><resourceId>-1</resourceId><resourceName>name-1</resourceName>"
                      "<resourceType>video</resourceType><source>3</source><userId>user-1</userId></arg0>"),
            std::string::npos)
      << body;
  // The search is case-sensitive: it catches a header child of arg0 but would not trip over an
  // envelope element spelled Header.
  EXPECT_EQ(body.find("header"), std::string::npos);
}

TEST_F(Plindor14Test, NumberTextsWithoutDigitsSendZero) {
  // No text here starts with a number: strtoll stops at the c of case-9 and yields 0. The cast
  // lets the list deduce one element type, const char*.
  for (const char* text : {"case-9", "", static_cast<const char*>(nullptr)}) {
    ASSERT_EQ(Upload(text, text), 1);
    const std::string body = server_.LastBody();
    EXPECT_NE(body.find("<caseArchiveId>0</caseArchiveId>"), std::string::npos) << body;
    EXPECT_NE(body.find("<source>0</source>"), std::string::npos) << body;
    EXPECT_NE(body.find("<resourceId>-1</resourceId>"), std::string::npos) << body;
  }
}

TEST_F(Plindor14Test, ResultCodeDecides) {
  const struct {
    ToolAnswer answer;
    int expected;
  } cases[] = {
      {ToolAnswer{true, true, 0, ""}, 1},
      {ToolAnswer{true, true, -1, "bad"}, 0},
      {ToolAnswer{true, false, 0, ""}, 0},
      {ToolAnswer{false, false, 0, ""}, 0},
  };
  // The last two rows carry code 0 yet expect 0 and an empty stderr: without a result record
  // ToolVerdict returns before it prints. For -1 it prints the fixed line, then the server's
  // message.
  for (const auto& c : cases) {
    server_.SetAnswer(c.answer);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Upload("1", "1"), c.expected);
    const std::string lines = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lines, c.answer.resultCode < 0 ? "soap_call___cs1__saveCaseResource failed;\nbad\n" : "");
  }
  server_.SetFault("down");
  EXPECT_EQ(Upload("1", "1"), 0);
}

// Each peer makes the stub return an error, and ToolVerdict gives 0 on that alone. The session's
// 5-second receive time-out bounds the wait for a peer that stays quiet.
TEST(Plindor14Failures, BrokenMissingAndSilentPeersGiveZero) {
  RawHttpServer garbage(RawHttpServer::Ok("nothing"));
  RawHttpServer silent("");
  ASSERT_TRUE(garbage.Start());
  ASSERT_TRUE(silent.Start());
  for (const std::string& url : {garbage.Url(kPath), soaptestbed::RefusedUrl(kPath), silent.Url(kPath)}) {
    EXPECT_EQ(KetmoClient_Upload14(url.c_str(), "1", "d", "n", "t", "u", "1"), 0) << url;
  }
}

}  // namespace
