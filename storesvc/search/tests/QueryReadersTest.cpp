// The readers of the caller's query texts: all eight formats, their failure
// rules and their log lines.
#include <gtest/gtest.h>

#include <climits>

#include "LogCapture.h"
#include "storesvc/search_record.h"

using namespace storesvc;
using logtest::LogCapture;

namespace {

// Gathers what the readers hand back beside the query parameters: StreamIp goes to ip, StreamPort
// to port and StreamRecievIp to receive. A fresh one has empty texts and port 0, so a test can
// tell that an absent element left its argument alone.
struct Target {
  std::string ip;
  int port = 0;
  std::string receive;
};

// The type of p selects the overload: with query_record_param the reader takes a third text for
// the receiving address, while the direct query tests below call a form without it.
bool readFormat1(const std::string& xml, query_record_param& p, Target& t) {
  return search_record::_parseUrlXml(xml, p, t.ip, t.port, t.receive);
}

// Joins the body in as it stands, without escaping, so a test can pass markup, entities or broken
// text through it. It supplies the root element that the record, find and monthly readers look
// for.
std::string condition(const std::string& body) { return "<QueryCondition>" + body + "</QueryCondition>"; }

// Four values in ascending order. The tests compare the whole vector, so both the set and the
// order matter.
const char kRecTypes[] = "<RecTypes><RecType>1</RecType><RecType>2</RecType><RecType>4</RecType><RecType>16</RecType></RecTypes>";

}  // namespace

// The text the video-management plug-in writes for playback.
TEST(RecordQuery, PluginTextAndItsNotices) {
  // Must exist before the read, because the lines checked below are written while the text is
  // being read.
  LogCapture log;
  query_record_param p;
  Target t;
  ASSERT_TRUE(readFormat1(condition("<Guid>cam-1</Guid><BeginTime>1399331289</BeginTime><EndTime>1399334889</EndTime>"
                                    "<NetZoneID>3</NetZoneID>" + std::string(kRecTypes)),
                          p, t));
  EXPECT_EQ(p.Guid, "cam-1");
  EXPECT_EQ(p.BeginTime, 1399331289);
  EXPECT_EQ(p.EndTime, 1399334889);
  EXPECT_EQ(p.NetZoneID, 3);
  EXPECT_EQ(p.RecTypes, (std::vector<int32_t>{1, 2, 4, 16}));
  EXPECT_TRUE(p.Queryuuid.empty());
  EXPECT_TRUE(t.ip.empty());
  EXPECT_EQ(t.port, 0);
  // An ERROR line does not mean a failed read: the call above returned true. This text carries no
  // stream address, port or receiving address, and playback must still be accepted without them.
  EXPECT_TRUE(log.has("ERROR", "search_record::_parseUrlXml> <not support this url>"));
  EXPECT_TRUE(log.has("WARN", "<Not Exist<StreamRecievIp>>"));
  EXPECT_TRUE(log.has("WARN", "<section QUERYUUID does not exist>"));
  // NetZoneID is present in this text, so no notice may name it. The extended query test below
  // shows the opposite case, where its absence is logged and the read still succeeds.
  EXPECT_FALSE(log.contains("netZoneID"));
}

TEST(RecordQuery, AllFieldsInAnyOrder) {
  query_record_param p;
  Target t;
  // The elements are deliberately out of their usual order, with the list of types first and the
  // times reversed. Other is an unknown element that must be skipped, and the padded BeginTimeEx
  // must come back without its outer spaces.
  ASSERT_TRUE(readFormat1(condition(std::string(kRecTypes) +
                                    "<Queryuuid>q-1</Queryuuid><EndTimeEx>2014-05-06T08:00:00</EndTimeEx>"
                                    "<StreamPort>554</StreamPort><EndTime>20</EndTime><BeginTime>10</BeginTime>"
                                    "<BeginTimeEx> 2014-05-06T07:00:00 </BeginTimeEx><StreamIp>10.1.1.9</StreamIp>"
                                    "<Guid>a  &amp;\n b</Guid><StreamRecievIp>10.2.2.2</StreamRecievIp><Other/>"
                                    "<Guid>second</Guid>"),
                          p, t));
  EXPECT_EQ(p.Guid, "a & b");  // entities decoded, white space condensed, first duplicate wins
  EXPECT_EQ(p.BeginTime, 10);
  EXPECT_EQ(p.EndTime, 20);
  EXPECT_EQ(p.BeginTimeEx, "2014-05-06T07:00:00");
  EXPECT_EQ(p.EndTimeEx, "2014-05-06T08:00:00");
  EXPECT_EQ(p.Queryuuid, "q-1");
  EXPECT_EQ(t.ip, "10.1.1.9");
  EXPECT_EQ(t.port, 554);
  EXPECT_EQ(t.receive, "10.2.2.2");
}

