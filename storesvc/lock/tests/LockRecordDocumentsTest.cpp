// The record-lock family's documents: the conditions read from callers and
// the results printed for them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storesvc/lock_record.h"

namespace {

using storesvc::lock_record;
using storesvc::lock_record_param;
using storesvc::lock_record_result;

// Runs the condition parsers and result printers of lock_record on in-memory text, without a
// server. The condition helper supplies a complete document in which the begin time is free text
// and further elements can be slipped in before RecTypes. One parser reads a single condition, the
// other a list under its own root, and both report acceptance through their return value. The
// printers are checked against the complete text, with times and sizes too large for a signed
// 32-bit number.
std::string condition(const std::string& begin, const std::string& extra = "") {
  return "<LockRecordCondition><Guid>cam-1</Guid><BeginTime>" + begin +
         "</BeginTime><EndTime>1400003600</EndTime><LockDurativeTime>86400</LockDurativeTime>" + extra +
         "<RecTypes><RecType>1</RecType><RecType>8</RecType></RecTypes></LockRecordCondition>";
}

TEST(LockRecordDocuments, ReadsOneCondition) {
  // The begin and plan values matter only when ok is true; refused rows carry zeros as fillers.
  struct Case {
    std::string xml;
    bool ok;
    int64_t begin;
    int32_t plan;
  };
  // Presence and content are judged apart. An empty Guid or RecTypes is accepted while a missing
  // one is refused, and a number is read up to its first non-digit, with empty text giving 0. The
  // plan also stays 0 when extinfo is absent.
  const std::vector<Case> cases = {
      {condition("1400000000"), true, 1400000000, 0},
      {condition("1400000000abc"), true, 1400000000, 0},
      {condition(""), true, 0, 0},
      // Times past 2038 are read whole.
      {condition("5000000000"), true, 5000000000, 0},
      {condition("7", "<extinfo><passbackplan>4</passbackplan></extinfo>"), true, 7, 4},
      {condition("7", "<extinfo><passbackplan></passbackplan></extinfo>"), true, 7, 0},
      // Only the first of two conditions is read.
      {condition("1") + condition("2"), true, 1, 0},
      {"<LockRecordCondition><Guid/><BeginTime>1</BeginTime><EndTime>2</EndTime><LockDurativeTime>3"
       "</LockDurativeTime><RecTypes/></LockRecordCondition>",
       true, 1, 0},
      {"not xml <", false, 0, 0},
      {"<Other/>", false, 0, 0},
      {"<LockRecordCondition><BeginTime>1</BeginTime><EndTime>2</EndTime><LockDurativeTime>3</LockDurativeTime>"
       "<RecTypes/></LockRecordCondition>",
       false, 0, 0},
      {"<LockRecordCondition><Guid>g</Guid><BeginTime>1</BeginTime><EndTime>2</EndTime><LockDurativeTime>3"
       "</LockDurativeTime></LockRecordCondition>",
       false, 0, 0},
  };
  for (const auto& c : cases) {
    lock_record_param p;
    // A wrong verdict ends the test at once, since the field checks below would then look at a
    // struct that was never properly filled.
    ASSERT_EQ(lock_record::_parseUrlXml(c.xml, p), c.ok) << c.xml;
    if (!c.ok) continue;
    EXPECT_EQ(p.beginTime, c.begin) << c.xml;
    EXPECT_EQ(p.passbackPlan, c.plan) << c.xml;
  }
  // These fields are the same in every document from the helper, so they are checked once here and
  // not for each row.
  lock_record_param p;
  ASSERT_TRUE(lock_record::_parseUrlXml(condition("1"), p));
  EXPECT_EQ(p.guid, "cam-1");
  EXPECT_EQ(p.endTime, 1400003600);
  EXPECT_EQ(p.lockDurativeTime, 86400);
  // Record types keep their document order.
  EXPECT_EQ(p.recTypes, (std::vector<int32_t>{1, 8}));
}

TEST(LockRecordDocuments, ReadsConditionLists) {
  std::vector<lock_record_param> list;
  // A list root without conditions is valid and adds nothing.
  EXPECT_TRUE(lock_record::_parseMultiUrlXml("<LockRecordConditions/>", list));
  EXPECT_TRUE(list.empty());
  // An element with another name between two conditions is passed over without failing the list,
  // so the second condition lands at index 1.
  EXPECT_TRUE(lock_record::_parseMultiUrlXml(
      "<LockRecordConditions>" + condition("1") + "<Skipped/>" + condition("2") + "</LockRecordConditions>", list));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].beginTime, 2);
  list.clear();
  // A single condition is not taken as a list of one: the plural root is required.
  EXPECT_FALSE(lock_record::_parseMultiUrlXml(condition("1"), list));
  // One unreadable condition fails the whole call even though the one before it is good. What the
  // list holds afterwards is not checked.
  EXPECT_FALSE(lock_record::_parseMultiUrlXml(
      "<LockRecordConditions>" + condition("1") + "<LockRecordCondition/></LockRecordConditions>", list));
}

TEST(LockRecordDocuments, PrintsResults) {
  // ErrorCode and RecvAll are not set in this test, so the printed 0 and 1 are the defaults of the
  // struct.
  lock_record_result r;
  r.guid = "cam-1";
  r.allBeginTime = 2208988800;  // 2040-01-01: printed whole
  r.allEndTime = 2208992400;
  // The initializer gives begin, end, data length and record type, while the document prints the
  // type before the length. The length of 4000000000 is above the signed 32-bit limit of
  // 2147483647 but fits in an unsigned one.
  r.segments.push_back({2208988800, 2208990000, 4000000000u, 3});
  std::string out;
  ASSERT_TRUE(lock_record::_buildResultXml(out, r));
  EXPECT_EQ(out,
            "<LockRecordResult>\n    <ErrorCode>0</ErrorCode>\n    <RecvAll>1</RecvAll>\n    <Guid>cam-1</Guid>\n"
            "    <AllBeginTime>2208988800</AllBeginTime>\n    <AllEndTime>2208992400</AllEndTime>\n"
            "    <SegmentCount>1</SegmentCount>\n    <SegmentList>\n        <RecordSegment>\n"
            "            <BeginTime>2208988800</BeginTime>\n            <EndTime>2208990000</EndTime>\n"
            "            <RecordType>3</RecordType>\n            <VideoDataLen>4000000000</VideoDataLen>\n"
            "        </RecordSegment>\n    </SegmentList>\n</LockRecordResult>\n");
  // No results give a self-closing root, and the text of the previous document is gone from out.
  ASSERT_TRUE(lock_record::_buildMultiResultXml({}, out));
  EXPECT_EQ(out, "<LockRecordResults />\n");
}

}  // namespace
