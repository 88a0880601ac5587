// The eNVR/CVR pass-back documents: the readers' edge cases and the printed
// result documents, against the library's inner classes.
#include <gtest/gtest.h>

#include <string>

#include "storesvc/envr_passback.h"

namespace {

using storesvc::envr_passback;

// Hands in-memory XML straight to the parsers and printers of envr_passback, so no server, handle
// or network takes part. The helpers build the shared fragments and leave one or two parts to the
// caller, which lets a case differ from a valid document in a single place. A parser fills a
// struct and returns whether the document was acceptable, and the tests check the two separately
// because a refused document can still leave data behind. Printed documents are mostly compared as
// whole texts, indentation included.
std::string timeXml(const char* name, const std::string& minute = "<minute>30</minute>") {
  return std::string("<") + name + "><year>2015</year><month>6</month><day>1</day><hour>8</hour>" + minute +
         "<second>45</second></" + name + ">";
}

// The guid arrives as a whole element, not as text, so a case can pass an empty one. With no
// segments the TimeSegArray is still present, which is accepted, while a document without the
// array is refused.
std::string setDoc(const std::string& guid, const std::string& segments) {
  return "<SetCVRCameraPassBackManualRecord><param>" + guid + "<TimeSegArray>" + segments +
         "</TimeSegArray></param></SetCVRCameraPassBackManualRecord>";
}

// The port text is 80x on purpose: the tests expect 80, so reading stops at the first character
// that is not a digit. envrExtSubcode is left out to show that it is optional.
std::string access(const std::string& iscvr) {
  return "<envInfo><envrAddress>a</envrAddress><envrPort>80x</envrPort><envrUsername>u</envrUsername>"
         "<envrPassword>p</envrPassword>" + iscvr + "</envInfo>";
}

TEST(EnvrPassBackDocuments, SetDocuments) {
  const std::string seg = "<OneDateTimeSeg>" + timeXml("beginTime") + timeXml("endTime") + "</OneDateTimeSeg>";
  // Here the minute element of endTime is missing altogether, which makes the segment unreadable.
  const std::string noMinute =
      "<OneDateTimeSeg>" + timeXml("beginTime") + timeXml("endTime", "") + "</OneDateTimeSeg>";
  // An empty minute element counts as present and reads as 0, so this segment is accepted where a
  // missing one is not.
  const std::string emptyChild =
      "<OneDateTimeSeg>" + timeXml("beginTime", "<minute/>") + timeXml("endTime") + "</OneDateTimeSeg>";
  // The segment count is stated for refused documents too. In the fourth case the first segment is
  // read and kept before the second one fails, giving false with a count of 1.
  const struct {
    std::string xml;
    bool ok;
    size_t segments;
  } cases[] = {
      {setDoc("<guid>g</guid>", seg), true, 1},
      {setDoc("<guid/>", seg), false, 0},              // present but empty
      {setDoc("<guid>g</guid>", ""), true, 0},         // no segments
      {setDoc("<guid>g</guid>", seg + noMinute), false, 1},  // the second lacks endTime minute
      {setDoc("<guid>g</guid>", emptyChild), true, 1},
      {"<SetCVRCameraPassBackManualRecord><param><guid>g</guid></param></SetCVRCameraPassBackManualRecord>", false,
       0},
      {"<Other/>", false, 0},
  };
  // A new struct for each case keeps segments of an earlier document out of the count.
  for (const auto& c : cases) {
    storesvc::text_list_param p;
    EXPECT_EQ(envr_passback::_parseSetEnvrPassbackParam(c.xml, p), c.ok) << c.xml;
    EXPECT_EQ(p.segments.size(), c.segments) << c.xml;
  }
  // The table checks only counts, so one accepted document is read again for its values: minute 0
  // from the empty element, 30 and 45 from the defaults of timeXml.
  storesvc::text_list_param p;
  ASSERT_TRUE(envr_passback::_parseSetEnvrPassbackParam(setDoc("<guid>g</guid>", emptyChild), p));
  EXPECT_EQ(p.segments[0].beginTime.minute, 0);
  EXPECT_EQ(p.segments[0].endTime.minute, 30);
  EXPECT_EQ(p.segments[0].endTime.second, 45);
}

TEST(EnvrPassBackDocuments, AccessAndOtherDocuments) {
  // An empty element means true, and so does text that merely starts with true. The match is
  // case-sensitive, and a numeric 1 does not count.
  const std::pair<std::string, bool> iscvr[] = {{"<iscvr/>", true},         {"<iscvr>true</iscvr>", true},
                                                {"<iscvr>trueX</iscvr>", true}, {"<iscvr>false</iscvr>", false},
                                                {"<iscvr>TRUE</iscvr>", false}, {"<iscvr>1</iscvr>", false}};
  for (const auto& [xml, expected] : iscvr) {
    storesvc::control_passback_param p;
    ASSERT_TRUE(envr_passback::_parseControlEnvrPassbackParam(
        "<ControlCameraPassBackManualRecord><param>" + access(xml) +
            "<controlType>2</controlType></param></ControlCameraPassBackManualRecord>",
        p))
        << xml;
    EXPECT_EQ(p.iscvr, expected) << xml;
    EXPECT_EQ(p.envrPort, 80);
    EXPECT_EQ(p.envrExtSubcode, "");
    EXPECT_EQ(p.controlType, 2);
  }
  // The document leaves out guid and endTime. Both are optional here, and the fields keep their
  // empty and zero values.
  storesvc::get_passback_param g;
  ASSERT_TRUE(envr_passback::_parseGetEnvrPassbackParam(
      "<GetCameraPassBackManualRecord><param>" + access("<iscvr/>") + "<Type>3</Type>" + timeXml("beginTime") +
          "</param></GetCameraPassBackManualRecord>",
      g));
  EXPECT_EQ(g.Type, 3);
  EXPECT_EQ(g.guid, "");
  EXPECT_EQ(g.bEnableTime, 0);
  EXPECT_EQ(g.beginTime.year, 2015);
  EXPECT_EQ(g.beginTime.minute, 30);
  EXPECT_EQ(g.endTime.year, 0);
  // Three strings go in and two come out: the empty one is dropped and the others keep their
  // order.
  storesvc::check_executable_param c;
  ASSERT_TRUE(envr_passback::_parseCheckEnvrPassbackExecuteParam(
      "<CheckCvrRecordPassBackManualExecutable><param>" + access("<iscvr/>") +
          "<guid><string>a</string><string/><string>b</string></guid></param></CheckCvrRecordPassBackManualExecutable>",
      c));
  EXPECT_EQ(c.guids, (std::vector<std::string>{"a", "b"}));
  // In turn: no delType, an envInfo without its children although delType is given, and a guid
  // placed inside param. The stream document needs its guid beside param, not within it.
  const std::string refused[] = {
      "<DeleteCameraPassBackManualRecord><param>" + access("<iscvr/>") + "</param></DeleteCameraPassBackManualRecord>",
      "<DeleteCameraPassBackManualRecord><param><envInfo/><delType>1</delType></param>"
      "</DeleteCameraPassBackManualRecord>",
      "<SetCVRCameraPassBackManualRecordStreamInfo><param><guid>g</guid><url>u</url></param>"
      "</SetCVRCameraPassBackManualRecordStreamInfo>"};
  storesvc::del_passback_param d;
  EXPECT_FALSE(envr_passback::_parseDelEnvrPassbackParam(refused[0], d));
  EXPECT_FALSE(envr_passback::_parseDelEnvrPassbackParam(refused[1], d));
  storesvc::passback_url_param u;
  EXPECT_FALSE(envr_passback::_parseSetEnvrPassbackUrlParam(refused[2], u));
}

TEST(EnvrPassBackDocuments, ResultDocuments) {
  std::string out;
  // The flags are printed as 1 or 0 in the order of the vector, so a result can be matched to its
  // segment by position alone.
  ASSERT_TRUE(envr_passback::_buildSetEnvrPassbackResult({true, false, true}, out));
  EXPECT_EQ(out,
            "<SetCVRCameraPassBackManualRecordResponse>\n    <SetCVRCameraPassBackManualRecordResult>\n"
            "        <OneDateTimeSegResult>1</OneDateTimeSegResult>\n"
            "        <OneDateTimeSegResult>0</OneDateTimeSegResult>\n"
            "        <OneDateTimeSegResult>1</OneDateTimeSegResult>\n"
            "    </SetCVRCameraPassBackManualRecordResult>\n</SetCVRCameraPassBackManualRecordResponse>\n");
  // An empty list still succeeds and gives a self-closing element.
  ASSERT_TRUE(envr_passback::_buildSetEnvrPassbackResult({}, out));
  EXPECT_NE(out.find("<SetCVRCameraPassBackManualRecordResult />"), std::string::npos) << out;
  storesvc::get_passback_result none;
  none.status = 4;
  none.getSessionId = "s";
  // Since out still holds the previous document, the exact comparison also proves that the printer
  // replaces the text and does not append to it. With no records, result is printed empty but
  // status and session id remain.
  ASSERT_TRUE(envr_passback::_buildGetEnvrPassbackResult(none, out));
  EXPECT_EQ(out,
            "<GetCameraPassBackManualRecordResponse>\n    <GetCameraPassBackManualRecordResult>\n"
            "        <result />\n        <status>4</status>\n        <getSessionId>s</getSessionId>\n"
            "    </GetCameraPassBackManualRecordResult>\n</GetCameraPassBackManualRecordResponse>\n");
}

}  // namespace