// Required elements have to be present but may be empty or hold odd text, so each row here is a
// successful read. The rows fix what such contents turn into.
TEST(RecordQuery, FieldValues) {
  // Numbers take their leading digits: "abc" gives 0, "  42xyz" gives 42, and 99999999999 stops at
  // INT_MAX instead of wrapping. A Guid whose first child is an element reads as empty even though
  // text follows it, and children of RecTypes other than RecType add nothing.
  struct Case {
    const char* body;
    const char* guid;
    int64_t begin;
    std::vector<int32_t> types;
  } cases[] = {
      {"<Guid/><BeginTime>abc</BeginTime><EndTime>0</EndTime><RecTypes/>", "", 0, {}},
      {"<Guid></Guid><BeginTime>  42xyz</BeginTime><EndTime>0</EndTime><RecTypes/>", "", 42, {}},
      {"<Guid>g</Guid><BeginTime>-1</BeginTime><EndTime/><RecTypes><RecType>4</RecType><RecType>1</RecType></RecTypes>",
       "g", -1, {4, 1}},
      {"<Guid><x/>t</Guid><BeginTime>99999999999</BeginTime><EndTime/><RecTypes><Other>9</Other></RecTypes>", "",
       INT_MAX, {}},
  };
  for (const auto& c : cases) {
    query_record_param p;
    Target t;
    ASSERT_TRUE(readFormat1(condition(c.body), p, t)) << c.body;
    EXPECT_EQ(p.Guid, c.guid) << c.body;
    EXPECT_EQ(p.BeginTime, c.begin) << c.body;
    EXPECT_EQ(p.RecTypes, c.types) << c.body;
  }
}

// The port is read independently of the address: 554 arrives although there is no StreamIp, so a
// caller cannot take a port other than 0 as a sign that an address was given.
TEST(RecordQuery, StreamPortWithoutStreamIp) {
  query_record_param p;
  Target t;
  ASSERT_TRUE(readFormat1(condition("<StreamPort>554</StreamPort><Guid/><BeginTime/><EndTime/><RecTypes/>"), p, t));
  EXPECT_EQ(t.port, 554);
  EXPECT_TRUE(t.ip.empty());
}

// GBK bytes that look like a UTF-8 lead byte must not swallow the markup,
// whatever the declaration says.
TEST(RecordQuery, GbkTextUnderUtf8Declaration) {
  query_record_param p;
  Target t;
  // In GBK these are two characters, e4 b8 and d6 d0. Read as UTF-8, e4 would claim three bytes,
  // and d0 would then claim two, taking the "<" of the closing Guid tag with it. The bytes must
  // come back unchanged.
  const std::string guid = "\xe4\xb8\xd6\xd0";
  ASSERT_TRUE(readFormat1("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" +
                              condition("<Guid>" + guid + "</Guid><BeginTime/><EndTime/><RecTypes/>"),
                          p, t));
  EXPECT_EQ(p.Guid, guid);
}

