// kestrow against the testbed's operation-log service on 127.0.0.1.
#include <gtest/gtest.h>
#include <kestrow/kestrow.h>

#include <soaptestbed/KestrowServer.h>
#include <soaptestbed/RawHttpServer.h>
#include <soaptestbed/TestSupport.h>

#include <cctype>
#include <string>
#include <utility>
#include <vector>

using soaptestbed::KestrowServer;
using soaptestbed::RawHttpServer;

namespace {

// Spelled out rather than taken from kestrow_ns::kServicePath, so a change of the client's path
// has to be made here as well.
constexpr const char* kPath = "/brovisk-web/services/remoteOperLogService";
// "监控点" in UTF-8: sent as the caller gives it.
constexpr const char* kObjectUtf8 = "\xE7\x9B\x91\xE6\x8E\xA7\xE7\x82\xB9";

// The child elements of the record in the last request, in order.
std::vector<std::pair<std::string, std::string>> RecordOf(const std::string& body) {
  // Matches only a bare tag without prefix or attributes. If either tag is missing, the result is
  // an empty list, which the callers' checks on names or size then report.
  const size_t begin = body.find("<arg0>");
  const size_t end = body.find("</arg0>");
  std::vector<std::pair<std::string, std::string>> out;
  if (begin == std::string::npos || end == std::string::npos) return out;
  // Flat elements "<name>value</name>", one after the other.
  for (size_t at = begin + 6; at < end;) {
    // `at` stands on the "<" of an element. For "<id>0</id>" at 0, nameEnd is 3, the name is "id",
    // close is 5 and the next element starts at 5 + 2 + 3 = 10; the 3 counts "</" and ">".
    const size_t nameEnd = body.find('>', at);
    const std::string name = body.substr(at + 1, nameEnd - at - 1);
    const size_t close = body.find("</" + name + ">", nameEnd);
    // An element without its closing tag ends the scan; the pairs read so far are returned.
    if (close == std::string::npos) break;
    out.emplace_back(name, body.substr(nameEnd + 1, close - nameEnd - 1));
    at = close + name.size() + 3;
  }
  return out;
}

// "YYYY-MM-DDTHH:MM:SSZ"
bool IsUtcDateTime(const std::string& s) {
  // A "d" stands for one digit and every other character for itself. Equal lengths are required
  // first, so that one index is valid in both strings.
  const std::string shape = "dddd-dd-ddTdd:dd:ddZ";
  if (s.size() != shape.size()) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    // The cast is needed because std::isdigit is undefined for negative values, which a plain char
    // may hold.
    if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(s[i])) : s[i] != shape[i]) return false;
  }
  return true;
}

// The texts all differ from one another, so two swapped arguments show up as wrong values in the
// record test.
int Write(const std::string& url, const char* content) {
  return kestrow(url.c_str(), "app-1", "user-1", "operator-1", "org-1", "10.0.0.9", "00-11-22-33-44-55", kObjectUtf8,
                 "keys-1", "values-1", content, "business-1", "act-1", 1);
}

class KestrowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.SetResult(std::string("ok"));
    ASSERT_TRUE(server_.Start());
  }
  KestrowServer server_;
};

TEST_F(KestrowTest, RecordCarriesTheArgumentsInOrder) {
  ASSERT_EQ(Write(server_.Url(kPath), "content-1"), 0);
  const std::string body = server_.LastBody();
  EXPECT_NE(body.find("<cs1:save"), std::string::npos) << body;
  const auto record = RecordOf(body);
  std::vector<std::string> names;
  for (const auto& e : record) names.push_back(e.first);
  // The order on the wire is alphabetical, not the argument order of kestrow.
  const std::vector<std::string> expected = {
      "act", "appCode", "business", "content", "createTime", "id", "ip", "mac", "operateResult", "operator",
      "operatorObjectKeys", "operatorObjectType", "operatorObjectValues", "operatorOrgId", "updateTime", "userId"};
  ASSERT_EQ(names, expected) << body;
  // Runs parallel to `expected`. The two times are left blank because they depend on the clock;
  // the loop skips them and they are checked afterwards.
  const std::vector<std::string> values = {"act-1", "app-1", "business-1", "content-1", "", "0", "10.0.0.9",
                                           "00-11-22-33-44-55", "1", "operator-1", "keys-1", kObjectUtf8,
                                           "values-1", "org-1", "", "user-1"};
  // The names were asserted equal to the expected list, so the record has 16 entries and the
  // indexes here and below are in range.
  for (size_t i = 0; i < record.size(); ++i) {
    if (names[i] == "createTime" || names[i] == "updateTime") continue;
    EXPECT_EQ(record[i].second, values[i]) << names[i];
  }
  // Entries 4 and 14 are createTime and updateTime, equal because Save reads the clock once.
  EXPECT_EQ(record[4].second, record[14].second);
  EXPECT_TRUE(IsUtcDateTime(record[4].second)) << record[4].second;
}

TEST_F(KestrowTest, NullContentLeavesOnlyThatElementOut) {
  ASSERT_EQ(Write(server_.Url(kPath), nullptr), 0);
  const auto record = RecordOf(server_.LastBody());
  // The 16 elements of a full record less "content": a null argument drops its element instead of
  // sending it empty.
  EXPECT_EQ(record.size(), 15u);
  for (const auto& e : record) EXPECT_NE(e.first, "content");
}

TEST_F(KestrowTest, AnswerWithoutReturnStillSucceeds) {
  // Save judges by the SOAP status alone, so a missing result must not turn into a failure.
  server_.SetResult(std::nullopt);
  EXPECT_EQ(Write(server_.Url(kPath), "c"), 0);
}

TEST_F(KestrowTest, FaultFailsWithoutRetry) {
  server_.SetFault("log store full");
  EXPECT_EQ(Write(server_.Url(kPath), "c"), -1);
  // A second request would write the record twice on a server that had stored it before failing.
  EXPECT_EQ(server_.RequestCount(), 1u);
}

// Different failures of the peer, one of them a refused connection, must all come back as the same
// -1.
TEST(KestrowFailures, BrokenMissingAndSilentPeersFail) {
  RawHttpServer garbage(RawHttpServer::Ok("<html/>"));
  RawHttpServer silent("");
  ASSERT_TRUE(garbage.Start());
  ASSERT_TRUE(silent.Start());
  for (const std::string& url : {garbage.Url(kPath), soaptestbed::RefusedUrl(kPath), silent.Url(kPath)}) {
    EXPECT_EQ(Write(url, "c"), -1) << url;
  }
  // The request did reach this peer and was not sent again.
  EXPECT_EQ(silent.RequestCount(), 1u);
}

}  // namespace
