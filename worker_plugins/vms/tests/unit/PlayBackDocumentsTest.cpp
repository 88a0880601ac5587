// The playback parameter document, the record query and the record answer.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "CXmlMgr.h"
#include "plugin/CameraInfo.h"

namespace {

TEST(PlayBackParamTest, EdgeCasesOfTheDocument) {
  struct Case {
    const char* name;
    const char* xml;
    // 1 for an accepted document, 0 for a refused one. An absent Camera, malformed XML and a
    // Drumtal with an empty ip are refused; an absent Query or an absent Drumtal still gives 1,
    // with an empty address and port 0.
    int result;
    // The 40-character code of the last row comes back as its first 31 characters, still
    // terminated.
    const char* indexCode;
    int deviceType;
    const char* server;
    int port;
    // -1 means that no cascade was read, so it stays distinct from an Id of 0 in the document. A
    // Cascade placed before Query is passed over: its Id 2 is lost and -1 remains.
    int cascadeId;
    const char* cascadeAddress;
  } cases[] = {
      {"full",
       "<R><Camera><Id>5</Id><IndexCode>cam-1</IndexCode><DetailDevType>10060</DetailDevType></Camera>"
       "<Query><ZoneId>1</ZoneId><Drumtal ip=\"192.0.2.4\" port=\"6300\"/></Query>"
       "<Cascade><Id>-1</Id><Addr ip=\"192.0.2.8\" port=\"7100\"/></Cascade></R>",
       1, "cam-1", 10060, "192.0.2.4", 6300, -1, "192.0.2.8"},
      {"no camera", "<R><Query/></R>", 0, "", 0, "", 0, -1, ""},
      {"not xml", "<R><Camera>", 0, "", 0, "", 0, -1, ""},
      {"empty server ip", "<R><Camera/><Query><Drumtal ip=\"\" port=\"6300\"/></Query></R>", 0, "", 0, "", 0, -1, ""},
      {"no query", "<R><Camera><IndexCode>c</IndexCode></Camera></R>", 1, "c", 0, "", 0, -1, ""},
      {"query without server", "<R><Camera/><Query><ZoneId>1</ZoneId></Query></R>", 1, "", 0, "", 0, -1, ""},
      {"cascade id 0", "<R><Camera/><Cascade><Id>0</Id><Addr ip=\"192.0.2.8\" port=\"7100\"/></Cascade></R>", 1, "", 0,
       "", 0, 0, "192.0.2.8"},
      // Elements are looked up in order: a code before the id is not seen.
      {"order", "<R><Camera><IndexCode>c</IndexCode><Id>5</Id><DetailDevType>3</DetailDevType></Camera></R>", 1, "", 3,
       "", 0, -1, ""},
      {"cascade before query",
       "<R><Camera/><Cascade><Id>2</Id></Cascade><Query><Drumtal ip=\"192.0.2.4\" port=\"1\"/></Query></R>", 1, "", 0,
       "192.0.2.4", 1, -1, ""},
      {"long code cut", "<R><Camera><IndexCode>0123456789012345678901234567890123456789</IndexCode></Camera></R>", 1,
       "0123456789012345678901234567890", 0, "", 0, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new object for each row keeps values of one document from showing up in the next result.
    VmsPlayBackParam p;
    ASSERT_EQ(CXmlMgr::ParsePlayBackParam(p, c.xml), c.result);
    // The field values in rows with result 0 are not compared; such rows pin only the refusal.
    if (c.result == 0) continue;
    EXPECT_STREQ(p.cameraIndexCode, c.indexCode);
    EXPECT_EQ(p.deviceType, c.deviceType);
    EXPECT_STREQ(p.recordServerAddress, c.server);
    EXPECT_EQ(p.recordServerPort, c.port);
    EXPECT_EQ(p.cascadeId, c.cascadeId);
    EXPECT_STREQ(p.cascadeAddress, c.cascadeAddress);
  }
}

TEST(QueryConditionTest, WritesTheQueryOfTheRequest) {
  VmsPlayBackParam p;
  // The markup characters must be escaped in the written query, or the parse below would fail or
  // return a different code.
  std::snprintf(p.cameraIndexCode, sizeof p.cameraIndexCode, "cam<&>1");
  std::snprintf(p.netZone, sizeof p.netZone, "zone-2");
  // Without a request there are no times to ask for, and the result is an empty string, not a
  // partial document.
  EXPECT_EQ(CXmlMgr::BuildQueryCondition(p, nullptr), "");
  PLAYBACK_CAMERA_INFO request;
  request.beginTime = 1700000000;
  request.endTime = 1700003600;
  const std::string text = CXmlMgr::BuildQueryCondition(p, &request);
  EXPECT_EQ(text.find("<?xml"), std::string::npos);
  TiXmlDocument doc;
  // Reading the text back checks the content after unescaping, so the test does not depend on how
  // the characters were escaped.
  doc.Parse(text.c_str());
  ASSERT_FALSE(doc.Error()) << text;
  TiXmlElement* root = doc.RootElement();
  ASSERT_STREQ(root->Value(), "QueryCondition");
  std::vector<std::string> names, values;
  for (TiXmlElement* e = root->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
    names.push_back(e->Value());
    EXPECT_EQ(e->FirstAttribute(), nullptr);
    // RecTypes holds elements and no text of its own, so GetText returns null for it. That is why
    // five names but only four values are expected below.
    if (e->GetText() != nullptr) values.push_back(e->GetText());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Guid", "BeginTime", "EndTime", "NetZoneID", "RecTypes"}));
  EXPECT_EQ(values, (std::vector<std::string>{"cam<&>1", "1700000000", "1700003600", "zone-2"}));
  std::vector<std::string> types;
  for (TiXmlElement* e = root->FirstChildElement("RecTypes")->FirstChildElement("RecType"); e != nullptr;
       e = e->NextSiblingElement("RecType")) {
    types.push_back(e->GetText());
  }
  EXPECT_EQ(types, (std::vector<std::string>{"1", "2", "4", "16"}));
}

// Builds a record answer with one RecordSegment for each pair, in the given order. The times are
// inserted as they stand, so a test can pass epoch seconds or date text; the URL, type 2 and
// length 900 are the same for all.
std::string Answer(const std::vector<std::pair<std::string, std::string>>& spans) {
  std::string text = "<QueryResult><SegmentListPlayUrl>rtsp://192.0.2.5:554/pb</SegmentListPlayUrl><SegmentList>";
  for (const auto& [begin, end] : spans) {
    text += "<RecordSegment><BeginTime>" + begin + "</BeginTime><EndTime>" + end +
            "</EndTime><RecordType>2</RecordType><MediaDataLen>900</MediaDataLen></RecordSegment>";
  }
  return text + "</SegmentList></QueryResult>";
}

struct Span {
  int64_t begin, end;
  // Lets EXPECT_EQ compare single spans and whole vectors of them, by begin and end.
  bool operator==(const Span&) const = default;
};

TEST(RecordSegmentTest, SegmentsSpansAndTrimming) {
  struct Case {
    const char* name;
    // Set before the parse, since it is copied to every segment. In the row with 3, a bare date
    // and a date with a space before the time both give 0, while the form with a T is read in
    // PoolStorageTimesFollowTheZoneRule.
    int location;
    std::string text;
    // A segment that runs past the begin of the next one ends there: 10-30 before 20-40 becomes
    // 10-20, while 10-15 keeps its end and the gap stays. The rule holds for unsorted input too,
    // so 50-60 before 20-40 becomes 50-20.
    std::vector<Span> segments;
    // The begin is not simply that of the first segment: with 50-60 before 20-40 the record is
    // 20-40, and the trimmed 60 appears nowhere. Without segments both ends stay 0.
    Span record;
    // The URL is read even when the segment list is absent, but stays empty when the root has
    // another name or the XML is malformed.
    const char* url;
  } cases[] = {
      {"overlap trimmed", 0, Answer({{"10", "30"}, {"20", "40"}}), {{10, 20}, {20, 40}}, {10, 40}, "rtsp://192.0.2.5:554/pb"},
      {"gap kept", 1, Answer({{"10", "15"}, {"20", "40"}}), {{10, 15}, {20, 40}}, {10, 40}, "rtsp://192.0.2.5:554/pb"},
      {"later segment earlier", 2, Answer({{"50", "60"}, {"20", "40"}}), {{50, 20}, {20, 40}}, {20, 40},
       "rtsp://192.0.2.5:554/pb"},
      {"date alone", 3, Answer({{"2024-03-01", "2024-03-01 00:00:10"}}), {{0, 0}}, {0, 0}, "rtsp://192.0.2.5:554/pb"},
      {"no list", 0, "<QueryResult><SegmentListPlayUrl>u</SegmentListPlayUrl></QueryResult>", {}, {0, 0}, "u"},
      {"other root", 0, "<Result><SegmentList><RecordSegment/></SegmentList></Result>", {}, {0, 0}, ""},
      {"not xml", 0, "<QueryResult><SegmentList>", {}, {0, 0}, ""},
      {"empty segment", 1, "<QueryResult><SegmentList><RecordSegment/></SegmentList></QueryResult>", {{0, 0}}, {0, 0},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VmsRecordLocation record;
    record.location = c.location;
    CXmlMgr::ParseRecordSegment(c.text, record);
    std::vector<Span> got;
    for (const PLAYBACK_SEGMENT_INFO& s : record.segments) {
      got.push_back({s.begin, s.end});
      EXPECT_EQ(s.location, c.location);
    }
    EXPECT_EQ(got, c.segments);
    EXPECT_EQ((Span{record.begin, record.end}), c.record);
    EXPECT_EQ(record.playUrl, c.url);
  }
}

// An empty RecordSegment still counts as a segment. Its type is -1, which tells a missing type
// from a given one, while length and file name are just empty.
TEST(RecordSegmentTest, ReadsTypeLengthAndDefaults) {
  VmsRecordLocation record;
  CXmlMgr::ParseRecordSegment(
      "<QueryResult><SegmentList><RecordSegment><BeginTime>1</BeginTime><EndTime>2</EndTime><RecordType>4</RecordType>"
      "<MediaDataLen>777</MediaDataLen></RecordSegment><RecordSegment/></SegmentList></QueryResult>",
      record);
  ASSERT_EQ(record.segments.size(), 2u);
  EXPECT_EQ(record.segments[0].recordType, 4);
  EXPECT_EQ(record.segments[0].mediaLength, 777);
  EXPECT_EQ(record.segments[1].recordType, -1);
  EXPECT_EQ(record.segments[1].mediaLength, 0);
  EXPECT_EQ(record.segments[1].fileName[0], '\0');
}

// Pool storage gives local times; a summer and a winter time of a zone
// with daylight saving both come back as the wall clock they name.
TEST(RecordSegmentTest, PoolStorageTimesFollowTheZoneRule) {
  const char* old = std::getenv("TZ");
  // Copied because setenv may invalidate the storage that getenv points to. Afterwards the old
  // pointer serves only to tell a set TZ from an unset one.
  const std::string saved = old != nullptr ? old : "";
  // Berlin is two hours ahead of UTC in July and one in December, so a conversion with one fixed
  // offset would miss one of the two times by 3600 seconds.
  setenv("TZ", "Europe/Berlin", 1);
  // Makes the C library take up the new TZ before the parser converts local times.
  tzset();
  VmsRecordLocation record;
  record.location = 3;
  CXmlMgr::ParseRecordSegment(Answer({{"2024-07-01T12:00:00", "2024-12-01T12:00:00"}}), record);
  ASSERT_EQ(record.segments.size(), 1u);
  EXPECT_EQ(record.segments[0].begin, 1719828000);  // 10:00 UTC, summer time
  EXPECT_EQ(record.segments[0].end, 1733050800);    // 11:00 UTC, winter time
  // The zone belongs to the whole process, so later tests would otherwise run in Berlin time. A TZ
  // that was absent is removed again, not set to an empty string.
  if (old != nullptr) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

}  // namespace