// Each row breaks one rule: text that is not XML, an empty text, QueryCondition below another
// root, and then the four required elements left out one at a time.
TEST(RecordQuery, FailuresAndTheirLines) {
  // The line is a fragment that must occur in the log, not the whole entry. The parse failure row
  // therefore stops at "ErrorId=" and leaves the number after it open.
  struct Case {
    std::string xml;
    const char* line;
  } cases[] = {
      {"not xml", "[qor_errorcode=-1], xmlDoc Parse failed, xmlDoc ErrorId="},
      {"", "xmlDoc Parse failed"},
      {"<Wrap>" + condition("<Guid/><BeginTime/><EndTime/><RecTypes/>") + "</Wrap>",
       "[qor_errorcode=-1], not support this url, queryXml=<Wrap>"},
      {condition("<BeginTime/><EndTime/><RecTypes/>"), "[qor_errorcode=-1], section Guid does not exist"},
      {condition("<Guid/><EndTime/><RecTypes/>"), "section BeginTime does not exist"},
      {condition("<Guid/><BeginTime/><RecTypes/>"), "section EndTime does not exist"},
      {condition("<Guid/><BeginTime/><EndTime/>"), "section RecTypes does not exist"},
  };
  for (const auto& c : cases) {
    // A new capture for each row, so that a line logged for an earlier row cannot satisfy this
    // one.
    LogCapture log;
    query_record_param p;
    Target t;
    EXPECT_FALSE(readFormat1(c.xml, p, t)) << c.xml;
    EXPECT_TRUE(log.has("ERROR", c.line)) << c.xml << "\n" << log.text();
  }
}

TEST(ExtendedRecordQuery, PagingPassBackAndTexts) {
  LogCapture log;
  query_record_param_ex p;
  Target t;
  ASSERT_TRUE(search_record::_parseUrlXmlEx(
      condition("<Guid>g</Guid><StreamType>1</StreamType><DrawFrame>2</DrawFrame>"
                "<BeginTime>2014-05-06T07:00:00Z</BeginTime><EndTime>2014-05-06T08:00:00Z</EndTime>"
                "<RecTypes><RecType>16</RecType></RecTypes><Queryuuid>u</Queryuuid>"
                "<querylimitinfo><stripnumber><number>50</number></stripnumber></querylimitinfo>"
                "<queryextinfo><passbackplan>3</passbackplan></queryextinfo>"),
      p, t.ip, t.port, t.receive));
  // The extended form keeps its times as text, unlike the plain form, which turns them into
  // numbers.
  EXPECT_EQ(p.BeginTime, "2014-05-06T07:00:00Z");
  EXPECT_EQ(p.EndTime, "2014-05-06T08:00:00Z");
  EXPECT_EQ(p.StreamType, 1);
  EXPECT_EQ(p.DrawFrame, 2);
  EXPECT_EQ(p.limitNumber, 50);
  EXPECT_EQ(p.passbackplan, 3);
  EXPECT_EQ(p.Queryuuid, "u");
  EXPECT_EQ(p.RecTypes, std::vector<int32_t>{16});
  // A missing NetZoneID is logged as an error but does not fail the read, which returned true
  // above.
  EXPECT_TRUE(log.has("ERROR", "section netZoneID does not exist"));
  EXPECT_FALSE(log.contains("QUERYUUID"));

  // number must sit under stripnumber.
  query_record_param_ex q;
  // The misplaced number is not an error: the limit is optional, so the read succeeds and
  // limitNumber keeps its 0.
  ASSERT_TRUE(search_record::_parseUrlXmlEx(
      condition("<Guid/><BeginTime/><EndTime/><RecTypes/><querylimitinfo><number>50</number></querylimitinfo>"), q,
      t.ip, t.port, t.receive));
  EXPECT_EQ(q.limitNumber, 0);

  query_record_param_ex r;
  // BeginTime is the missing element. The parameters are filled as the reading goes along, so
  // after a false result they can be partly set and must not be used as a query.
  EXPECT_FALSE(search_record::_parseUrlXmlEx(condition("<Guid/><StreamType>1</StreamType><EndTime/><RecTypes/>"), r,
                                             t.ip, t.port, t.receive));
  EXPECT_EQ(r.StreamType, 1);  // read before the missing element ended the reading
}

namespace {
// A complete device section for the direct queries. Its password is a distinctive text, which lets
// the failure test search the log for it.
const char kDevice[] =
    "<DeviceInfo><DeviceIp>192.0.2.7</DeviceIp><DevicePort>8000</DevicePort><DeviceUseName>admin</DeviceUseName>"
    "<DevicePassword>Secr3t!</DevicePassword><ManufacturerType>va</ManufacturerType><ChannelNo>2</ChannelNo></DeviceInfo>";
}

