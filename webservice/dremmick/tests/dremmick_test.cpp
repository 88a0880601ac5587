// dremmick against the testbed's resource service on 127.0.0.1.
#include <dremmick/dremmick.h>
#include <gtest/gtest.h>

#include <soaptestbed/DremmickServer.h>
#include <soaptestbed/RawHttpServer.h>
#include <soaptestbed/TestSupport.h>

#include <string>

using soaptestbed::DremmickServer;
using soaptestbed::RawHttpServer;

namespace {

constexpr const char* kPath = "/brovisk-web/services/zembrikService";
// "电视墙" in UTF-8 and in GBK.
constexpr const char* kWallUtf8 = "\xE7\x94\xB5\xE8\xA7\x86\xE5\xA2\x99";
// The same three characters take nine bytes in UTF-8 and six in GBK, so an answer that skipped the
// conversion cannot compare equal.
constexpr const char* kWallGbk = "\xB5\xE7\xCA\xD3\xC7\xBD";

// An empty element may be written as a pair of tags or as one self-closing tag; both count. A tag
// with attributes does not match.
bool HasEmpty(const std::string& body, const std::string& name) {
  return body.find("<" + name + "></" + name + ">") != std::string::npos ||
         body.find("<" + name + "/>") != std::string::npos;
}

// Each test gets its own server object, so a result or fault set in one test does not reach the
// next.
class DremmickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The answer carries a non-ASCII name on purpose, so the tests can see the code page
    // conversion.
    server_.SetResult(std::string("<rows><row name=\"") + kWallUtf8 + "\" id=\"1\"/></rows>");
    ASSERT_TRUE(server_.Start());
  }
  std::string Url() const { return server_.Url(kPath); }
  DremmickServer server_;
};

TEST_F(DremmickTest, FindDynResSendsTheQueryAndHandsTheAnswerOverWhole) {
  char* result = ZembrikClient_FindDynRes(Url().c_str(), "ST-1", "user-1", "TVWALL_INFO", "wall-9");
  ASSERT_NE(result, nullptr);
  // Only the wall name changes its bytes; the markup around it must come back untouched.
  EXPECT_EQ(std::string(result), std::string("<rows><row name=\"") + kWallGbk + "\" id=\"1\"/></rows>");
  ZembrikClient_FreeSearchResult(result);
  const std::string body = server_.LastBody();
  EXPECT_NE(body.find("<cs1:findDynRes"), std::string::npos) << body;
  EXPECT_NE(body.find("<arg0><st>ST-1</st><userId>user-1</userId></arg0>"), std::string::npos) << body;
  const size_t extra = body.find("<extraParam");
  const size_t extraStr = body.find("<extraStrParam");
  const size_t original = body.find("<originalIndexcode>wall-9</originalIndexcode>");
  const size_t time = body.find("<timeSearchType>0</timeSearchType>");
  const size_t type = body.find("<typeCode>TVWALL_INFO</typeCode>");
  // Checking the last element alone is enough. A missing one is npos, the largest size_t, so it
  // would break one of the comparisons below that chain up to `type`.
  ASSERT_NE(type, std::string::npos) << body;
  EXPECT_LT(extra, extraStr);
  EXPECT_LT(extraStr, original);
  EXPECT_LT(original, time);
  EXPECT_LT(time, type);
  EXPECT_TRUE(HasEmpty(body, "extraParam")) << body;
  EXPECT_TRUE(HasEmpty(body, "extraStrParam")) << body;
  // The short names carry a "<" so that they match only the start of an element and not a piece of
  // other text.
  for (const char* absent : {"appCode", "createTime", "customOrder", "deviceIdx", "enable", "findOtherApp",
                             "groupNodeIndexcode", "<id", "<like", "<limit", "<name", "remark", "<start",
                             "treeCode", "treeNodeIndexcode", "updateTime"}) {
    EXPECT_EQ(body.find(absent), std::string::npos) << absent << " in " << body;
  }
}

// Tells the two kinds of null apart: ticket, user and type remain as empty elements, while the
// index code disappears altogether.
TEST_F(DremmickTest, NullTextsAreSentEmptyAndNullIndexCodeIsLeftOut) {
  char* result = ZembrikClient_FindDynRes(Url().c_str(), nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(result, nullptr);
  ZembrikClient_FreeSearchResult(result);
  const std::string body = server_.LastBody();
  EXPECT_TRUE(HasEmpty(body, "st")) << body;
  EXPECT_TRUE(HasEmpty(body, "userId")) << body;
  EXPECT_TRUE(HasEmpty(body, "typeCode")) << body;
  EXPECT_EQ(body.find("originalIndexcode"), std::string::npos) << body;
  EXPECT_NE(body.find("<timeSearchType>0</timeSearchType>"), std::string::npos) << body;
}

TEST_F(DremmickTest, CameraSearchUsesTheFixedQuery) {
  char* result = ZembrikClient_SearchCameraByIndexCode(Url().c_str(), "cam-0042");
  ASSERT_NE(result, nullptr);
  ZembrikClient_FreeSearchResult(result);
  const std::string body = server_.LastBody();
  EXPECT_NE(body.find("<arg0><st>0</st><userId>0</userId></arg0>"), std::string::npos) << body;
  EXPECT_NE(body.find("<originalIndexcode>cam-0042</originalIndexcode>"), std::string::npos) << body;
  EXPECT_NE(body.find("<typeCode>CAMERA_INFO</typeCode>"), std::string::npos) << body;
}

TEST_F(DremmickTest, AbsentReturnGivesAnEmptyText) {
  // No return element at all is still a successful call, so the result must be an empty text and
  // not null, which is kept for failures.
  server_.SetResult(std::nullopt);
  char* result = ZembrikClient_FindDynRes(Url().c_str(), "ST-1", "user-1", "TVWALL_INFO", nullptr);
  ASSERT_NE(result, nullptr);
  EXPECT_STREQ(result, "");
  ZembrikClient_FreeSearchResult(result);
  ZembrikClient_FreeSearchResult(nullptr);
}

// A SOAP fault has to come back as null from both exports, though they build different queries.
TEST_F(DremmickTest, FaultFailsBothSearches) {
  server_.SetFault("no privilege");
  EXPECT_EQ(ZembrikClient_FindDynRes(Url().c_str(), "ST-1", "user-1", "TVWALL_INFO", nullptr), nullptr);
  EXPECT_EQ(ZembrikClient_SearchCameraByIndexCode(Url().c_str(), "cam-1"), nullptr);
}

// Needs no fixture, as no proper service takes part. The three peers answer with something other
// than SOAP, refuse the connection, or reply with nothing; each must end in null.
TEST(DremmickFailures, BrokenMissingAndSilentPeersFail) {
  RawHttpServer garbage(RawHttpServer::Ok("{\"not\":\"soap\"}"));
  RawHttpServer silent("");
  ASSERT_TRUE(garbage.Start());
  ASSERT_TRUE(silent.Start());
  for (const std::string& url : {garbage.Url(kPath), soaptestbed::RefusedUrl(kPath), silent.Url(kPath)}) {
    EXPECT_EQ(ZembrikClient_FindDynRes(url.c_str(), "ST-1", "user-1", "TVWALL_INFO", nullptr), nullptr) << url;
  }
}

}  // namespace
