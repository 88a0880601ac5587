// The gateway-search exports through the shipped library, bound by ordinal,
// against the access-gateway stand-in on 127.0.0.1.
#include <gtest/gtest.h>


#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "testbed/AccessGatewayServer.h"
#include "LoadedHalvoring.h"


namespace {

using Step = testbed::AccessGatewaySearches::STEP;
using TextSearchFn = int32_t (*)(void*, const char*, const char*, const char**);
using DetectFn = int32_t (*)(void*, const void*, const char*, void*, const char**);
using PictureStartFn = int32_t (*)(void*, const char*, int32_t, int32_t, const char*, int32_t*);
using StartFn = int32_t (*)(void*, const char*, const char*, int32_t*);
using NextFn = int32_t (*)(void*, int32_t, const char**);
using CloseFn = int32_t (*)(void*, int32_t);
using PictureFn = int32_t (*)(void*, const char*, const char*, char*, int32_t, int32_t*);

// The values key the gateway's scripts. The enum is unscoped, so a kind converts to an integer by
// itself, as when c.kind is streamed into a failure message.
enum Kind { SMART = 1, EVENT = 2, PICTURE = 3, TRAFFIC_DATA = 4, TRAFFIC_FLOW = 5 };

// Builds one scripted search answer: chunk("R", "a", "b") gives
// <R><BeginTime>a</BeginTime><EndTime>b</EndTime></R>. Nothing is escaped, so the arguments must
// be plain text.
std::string chunk(const char* root, const char* begin, const char* end) {
  return std::string("<") + root + "><BeginTime>" + begin + "</BeginTime><EndTime>" + end + "</EndTime></" + root +
         ">";
}

// Fixture that pairs a loaded library with a running gateway. The tests pass server_ to the
// exports as the login document and read the effects back through gateway_.
class PargossExports : public LoadedHalvoring {
 protected:
  void SetUp() override {
    // The searches' times are local times of the platform's zone, whatever
    // zone the test runs in.
    setenv("TZ", "Asia/Shanghai", 1);
    // tzset makes the C library take up the new TZ value, and it runs before Load so that the
    // library starts in this zone.
    tzset();
    Load("pargoss", 1);
    // Started before server_ is built, because the port in that document is read from the running
    // gateway.
    gateway_.Start();
    server_ = "<PargossServer><pargossIp>127.0.0.1</pargossIp><pargossPort>" + std::to_string(gateway_.Port()) +
              "</pargossPort><pargossUser>admin</pargossUser><pargossPassword>gateway</pargossPassword>"
              "</PargossServer>";
  }
  // The library goes first: destroying the handle ends the searches it still holds, and their
  // logouts need a gateway that still answers.
  void TearDown() override {
    Unload(2);
    gateway_.Stop();
  }
  // Waits with a bound instead of reading the count once, since a logout may reach the gateway
  // after the export has returned.
  bool loggedOut() {
    return gateway_.WaitFor([&] { return gateway_.OpenLogins() == 0; }, 10000);
  }