// Both direct forms read the same device section. They differ in the times, numbers in the plain
// form and text in the extended one, and in StreamType and DrawFrame, which are checked for the
// extended form.
TEST(DirectQuery, PlainAndExtended) {
  direct_query_record_param p;
  Target t;
  ASSERT_TRUE(search_record::_parseUrlXml(
      condition("<StreamIp>10.1.1.9</StreamIp><StreamPort>554</StreamPort><Guid>g</Guid><BeginTime>5</BeginTime>"
                "<EndTime>6</EndTime><RecTypes><RecType>1</RecType></RecTypes>" + std::string(kDevice)),
      p, t.ip, t.port));
  EXPECT_EQ(p.BeginTime, 5);
  EXPECT_EQ(p.device.DeviceIp, "192.0.2.7");
  EXPECT_EQ(p.device.DevicePort, 8000);
  EXPECT_EQ(p.device.DeviceUseName, "admin");
  EXPECT_EQ(p.device.DevicePassword, "Secr3t!");
  EXPECT_EQ(p.device.ManufacturerType, "va");
  EXPECT_EQ(p.device.ChannelNo, 2);
  EXPECT_EQ(t.ip, "10.1.1.9");

  direct_query_record_param_ex q;
  // EndTime is "x" here and the read still succeeds: the extended reader does not check that a
  // time text has the form of a time.
  ASSERT_TRUE(search_record::_parseUrlXmlEx(
      condition("<Guid>g</Guid><BeginTime>2014-05-06T07:00:00</BeginTime><EndTime>x</EndTime><DrawFrame>1</DrawFrame>"
                "<StreamType>2</StreamType><RecTypes/>" + std::string(kDevice)),
      q, t.ip, t.port));
  EXPECT_EQ(q.BeginTime, "2014-05-06T07:00:00");
  EXPECT_EQ(q.StreamType, 2);
  EXPECT_EQ(q.DrawFrame, 1);
  EXPECT_EQ(q.device.ChannelNo, 2);
}

// These texts carry credentials, so a failure has to name its cause without copying the password
// into the log. That includes the rows where the root is wrong or the text cannot be parsed.
TEST(DirectQuery, MissingDevicePartsFailWithoutLoggingThePassword) {
  const std::string base = "<Guid/><BeginTime/><EndTime/><RecTypes/>";
  struct Case {
    std::string body;
    const char* line;
  } cases[] = {
      {base, "section DeviceInfo does not exist"},
      {base + "<DeviceInfo><DeviceIp/><DevicePort/><DeviceUseName/><ManufacturerType/><ChannelNo/></DeviceInfo>",
       "section DevicePassword does not exist"},
      {base + "<DeviceInfo><DeviceIp/><DevicePort/><DeviceUseName/><DevicePassword>Secr3t!</DevicePassword>"
              "<ManufacturerType/></DeviceInfo>",
       "section ChannelNo does not exist"},
      {"<Wrap>" + condition(base + kDevice) + "</Wrap>", "not support this url, queryXml="},
      {condition(base + kDevice) + "<broken", "xmlDoc Parse failed"},
  };
  for (const auto& c : cases) {
    LogCapture log;
    direct_query_record_param p;
    direct_query_record_param_ex q;
    Target t;
    // A row that starts with "<Guid/>" is only a body and gets its root here. The last two rows
    // are whole texts, starting with "<Wrap>" and "<QueryCondition>", and must stay as they are,
    // since their outer form is what is being tested.
    const std::string xml = c.body.rfind("<Guid/>", 0) == 0 ? condition(c.body) : c.body;
    EXPECT_FALSE(search_record::_parseUrlXml(xml, p, t.ip, t.port)) << xml;
    EXPECT_FALSE(search_record::_parseUrlXmlEx(xml, q, t.ip, t.port)) << xml;
    EXPECT_TRUE(log.has("ERROR", c.line)) << log.text();
    // Checked after both readers have run, so it covers the lines of the plain and the extended
    // form together.
    EXPECT_FALSE(log.contains("Secr3t!")) << log.text();
  }
}

