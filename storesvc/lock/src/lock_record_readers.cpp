// The documents of the record-lock family: the conditions read from the
// caller and the results printed for it.
#include <tinyxml.h>

#include "../../search/src/QueryReading.h"
#include "storesvc/SearchLog.h"
#include "storesvc/XmlText.h"
#include "storesvc/lock_record.h"

namespace storesvc {

namespace {

using namespace reading;

// Also the log name for conditions read out of a list, since readCondition uses it for both
// callers.
constexpr const char* kReader = "lock_record::_parseUrlXml";

// One `LockRecordCondition`; false (logged) at the first missing element.
bool readCondition(const TiXmlElement* condition, lock_record_param& out) {
  if (!readRequiredText(condition, "Guid", kReader, out.guid)) return false;
  // The two arrays are paired by index, so their order must match: index 1 reads EndTime into
  // out.endTime. A new time needs an entry in both and a higher loop bound.
  const char* times[] = {"BeginTime", "EndTime", "LockDurativeTime"};
  int64_t* fields[] = {&out.beginTime, &out.endTime, &out.lockDurativeTime};
  for (size_t i = 0; i < 3; ++i) {
    const TiXmlElement* e = section(condition, times[i], kReader);
    if (e == nullptr) return false;
    *fields[i] = int64Of(e);
  }
  // The plan is optional. If extinfo or passbackplan is missing, or the text is empty,
  // passbackPlan keeps the value the record was created with and the condition is still accepted.
  const TiXmlElement* extinfo = condition->FirstChildElement("extinfo");
  const TiXmlElement* plan = extinfo != nullptr ? extinfo->FirstChildElement("passbackplan") : nullptr;
  if (plan != nullptr && !elementText(plan).empty()) out.passbackPlan = intOf(plan);
  // The RecTypes element must be present, but it may be empty: the condition then passes with no
  // record types.
  const TiXmlElement* types = section(condition, "RecTypes", kReader);
  if (types == nullptr) return false;
  for (const TiXmlElement* t = types->FirstChildElement("RecType"); t != nullptr;
       t = t->NextSiblingElement("RecType")) {
    // Types are appended, so the caller has to hand in a fresh record or those of an earlier
    // condition would stay in it.
    out.recTypes.push_back(intOf(t));
  }
  return true;
}

// LinkEndChild hands ownership to the parent, so the nodes made with new are freed along with the
// document and must not be deleted here.
void addText(TiXmlElement& parent, const char* name, const std::string& text) {
  auto* e = new TiXmlElement(name);
  e->LinkEndChild(new TiXmlText(text));
  parent.LinkEndChild(e);
}

template <class T>
void addNumber(TiXmlElement& parent, const char* name, T value) {
  addText(parent, name, std::to_string(value));
}

// Builds the element of one answer; the caller owns it until it is linked into a document.
// ErrorCode and RecvAll are fixed because a failed call returns before anything is printed.
TiXmlElement* resultElement(const lock_record_result& r) {
  auto* root = new TiXmlElement("LockRecordResult");
  addText(*root, "ErrorCode", "0");
  addText(*root, "RecvAll", "1");
  addText(*root, "Guid", r.guid);
  addNumber(*root, "AllBeginTime", r.allBeginTime);
  addNumber(*root, "AllEndTime", r.allEndTime);
  // The count is taken from the same vector that fills the list, so the two agree; with no
  // segments it prints 0 and an empty SegmentList.
  addNumber(*root, "SegmentCount", r.segments.size());
  auto* list = new TiXmlElement("SegmentList");
  for (const auto& s : r.segments) {
    auto* seg = new TiXmlElement("RecordSegment");
    addNumber(*seg, "BeginTime", s.beginTime);
    addNumber(*seg, "EndTime", s.endTime);
    addNumber(*seg, "RecordType", s.recordType);
    addNumber(*seg, "VideoDataLen", s.videoDataLen);
    list->LinkEndChild(seg);
  }
  root->LinkEndChild(list);
  return root;
}

}  // namespace

// Expects LockRecordCondition at the top of the document. On false, out may be partly filled and
// is not to be used.
bool lock_record::_parseUrlXml(const Text& xml, lock_record_param& out) {
  TiXmlDocument doc;
  if (!parseQuery(doc, xml, kReader)) return false;
  const TiXmlElement* condition = doc.FirstChildElement("LockRecordCondition");
  if (condition == nullptr) {
    HALV_LOG_ERR(kReader, -1, "section LockRecordCondition does not exist");
    return false;
  }
  return readCondition(condition, out);
}

// Reads the conditions in document order and stops at the first bad one, leaving those before it
// in out. A LockRecordConditions element without children is accepted and gives an empty list.
bool lock_record::_parseMultiUrlXml(const Text& xml, std::vector<lock_record_param>& out) {
  TiXmlDocument doc;
  if (!parseQuery(doc, xml, "lock_record::_parseMultiUrlXml")) return false;
  const TiXmlElement* root = doc.FirstChildElement("LockRecordConditions");
  if (root == nullptr) {
    HALV_LOG_ERR("lock_record::_parseMultiUrlXml", -1, "section LockRecordConditions does not exist");
    return false;
  }
  for (const TiXmlElement* c = root->FirstChildElement("LockRecordCondition"); c != nullptr;
       c = c->NextSiblingElement("LockRecordCondition")) {
    lock_record_param p;
    if (!readCondition(c, p)) return false;
    out.push_back(std::move(p));
  }
  return true;
}

// An empty print is the sign of failure, so out is empty whenever this returns false. The document
// frees the linked elements on return.
bool lock_record::_buildResultXml(Text& out, const lock_record_result& result) {
  TiXmlDocument doc;
  doc.LinkEndChild(resultElement(result));
  out = printResultDocument(doc);
  return !out.empty();
}

// Wraps the answers in one root, in the order given, each built as in the single form.
bool lock_record::_buildMultiResultXml(const std::vector<lock_record_result>& results, Text& out) {
  TiXmlDocument doc;
  auto* root = new TiXmlElement("LockRecordResults");
  for (const auto& r : results) root->LinkEndChild(resultElement(r));
  doc.LinkEndChild(root);
  out = printResultDocument(doc);
  return !out.empty();
}

}  // namespace storesvc
