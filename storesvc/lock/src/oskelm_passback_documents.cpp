// The pass-back plan and task-id documents of the Oskelm pass-back family,
// and the result documents it prints.
#include <tinyxml.h>

#include <cctype>
#include <cstdint>
#include <sstream>

#include "storesvc/LogMask.h"
#include "storesvc/SearchLog.h"
#include "storesvc/TextHelpers.h"
#include "storesvc/XmlText.h"
#include "storesvc/oskelm_passback.h"

namespace storesvc {

namespace {

// Goes into the log lines as the error code. The readers return bool, so callers do not see this
// value; they choose their own code, -3 for a plan and -1 for a task id.
constexpr int kInputError = -1;

// Parses into the caller's document, because the elements found later belong to it. The input is
// masked before logging, since a plan can carry a password.
bool parsed(TiXmlDocument& doc, const std::string& xml, const char* fn) {
  if (parseXmlDocument(doc, xml)) return true;
  HALV_LOG_ERR(fn, kInputError, "xmlDoc Parse failed, xmlDoc ErrorId=%d, ErrorDesc=%s, inputXml=%s", doc.ErrorId(),
               doc.ErrorDesc(), maskSecretsForLog(xml).c_str());
  return false;
}

// Accepts a null parent and returns null for it, so lookups can be nested without a test in
// between. If the outer tag is missing, both levels log: first the outer name, then the inner one.
// Optional elements pass MIRREL_WARN to lower the level.
const TiXmlElement* tag(const TiXmlNode* parent, const char* name, const std::string& xml, const char* fn,
                        int level = MIRREL_ERROR) {
  const TiXmlElement* e = parent != nullptr ? parent->FirstChildElement(name) : nullptr;
  if (e == nullptr) {
    HALV_LOG(level, fn, "[qor_errorcode=%d], not find tag %s, inputXml=%s", kInputError, name,
             maskSecretsForLog(xml).c_str());
  }
  return e;
}

// All seven children must be there before any is read.
bool readTime(const TiXmlElement* time, const char* name, const std::string& xml, const char* fn,
              history_time_param& out) {
  // The two arrays run in parallel: the name at index i fills the slot at index i. A change of
  // order in one must be made in the other, or minutes would end up in the hour, for example.
  static const char* const kFields[] = {"year", "month", "day", "hour", "minute", "second", "millisecond"};
  int32_t* const slots[] = {&out.year, &out.month, &out.day, &out.hour, &out.minute, &out.second, &out.millisecond};
  const TiXmlElement* children[7];
  for (int i = 0; i < 7; ++i) {
    children[i] = time->FirstChildElement(kFields[i]);
    if (children[i] == nullptr) {
      HALV_LOG_ERR(fn, kInputError, "not find tag %s.year, month, day, hour,minute,second, millisecond, inputXml=%s",
                   name, maskSecretsForLog(xml).c_str());
      return false;
    }
  }
  // Runs after the seven lookups have succeeded, so a time with a missing child leaves out exactly
  // as it was.
  for (int i = 0; i < 7; ++i) *slots[i] = parseInt32(elementText(children[i]).c_str());
  return true;
}

// Treats each child as optional: a missing one logs a warning and keeps the value already in out.
// An element that is present but has no text still overwrites a text field, with an empty string.
void readDetail(const TiXmlElement* detail, const std::string& xml, const char* fn, history_detail_param& out) {
  const auto text = [&](const char* name, std::string& slot) {
    if (const TiXmlElement* e = tag(detail, name, xml, fn, MIRREL_WARN)) slot = elementText(e);
  };
  const auto number = [&](const char* name, int32_t& slot) {
    if (const TiXmlElement* e = tag(detail, name, xml, fn, MIRREL_WARN)) slot = parseInt32(elementText(e).c_str());
  };
  number("enable", out.enable);
  text("userName", out.userName);
  text("password", out.password);
  text("streamUrl", out.streamUrl);
  text("poolId", out.poolId);
  number("replication", out.replication);
  text("repPoolId", out.repPoolId);
}

// The caller must link the returned element into a tree: LinkEndChild passes ownership to the
// parent, and the document frees the whole tree at the end.
TiXmlElement* textElement(const char* name, const std::string& text) {
  auto* e = new TiXmlElement(name);
  e->LinkEndChild(new TiXmlText(text.c_str()));
  return e;
}

// The string stream's default float form: six significant digits at most.
std::string floatToText(float value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

}  // namespace

// Reads the plan from the top and stops at the first missing required part: cameraId, recType,
// beginTime, endTime. Fields read before the stop stay in out, so it should not be used after
// false.
bool oskelm_passback::_parseSetHistoryRecordParam(const Text& xml, history_record_param& out) {
  const char* fn = "oskelm_passback_realize::_parseSetHistoryRecordParam";
  TiXmlDocument doc;
  if (!parsed(doc, xml, fn)) return false;
  // The inner call may return null for a wrong root; the outer one passes that on, so the single
  // test below covers both levels.
  const TiXmlElement* info = tag(tag(&doc, "OskelmSetHistoryRecord", xml, fn), "HisRecInfo", xml, fn);
  if (info == nullptr) return false;
  const TiXmlElement* camera = tag(info, "cameraId", xml, fn);
  if (camera == nullptr) return false;
  out.cameraId = elementText(camera);
  const TiXmlElement* recType = tag(info, "recType", xml, fn);
  if (recType == nullptr) return false;
  // The recType element must exist but may be empty; then the value that out came with is kept
  // instead of being replaced by a parsed number.
  if (!elementText(recType).empty()) out.recType = parseInt32(elementText(recType).c_str());
  const TiXmlElement* begin = tag(info, "beginTime", xml, fn);
  if (begin == nullptr || !readTime(begin, "beginTime", xml, fn, out.beginTime)) return false;
  const TiXmlElement* end = tag(info, "endTime", xml, fn);
  if (end == nullptr || !readTime(end, "endTime", xml, fn, out.endTime)) return false;
  // Looked up directly and not through tag, so a plan without detail is accepted and logs nothing.
  if (const TiXmlElement* detail = info->FirstChildElement("detail")) readDetail(detail, xml, fn, out.detail);
  return true;
}

// The root name is an argument because the status and stop documents differ in nothing else that
// is read here.
bool oskelm_passback::_parseTaskIdParam(const Text& xml, const char* root, uint64_t& taskId) {
  const char* fn = "oskelm_passback_realize::_parseTaskIdParam";
  TiXmlDocument doc;
  if (!parsed(doc, xml, fn)) return false;
  const TiXmlElement* id = tag(tag(&doc, root, xml, fn), "taskId", xml, fn);
  if (id == nullptr) return false;
  // Leading blanks skipped, digits up to the first other character; a text
  // without leading digits is task id 0. A task id without any text names
  // no task: refused.
  const std::string text = elementText(id);
  if (text.empty()) {
    HALV_LOG_ERR(fn, kInputError, "taskId has no text, inputXml=%s", maskSecretsForLog(xml).c_str());
    return false;
  }
  const char* p = text.c_str();
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  uint64_t value = 0;
  // Traced: a blank followed by 42x7 gives 42, because x ends the loop, and -5 gives 0, because
  // the minus sign ends it at once.
  for (; *p >= '0' && *p <= '9'; ++p) {
    const uint64_t digit = static_cast<uint64_t>(*p - '0');
    // Tests before multiplying, so the product cannot wrap. With value 1844674407370955161, digit
    // 5 passes and gives 18446744073709551615, the largest value. Digit 6 lowers the limit to
    // 1844674407370955160, so the value is capped instead.
    if (value > (UINT64_MAX - digit) / 10) {
      value = UINT64_MAX;  // out of range: the largest value, as a stream sets it
      break;
    }
    value = value * 10 + digit;
  }
  taskId = value;
  return true;
}

// Builds the tree on the heap and links it bottom up into doc, which then owns it and frees it on
// return. The url is expected in the encoding of the finished document; the caller has converted
// it beforehand.
bool oskelm_passback::_buildSetHistoryRecordResult(const history_set_result& result, Text& out) {
  TiXmlDocument doc;
  auto* root = new TiXmlElement("OskelmSetHistoryRecordResponse");
  auto* body = new TiXmlElement("OskelmSetHistoryRecordResult");
  body->LinkEndChild(textElement("url", result.url));
  body->LinkEndChild(textElement("taskId", std::to_string(result.taskId)));
  root->LinkEndChild(body);
  doc.LinkEndChild(root);
  out = printResultDocument(doc);
  // An empty print counts as failure. out has been overwritten by then, so its earlier content is
  // lost in both cases.
  return !out.empty();
}

// Built like the set result, with the task id supplied by the caller and the other three values
// taken from the service's answer.
bool oskelm_passback::_buildGetHistoryRecordResult(const history_status_result& result, Text& out) {
  TiXmlDocument doc;
  auto* root = new TiXmlElement("OskelmGetHistoryRecordStatusResponse");
  auto* body = new TiXmlElement("OskelmGetHistoryRecordStatusResult");
  body->LinkEndChild(textElement("taskId", std::to_string(result.taskId)));
  body->LinkEndChild(textElement("taskType", std::to_string(result.taskType)));
  body->LinkEndChild(textElement("taskStatus", std::to_string(result.taskStatus)));
  // Speed goes through floatToText and not std::to_string: 0.5 prints as 0.5 instead of 0.500000,
  // and 1234567 prints as 1.23457e+06, so readers of the document must accept an exponent.
  body->LinkEndChild(textElement("taskSpeed", floatToText(result.taskSpeed)));
  root->LinkEndChild(body);
  doc.LinkEndChild(root);
  out = printResultDocument(doc);
  return !out.empty();
}

}  // namespace storesvc