TEST(FindQuery, GuidAndTimesOnly) {
  query_record_param_ex p;
  // No RecTypes in this text: the find reader does not require it, although the other extended
  // readers do.
  ASSERT_TRUE(search_record::_parseFindRecordXmlEx(
      condition("<Guid>g</Guid><BeginTime>b</BeginTime><EndTime>e</EndTime><StreamType>3</StreamType>"), p));
  EXPECT_EQ(p.Guid, "g");
  EXPECT_EQ(p.BeginTime, "b");
  EXPECT_EQ(p.EndTime, "e");
  // StreamType is 3 in the text, but this reader passes over it and leaves the default.
  EXPECT_EQ(p.StreamType, 0);

  LogCapture log;
  query_record_param_ex q;
  EXPECT_FALSE(search_record::_parseFindRecordXmlEx(condition("<Guid>g</Guid><BeginTime>b</BeginTime>"), q));
  // Pins the whole entry, with the reader's own name in front, so that the log tells which reader
  // refused the text.
  EXPECT_TRUE(log.has("ERROR", "search_record::_parseFindRecordXmlEx> <[qor_errorcode=-1], section EndTime does not exist>"));
}

TEST(MonthlyQuery, FieldsAndFailures) {
  monthly_dis_param p;
  // The pass-back plan sits under extinfo here, whereas the extended record query has it under
  // queryextinfo.
  ASSERT_TRUE(search_record::_parseMonthlyDisInfoXml(
      condition("<Guid>g</Guid><Year>2014</Year><Month>5</Month><StreamType>1</StreamType>"
                "<extinfo><passbackplan>2</passbackplan></extinfo>"),
      p));
  EXPECT_EQ(p.Year, 2014);
  EXPECT_EQ(p.Month, 5);
  EXPECT_EQ(p.StreamType, 1);
  EXPECT_EQ(p.passbackplan, 2);

  // The rows lack the root, Guid, Year and Month in turn. This reader words its failures as "can
  // not find" rather than "section ... does not exist", and the common error code prefix is added
  // in the check below.
  struct Case {
    std::string xml;
    const char* line;
  } cases[] = {{"<Other/>", "can not find QueryCondition"},
               {condition("<Year>1</Year><Month>1</Month>"), "can not find Guid"},
               {condition("<Guid/><Month>1</Month>"), "can not find Year"},
               {condition("<Guid/><Year>1</Year>"), "can not find Month"}};
  for (const auto& c : cases) {
    LogCapture log;
    monthly_dis_param q;
    EXPECT_FALSE(search_record::_parseMonthlyDisInfoXml(c.xml, q)) << c.xml;
    EXPECT_TRUE(log.has("ERROR", std::string("[qor_errorcode=-1], ") + c.line)) << log.text();
  }
}

// An empty Guid is refused here, while the record readers accept one as long as the element is
// there. The root element is also a different one, so a QueryCondition text fails at once.
TEST(ChannelIdQuery, NonEmptyTextsRequired) {
  std::string guid, nvr;
  ASSERT_TRUE(search_record::_parseQueryChannelIdInputXml(
      "<QueryNvrOrEnvrChannelIdByGuid><NvrIndexCode>nvr-1</NvrIndexCode><Guid>g</Guid></QueryNvrOrEnvrChannelIdByGuid>",
      guid, nvr));
  EXPECT_EQ(guid, "g");
  EXPECT_EQ(nvr, "nvr-1");

  struct Case {
    const char* xml;
    const char* tag;
  } cases[] = {{"<QueryCondition/>", "QueryNvrOrEnvrChannelIdByGuid"},
               {"<QueryNvrOrEnvrChannelIdByGuid><Guid/><NvrIndexCode>n</NvrIndexCode></QueryNvrOrEnvrChannelIdByGuid>",
                "Guid"},
               {"<QueryNvrOrEnvrChannelIdByGuid><Guid>g</Guid></QueryNvrOrEnvrChannelIdByGuid>", "NvrIndexCode"}};
  for (const auto& c : cases) {
    LogCapture log;
    EXPECT_FALSE(search_record::_parseQueryChannelIdInputXml(c.xml, guid, nvr)) << c.xml;
    // The expected line is put together from the row's full input and the tag at fault, so an
    // empty tag and a missing one are reported in the same words.
    EXPECT_TRUE(log.has("ERROR", std::string("TiXmlDocument parse the xml Fail, queryXml=") + c.xml +
                                     ", not find tag or tag is NULL, " + c.tag))
        << log.text();
  }
}