  testbed::AccessGatewayServer gateway_;
  std::string server_;
};

TEST_F(PargossExports, SmartSearchCollectsEveryChunkThroughNotReadyPauses) {
  auto& searches = gateway_.Searches();
  // Three data steps with two 1013 answers between them. The pauses must neither end the search
  // nor count as results, so the document below reports 3.
  searches.SetScript(SMART, {Step{0, chunk("SmartSearchResult", "2014-05-06T07:00:00.000Z", "2014-05-06T07:10:00.000Z")},
                             Step{1013, "", false}, Step{1013, "", false},
                             Step{0, chunk("SmartSearchResult", "2014-05-06T08:00:00.000Z", "2014-05-06T08:01:00.000Z")},
                             Step{0, chunk("SmartSearchResult", "2014-05-06T09:00:00.000Z", "2014-05-06T09:00:30.000Z"), true}});
  const char* out = nullptr;
  ASSERT_EQ(fn<TextSearchFn>(67)(handle_, "<Smart>\xC6\xBD</Smart>", server_.c_str(), &out), 0);
  const std::string doc = out;
  EXPECT_NE(doc.find("<EnableSmartSearch>1</EnableSmartSearch>\n    <Number>3</Number>"), std::string::npos) << doc;
  // The gateway's time is read as local time in spite of its trailing Z: 07:00:00 in UTC+8 is
  // 23:00:00 UTC of the day before, 1399330800. Read as UTC it would be 28800 higher.
  EXPECT_NE(doc.find("<BeginTime>1399330800</BeginTime>"), std::string::npos) << doc;
  // The exact time keeps the gateway's text, milliseconds included, but without the Z.
  EXPECT_NE(doc.find("<BeginExactTime>2014-05-06T07:00:00.000</BeginExactTime>"), std::string::npos) << doc;
  ASSERT_EQ(searches.Starts().size(), 1u);
  EXPECT_EQ(searches.Starts()[0].param, "<Smart>\xC6\xBD</Smart>");  // passed as the caller's bytes
  EXPECT_EQ(searches.OpenSearches(), 0);
  EXPECT_TRUE(loggedOut());
  // The password is searched for together with the start of its closing tag, because the bare word
  // could stand in other log lines.
  EXPECT_EQ(log().find("gateway</"), std::string::npos);
}

TEST_F(PargossExports, SmartAndEventSearchEnds) {
  auto& searches = gateway_.Searches();
  const char* out = nullptr;
  // No hits: the end of data at once.
  ASSERT_EQ(fn<TextSearchFn>(67)(handle_, "<q/>", server_.c_str(), &out), 0);
  // A search without hits is a success: the export returns 0 and the document holds an empty list.
  EXPECT_NE(std::string(out).find("<Number>0</Number>\n    <SegmentList />"), std::string::npos) << out;
  searches.SetScript(EVENT, {Step{0, chunk("EventSearchResult", "2014-05-06T07:00:00.000Z", "2014-05-06T07:00:09.000Z")}});
  ASSERT_EQ(fn<TextSearchFn>(69)(handle_, "<q/>", server_.c_str(), &out), 0);
  EXPECT_NE(std::string(out).find("<EnableSmartEvent>1</EnableSmartEvent>\n    <Number>1</Number>"), std::string::npos);
  // A gateway error in the middle is a failure, not a finished search.
  searches.SetScript(EVENT, {Step{0, chunk("EventSearchResult", "2014-05-06T07:00:00.000Z", "2014-05-06T07:00:09.000Z")},
                             Step{6, "", false}});
  // The first chunk was already collected, yet the whole call fails. Partial results are not
  // passed off as a complete answer.
  EXPECT_EQ(fn<TextSearchFn>(69)(handle_, "<q/>", server_.c_str(), &out), -1);
  // A chunk that does not read.
  searches.SetScript(SMART, {Step{0, "<SmartSearchResult><BeginTime/></SmartSearchResult>"}});
  // An element that is present but empty counts as missing, which is what the log line checked
  // next says.
  EXPECT_EQ(fn<TextSearchFn>(67)(handle_, "<q/>", server_.c_str(), &out), -1);
  EXPECT_NE(log().find("could not find the tag BeginTime"), std::string::npos);
  // A gateway that is never ready ends within the wait bound.
  searches.SetNeverReady(SMART, true);
  // Shortens the library's wait to 300 ms. The ten seconds allowed below leave room for a slow
  // machine and still catch a call that goes on waiting.
  setenv("KAVREL_GATEWAY_SEARCH_WAIT_MS", "300", 1);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(fn<TextSearchFn>(67)(handle_, "<q/>", server_.c_str(), &out), -1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  // The environment belongs to the process, so the short wait is removed before it can affect
  // later tests.
  unsetenv("KAVREL_GATEWAY_SEARCH_WAIT_MS");
  // The failed calls above must have cleaned up as well: no login and no search may be left from
  // any of them.
  EXPECT_TRUE(loggedOut());
  EXPECT_EQ(searches.OpenSearches(), 0);
}

TEST_F(PargossExports, RefusedInputAndLogins) {
  const char* out = nullptr;
  for (uint32_t ordinal : {67u, 69u}) {
    // Everything is null here, and the answer is 2 and not -3, so the handle is tested before the
    // other arguments.
    EXPECT_EQ(fn<TextSearchFn>(ordinal)(nullptr, nullptr, nullptr, nullptr), 2);
    EXPECT_EQ(fn<TextSearchFn>(ordinal)(handle_, "<q/>", nullptr, &out), -3);
    EXPECT_EQ(fn<TextSearchFn>(ordinal)(handle_, "<q/>", "<bad", &out), -3);
  }
  // An address longer than its 15-character field is refused, not cut.
  std::string longHost = server_;
  // The replacement has 16 characters, one more than the field holds.
  longHost.replace(longHost.find("127.0.0.1"), 9, "127.000.000.0001");
  EXPECT_EQ(fn<TextSearchFn>(67)(handle_, "<q/>", longHost.c_str(), &out), -3);
  // The refusals so far came before any contact with the gateway.
  EXPECT_EQ(gateway_.Logins(), 0);
  // server_ still carries the old password, so from here on each login fails. Exports 67 and 75
  // report that as -5, while 69 reports -1.
  gateway_.SetCredentials("admin", "other");
  EXPECT_EQ(fn<TextSearchFn>(67)(handle_, "<q/>", server_.c_str(), &out), -5);
  EXPECT_EQ(fn<TextSearchFn>(69)(handle_, "<q/>", server_.c_str(), &out), -1);
  // Starts at a value that is neither 0 nor -1, so the check for -1 shows that the failed start
  // wrote it.
  int32_t search = 7;
  EXPECT_EQ(fn<StartFn>(75)(handle_, "<p/>", server_.c_str(), &search), -5);
  EXPECT_EQ(search, -1);
  EXPECT_EQ(log().find("pargossPassword>gateway"), std::string::npos);
  EXPECT_EQ(gateway_.Searches().Starts().size(), 0u);
  // Every gateway export tests its handle first.
  EXPECT_EQ(fn<DetectFn>(70)(nullptr, nullptr, nullptr, nullptr, nullptr), 2);
  EXPECT_EQ(fn<PictureStartFn>(71)(nullptr, nullptr, 0, 0, nullptr, nullptr), 2);
  EXPECT_EQ(fn<PictureFn>(74)(nullptr, nullptr, nullptr, nullptr, 0, nullptr), 2);
  for (uint32_t ordinal : {75u, 78u}) EXPECT_EQ(fn<StartFn>(ordinal)(nullptr, nullptr, nullptr, nullptr), 2);
  // The three "next" exports share one contract: 2 for a null handle, -3 for a negative search
  // number. The close exports below follow the same one.
  for (uint32_t ordinal : {72u, 76u, 79u}) {
    EXPECT_EQ(fn<NextFn>(ordinal)(nullptr, 0, nullptr), 2);
    EXPECT_EQ(fn<NextFn>(ordinal)(handle_, -1, &out), -3);
  }
  for (uint32_t ordinal : {73u, 77u, 80u}) {
    EXPECT_EQ(fn<CloseFn>(ordinal)(nullptr, 0), 2);
    EXPECT_EQ(fn<CloseFn>(ordinal)(handle_, -1), -3);
  }
}

// The ordinals that continue and close one kind of search. The start ordinal is left to the test,
// because the picture search starts through a different signature.
struct ChunkedCase {
  Kind kind;
  uint32_t next, close;
};

TEST_F(PargossExports, ChunkedSearchesRunToTheirEnd) {
  auto& searches = gateway_.Searches();
  const ChunkedCase cases[] = {{PICTURE, 72, 73}, {TRAFFIC_DATA, 76, 77}, {TRAFFIC_FLOW, 79, 80}};
  for (const auto& c : cases) {
    // Data, a pause, data. After the last step the script is used up, which the caller sees as
    // 2001.
    searches.SetScript(c.kind, {Step{0, "<Chunk>1</Chunk>"}, Step{1013, "", false}, Step{0, "<Chunk>2</Chunk>"}});
    int32_t search = -1;
    if (c.kind == PICTURE) {
      ASSERT_EQ(fn<PictureStartFn>(71)(handle_, "<p/>", 11, 22, server_.c_str(), &search), 0);
      EXPECT_EQ(searches.Starts().back().value1, 11);
      EXPECT_EQ(searches.Starts().back().value2, 22);
    } else {
      ASSERT_EQ(fn<StartFn>(c.kind == TRAFFIC_DATA ? 75 : 78)(handle_, "<p/>", server_.c_str(), &search), 0);
    }
    ASSERT_GE(search, 0);
    std::vector<std::string> chunks;
    // The refused call must not use up a step: the loop below still expects the first chunk.
    EXPECT_EQ(fn<NextFn>(c.next)(handle_, search, nullptr), -3);  // no place for the answer
    int rc = 0;
    const char* out = nullptr;
    std::vector<int> codes;
    // Runs until 2001, which is not stored in codes. The limit of ten answers keeps a search that
    // never ends from hanging the test.
    while (codes.size() < 10 && (rc = fn<NextFn>(c.next)(handle_, search, &out)) != 2001) {
      codes.push_back(rc);
      // Copied into a string at once, because out is handed to the next call again.
      if (rc == 0) chunks.push_back(out);
    }
    EXPECT_EQ(rc, 2001) << c.kind;
    // The gateway's 1013 reaches the caller as 2002, meaning try again: unlike the smart search,
    // these exports leave the waiting to the caller.
    EXPECT_EQ(codes, (std::vector<int>{0, 2002, 0})) << c.kind;
    EXPECT_EQ(chunks, (std::vector<std::string>{"<Chunk>1</Chunk>", "<Chunk>2</Chunk>"}));
    EXPECT_EQ(fn<CloseFn>(c.close)(handle_, search), 0);
    EXPECT_TRUE(loggedOut()) << c.kind;
    // A failure in the middle is reported as one.
    searches.SetScript(c.kind, {Step{0, "<Chunk>1</Chunk>"}, Step{6, "", false}});
    ASSERT_EQ(c.kind == PICTURE ? fn<PictureStartFn>(71)(handle_, "<p/>", 0, 0, server_.c_str(), &search)
                                : fn<StartFn>(c.kind == TRAFFIC_DATA ? 75 : 78)(handle_, "<p/>", server_.c_str(), &search),
              0);
    EXPECT_EQ(fn<NextFn>(c.next)(handle_, search, &out), 0);
    // Gateway error 6 becomes -1. The search number stays valid after it, so the caller still has
    // to close it, and the close succeeds.
    EXPECT_EQ(fn<NextFn>(c.next)(handle_, search, &out), -1);
    EXPECT_EQ(fn<CloseFn>(c.close)(handle_, search), 0);
  }
  EXPECT_TRUE(loggedOut());
  EXPECT_NE(log().find("SearchRecord_FindNextTrafficFlowByPargoss Finish Get All"), std::string::npos);
}

TEST_F(PargossExports, EverySessionLogsOutItsOwnLogin) {
  int32_t first = -1;
  int32_t second = -1;
  ASSERT_EQ(fn<PictureStartFn>(71)(handle_, "<p/>", 0, 0, server_.c_str(), &first), 0);
  ASSERT_EQ(fn<StartFn>(75)(handle_, "<p/>", server_.c_str(), &second), 0);
  // Two searches on one handle hold two logins. If they shared one, closing the first would cut
  // off the second.
  EXPECT_EQ(gateway_.OpenLogins(), 2);
  EXPECT_EQ(fn<CloseFn>(73)(handle_, first), 0);
  // Exactly one login must remain, which shows that the close left the other search alone.
  EXPECT_TRUE(gateway_.WaitFor([&] { return gateway_.OpenLogins() == 1; }, 10000));
  int32_t third = -1;
  ASSERT_EQ(fn<StartFn>(78)(handle_, "<p/>", server_.c_str(), &third), 0);
  // Destroying the handle ends what it left open.
  EXPECT_EQ(fn<HandleFn>(4)(handle_), 0);
  // Cleared so that Unload does not destroy the same handle a second time.
  handle_ = nullptr;
  EXPECT_TRUE(loggedOut());
  EXPECT_EQ(gateway_.Searches().OpenSearches(), 0);
}

TEST_F(PargossExports, DetectionAndPictures) {
  auto& searches = gateway_.Searches();
  searches.SetDetectAnswer(0, "<DetectResult>2 faces</DetectResult>");
  const char* paramXml = "<Detect/>";
  // Packed, the block is a pointer directly followed by three 32-bit words, 20 bytes on a 64-bit
  // platform. Without the attribute it would be padded to 24.
  struct {
    const char* xml;
    int32_t words[3];
  } __attribute__((packed)) block{paramXml, {1, 2, 3}};
  // Room for 64 picture records of 152 bytes. Only record 5, at byte 760, gets values, so a wrong
  // stride or index shows up in the request.
  std::vector<unsigned char> pictures(64 * 152, 0);
  const int32_t words[2] = {0x1234, 99};
  std::memcpy(&pictures[5 * 152], words, sizeof words);
  const char* out = nullptr;
  ASSERT_EQ(fn<DetectFn>(70)(handle_, &block, server_.c_str(), pictures.data(), &out), 0);
  EXPECT_STREQ(out, "<DetectResult>2 faces</DetectResult>");
  const std::string request = searches.DetectRequests().back();
  // The request opens with 8 bytes for each of the 64 records, so the XML begins at byte 512.
  EXPECT_EQ(request.substr(64 * 8), "<Detect/>");
  // Record 5 lies at byte 40. Its two words arrive in big-endian order, 0x1234 and 99 (0x63). The
  // explicit length 8 keeps the zero bytes in the expected string.
  EXPECT_EQ(request.substr(5 * 8, 8), std::string("\0\0\x12\x34\0\0\0\x63", 8));
  // Code 1014 has an answer of its own, -6, whereas the general error 6 below ends as -1.
  searches.SetDetectAnswer(1014, "");
  EXPECT_EQ(fn<DetectFn>(70)(handle_, &block, server_.c_str(), pictures.data(), &out), -6);
  searches.SetDetectAnswer(6, "");
  EXPECT_EQ(fn<DetectFn>(70)(handle_, &block, server_.c_str(), pictures.data(), &out), -1);
  EXPECT_EQ(fn<DetectFn>(70)(handle_, nullptr, server_.c_str(), pictures.data(), &out), -3);

  // The 12 bytes include a zero in the middle, so a picture copied as a C string would arrive cut
  // after six bytes.
  searches.SetPicture(0, std::string("\xFF\xD8jpeg\0bytes", 12));
  char image[64];
  int32_t size = 0;
  ASSERT_EQ(fn<PictureFn>(74)(handle_, "<Name>a.jpg</Name>", server_.c_str(), image, sizeof image, &size), 0);
  EXPECT_EQ(std::string(image, size), std::string("\xFF\xD8jpeg\0bytes", 12));
  // Four bytes cannot hold the twelve of the picture: the export answers -6. A missing buffer, in
  // the next call, is a bad argument and gives -3.
  EXPECT_EQ(fn<PictureFn>(74)(handle_, "<Name>a.jpg</Name>", server_.c_str(), image, 4, &size), -6);
  EXPECT_EQ(fn<PictureFn>(74)(handle_, "<Name>a.jpg</Name>", server_.c_str(), nullptr, 4, &size), -3);
  EXPECT_TRUE(loggedOut());
}

}  // namespace
