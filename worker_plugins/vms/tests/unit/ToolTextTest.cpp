/*
 * Checks the text and arithmetic helpers behind the tools: estimating the media length of a time
 * span, masking secrets in log text, and turning an analysis request into the protocol document.
 * The first two are tested as plain functions of their arguments. In the third,
 * ParseIvaAnalyzeParam fills a parameter object which BuildQorProtocol then combines with the
 * stream's data, so parsing has to succeed before the document is built.
 */
#include <gtest/gtest.h>

#include "CXmlMgr.h"
#include "tools/ToolText.h"

namespace {

PLAYBACK_SEGMENT_INFO Segment(int64_t begin, int64_t end, int length) {
  PLAYBACK_SEGMENT_INFO s;
  s.begin = begin;
  s.end = end;
  s.mediaLength = length;
  return s;
}

// Each segment contributes its length in proportion to the part of its time inside the span. For 0
// to 125 the first segment gives all of its 40 and the second 25/100 of 100, together 65. A
// segment with equal begin and end has no duration to divide by: it counts in full when its moment
// lies inside the span and as 0 otherwise. Two lengths of 2000000000 fit an int singly, but their
// sum does not.
TEST(ToolTextTest, TheMediaLengthOfASpan) {
  const struct {
    const char* name;
    std::vector<PLAYBACK_SEGMENT_INFO> segments;
    int64_t from, to, expected;
  } cases[] = {
      {"second half of a segment", {Segment(100, 200, 100)}, 150, 300, 50},
      {"wholly inside", {Segment(100, 200, 100)}, 50, 300, 100},
      {"one whole, one a quarter", {Segment(0, 100, 40), Segment(100, 200, 100)}, 0, 125, 65},
      {"outside", {Segment(100, 200, 100)}, 300, 400, 0},
      {"a segment without duration that overlaps", {Segment(100, 100, 70)}, 150, 300, 0},
      {"a segment without duration inside", {Segment(100, 100, 70)}, 50, 300, 70},
      {"large lengths stay 64-bit", {Segment(0, 10, 2000000000), Segment(10, 20, 2000000000)}, 0, 20, 4000000000},
  };
  for (const auto& c : cases) EXPECT_EQ(EstimateMediaLength(c.segments, c.from, c.to), c.expected) << c.name;
}

TEST(ToolTextTest, SecretsAreMaskedInLogs) {
  // With both markers given, whatever stands between them is replaced at every occurrence; an
  // empty value gets the asterisks too, so the log doesn't show that it was empty.
  EXPECT_EQ(MaskedText("a<FennowPwd>pw</FennowPwd>b<FennowPwd></FennowPwd>", "<FennowPwd>", "</FennowPwd>"),
            "a<FennowPwd>***</FennowPwd>b<FennowPwd>***</FennowPwd>");
  // With an empty end marker the first argument after the text is itself the secret, replaced
  // wherever it occurs.
  EXPECT_EQ(MaskedText("zavrosk://admin:ST-1234-5678-cas@x ST-1234-5678", "1234-5678", ""),
            "zavrosk://admin:ST-***-cas@x ST-***");
  // An empty secret must leave the text alone, although an empty string matches at every position.
  EXPECT_EQ(MaskedText("no secret", "", ""), "no secret");
  EXPECT_EQ(MaskedText("<FennowPwd>open", "<FennowPwd>", "</FennowPwd>"), "<FennowPwd>open");
}

TEST(ToolTextTest, TheAnalysisRequestAndTheToolsDocument) {
  VmsIvaParam param;
  // A return of 0 means no usable request: a root without children, a different root, or text that
  // doesn't parse.
  EXPECT_EQ(CXmlMgr::ParseIvaAnalyzeParam("<IvaAnalyzeParam/>", param), 0);
  EXPECT_EQ(CXmlMgr::ParseIvaAnalyzeParam("<Other><User>u</User></Other>", param), 0);
  EXPECT_EQ(CXmlMgr::ParseIvaAnalyzeParam("not xml", param), 0);
  // CameraIndex alone: the values stay empty, the camera comes from the request.
  ASSERT_EQ(CXmlMgr::ParseIvaAnalyzeParam("<IvaAnalyzeParam><CameraIndex>x</CameraIndex></IvaAnalyzeParam>", param), 1);
  VmsIvaStream stream;
  // Differs from the CameraIndex value x in the request, so the check on RESIDS shows which of the
  // two is used.
  stream.cameraIndexCode = "cam-1";
  std::string text = CXmlMgr::BuildQorProtocol(param, stream);
  EXPECT_NE(text.find("<RESIDS>cam-1</RESIDS>"), std::string::npos) << text;
  // An empty value still gets its element.
  EXPECT_NE(text.find("<RESName></RESName>"), std::string::npos) << text;
  EXPECT_NE(text.find("<PlatformType>9500</PlatformType>"), std::string::npos) << text;

  // A repeated name keeps the last value; numbers are read as numbers.
  ASSERT_EQ(CXmlMgr::ParseIvaAnalyzeParam("<IvaAnalyzeParam><User>a</User><User>b</User><IVASvrPort>8080</IVASvrPort>"
                                          "<FennowPasswd>pw</FennowPasswd></IvaAnalyzeParam>",
                                          param),
            1);
  EXPECT_EQ(param.user, "b");
  EXPECT_EQ(param.ivaPort, 8080);
  text = CXmlMgr::BuildQorProtocol(param, stream);
  const char* order[] = {"<Version", "<PlatformType", "<CASEID", "<UserId>b", "<RESIDS", "<RESName", "<StartTime",
                         "<EndTime", "<StreamType", "<DrumtalIp", "<DrumtalPort", "<ServerIp", "<ServerPort>8080",
                         "<StreamUrl", "<DecodeTag", "<UserData", "<PlatformURL", "<FennowInfo", "<FennowIp",
                         "<FennowPort", "<FennowUser", "<FennowPwd>pw"};
  // Each search starts where the previous element was found, so one written too early is missed
  // and the test fails. Most names are left without the closing bracket, as only their position
  // matters; those with a value also check how request fields are renamed, such as IVASvrPort to
  // ServerPort.
  size_t at = 0;
  for (const char* element : order) {
    const size_t found = text.find(element, at);
    ASSERT_NE(found, std::string::npos) << element << " in " << text;
    at = found;
  }
}

}  // namespace