TEST(GatewayServer, FieldsTypeAndFailures) {
  // Left open on purpose: each tail below adds an optional pargossType and closes the root, and
  // the last bad row uses it as an unfinished text.
  const std::string head = "<PargossServer><pargossIp>192.0.2.1</pargossIp><pargossPort>7660</pargossPort>"
                           "<pargossUser>u</pargossUser><pargossPassword>GwPass1</pargossPassword>";
  // The type is optional, and an absent or empty element both give 0.
  struct Good {
    std::string tail;
    int type;
  } goods[] = {{"</PargossServer>", 0}, {"<pargossType/></PargossServer>", 0}, {"<pargossType>2</pargossType></PargossServer>", 2}};
  for (const auto& g : goods) {
    pargoss_server_info info;
    ASSERT_TRUE(search_record::_parsePargossInfoXml(head + g.tail, info)) << g.tail;
    EXPECT_EQ(info.ip, "192.0.2.1");
    EXPECT_EQ(info.port, 7660);
    EXPECT_EQ(info.user, "u");
    EXPECT_EQ(info.password, "GwPass1");
    EXPECT_EQ(info.type, g.type);
  }

  // For the required fields an empty element counts as missing: an empty pargossPort or
  // pargossUser is logged as a section that does not exist. Each row supplies the fields before
  // the one it tests, because the first one lacking ends the reading.
  struct Bad {
    std::string xml;
    const char* line;
  } bads[] = {
      {"<Other/>", "section PargossServer does not exist"},
      {"<PargossServer><pargossPort>1</pargossPort></PargossServer>", "section pargossIp does not exist"},
      {"<PargossServer><pargossIp>i</pargossIp><pargossPort/></PargossServer>", "section pargossPort does not exist"},
      {"<PargossServer><pargossIp>i</pargossIp><pargossPort>1</pargossPort><pargossUser/>"
       "<pargossPassword>GwPass1</pargossPassword></PargossServer>",
       "section pargossUser does not exist"},
      {"<PargossServer><pargossIp>i</pargossIp><pargossPort>1</pargossPort><pargossUser>u</pargossUser></PargossServer>",
       "section pargossPassword does not exist"},
      {head + "<broken>", "xmlDoc Parse failed"},
  };
  for (const auto& b : bads) {
    LogCapture log;
    pargoss_server_info info;
    EXPECT_FALSE(search_record::_parsePargossInfoXml(b.xml, info)) << b.xml;
    EXPECT_TRUE(log.has("ERROR", b.line)) << log.text();
    // Matters for the rows that carry the password and still fail, over the empty user and over
    // the broken end of the text.
    EXPECT_FALSE(log.contains("GwPass1")) << log.text();
  }
}

TEST(ExtendedDirectQuery, StorageTypeSelectsThePassThrough) {
  // The device flag is true only for a text with a QueryCondition root and no StorageType directly
  // under it. A StorageType nested inside X does not count, and a wrong root or unparsable text
  // gives false.
  struct Case {
    const char* xml;
    bool device;
  } cases[] = {{"<QueryCondition><Guid/></QueryCondition>", true},
               {"<QueryCondition><StorageType>1</StorageType></QueryCondition>", false},
               {"<QueryCondition><X><StorageType/></X></QueryCondition>", true},
               {"<Other/>", false},
               {"not xml", false}};
  for (const auto& c : cases) EXPECT_EQ(search_record::_matchDirectQueryDevRecordXmlEx(c.xml), c.device) << c.xml;

  // The device form then needs its DeviceInfo.
  direct_query_record_param_ex q;
  Target t;
  // A true match only picks the form and does not vouch for the contents: the same text has
  // nothing but an empty Guid, so the full read refuses it.
  EXPECT_FALSE(search_record::_parseUrlXmlEx(cases[0].xml, q, t.ip, t.port));
}
