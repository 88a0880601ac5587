// The eNVR/CVR pass-back input documents read into their records, and the
// three result documents printed from the answers.
#include <tinyxml.h>

#include "storesvc/LogMask.h"
#include "storesvc/SearchLog.h"
#include "storesvc/TextHelpers.h"
#include "storesvc/XmlText.h"
#include "storesvc/envr_passback.h"

namespace storesvc {

namespace {

// Goes into the log lines alone. The parsers return false, and the calling operation chooses the
// code its caller sees.
constexpr int kInputError = -1;

// One reading: the document, its text for the log lines (passwords masked)
// and the member that reads.
class Reading {
 public:
  // Keeps a reference to the text and the bare name pointer, not copies, so both must outlive the
  // object. The parsers meet this by making it a local over their own argument and a literal.
  Reading(const std::string& xml, const char* fn) : xml_(xml), fn_(fn) {}

  // Has to succeed before doc() or required() is of use, because until then the document holds no
  // usable elements. Each parser therefore returns at once on false.
  bool parse() {
    if (parseXmlDocument(doc_, xml_)) return true;
    HALV_LOG_ERR(fn_, kInputError, "xmlDoc Parse failed, xmlDoc ErrorId=%d, ErrorDesc=%s, inputXml=%s",
                 doc_.ErrorId(), doc_.ErrorDesc(), maskSecretsForLog(xml_).c_str());
    return false;
  }
  const TiXmlNode* doc() const { return &doc_; }
  // The first child element `name`; missing: "not find tag <shown>".
  const TiXmlElement* required(const TiXmlNode* parent, const char* name, const std::string& shown) const {
    // A NULL parent counts as a missing child and is logged in the same way. When a name occurs
    // more than once, the first element is the one used.
    const TiXmlElement* e = parent != nullptr ? parent->FirstChildElement(name) : nullptr;
    if (e == nullptr) fail("not find tag " + shown);
    return e;
  }
  void fail(const std::string& what) const {
    HALV_LOG_ERR(fn_, kInputError, "%s, inputXml=%s", what.c_str(), maskSecretsForLog(xml_).c_str());
  }

 private:
  const std::string& xml_;
  const char* fn_;
  TiXmlDocument doc_;
};

// Changes `out` only when the element's first child is text. A missing element, an empty one such
// as <res/>, or one that starts with a nested element leaves the field alone.
void readText(const TiXmlElement* parent, const char* name, std::string& out) {
  if (const TiXmlElement* e = parent->FirstChildElement(name)) {
    if (e->FirstChild() != nullptr && e->FirstChild()->ToText() != nullptr) out = elementText(e);
  }
}

// An element without text leaves the field as it was.
void readInt(const TiXmlElement* e, int32_t& out) {
  // Accepts NULL, so the result of a child lookup can be passed in directly. The test for empty
  // text keeps an empty element from overwriting the starting value with whatever the conversion
  // makes of "".
  if (e != nullptr && !elementText(e).empty()) out = parseInt32(elementText(e).c_str());
}

void readOptionalInt(const TiXmlElement* parent, const char* name, int32_t& out) {
  readInt(parent->FirstChildElement(name), out);
}

// This order is shared with the slots in timeSlot and the values in AddTimeNode. Index 1 has to
// mean month in all three, or times would be read or printed into the wrong fields.
const char* const kTimeFields[] = {"year", "month", "day", "hour", "minute", "second"};

// i must be 0 to 5; there is no range check. The pointer leads into t and is good for as long as t
// is.
int32_t* timeSlot(date_time_param& t, int i) {
  int32_t* const slots[] = {&t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second};
  return slots[i];
}

// All six children required as elements.
bool readRequiredTime(const TiXmlElement* time, date_time_param& out) {
  // Presence of all six is settled before anything is read, so a time with a missing child leaves
  // `out` untouched. Just the element counts: an empty <hour/> passes here, and readInt then keeps
  // the field's value.
  for (int i = 0; i < 6; ++i) {
    if (time->FirstChildElement(kTimeFields[i]) == nullptr) return false;
  }
  for (int i = 0; i < 6; ++i) readInt(time->FirstChildElement(kTimeFields[i]), *timeSlot(out, i));
  return true;
}

void readOptionalTime(const TiXmlElement* parent, const char* name, date_time_param& out) {
  const TiXmlElement* time = parent->FirstChildElement(name);
  if (time == nullptr) return;
  // Each child is optional on its own. A time holding just a year sets the year and leaves the
  // other five fields as they were.
  for (int i = 0; i < 6; ++i) readInt(time->FirstChildElement(kTimeFields[i]), *timeSlot(out, i));
}

// envInfo under `param` (required with its five children) and the optional
// envrExtSubcode beside it. `shown` names envInfo in its message, `inner`
// prefixes the names of its children in theirs.
bool readEnvInfo(const Reading& r, const TiXmlElement* param, const std::string& shown, const std::string& inner,
                 envr_info_param& out) {
  // Fields are stored as they are found, so a false return can leave `out` half filled. The
  // parsers hand the false on, and the operations then drop the record. The port may be an empty
  // element, which keeps its starting value.
  const TiXmlElement* info = r.required(param, "envInfo", shown);
  if (info == nullptr) return false;
  const TiXmlElement* address = r.required(info, "envrAddress", inner + "envrAddress");
  if (address == nullptr) return false;
  out.envrAddress = elementText(address);
  const TiXmlElement* port = r.required(info, "envrPort", inner + "envrPort");
  if (port == nullptr) return false;
  readInt(port, out.envrPort);
  const TiXmlElement* user = r.required(info, "envrUsername", inner + "envrUsername");
  if (user == nullptr) return false;
  out.envrUsername = elementText(user);
  const TiXmlElement* password = r.required(info, "envrPassword", inner + "envrPassword");
  if (password == nullptr) return false;
  out.envrPassword = elementText(password);
  const TiXmlElement* iscvr = r.required(info, "iscvr", inner + "iscvr");
  if (iscvr == nullptr) return false;
  // Tests for a prefix, and case counts: "true" and "true1" give true, while "True", "1" and
  // "false" give false. An empty element keeps the starting value.
  if (!elementText(iscvr).empty()) out.iscvr = elementText(iscvr).rfind("true", 0) == 0;
  readText(param, "envrExtSubcode", out.envrExtSubcode);
  return true;
}

// The root and its `param`, with the messages' long or short forms.
const TiXmlElement* rootParam(const Reading& r, const char* root, bool longForm) {
  // `root` serves both as the element looked up and as the name in its message. For a missing
  // param the long form logs "<root>.param" and the short form just "param".
  const TiXmlElement* e = r.required(r.doc(), root, root);
  return e == nullptr ? nullptr : r.required(e, "param", longForm ? std::string(root) + ".param" : "param");
}

// LinkEndChild hands the new node to its parent, which deletes it later, so the returned pointer
// is borrowed. Empty text adds no text node, and the element is printed without content.
TiXmlElement* child(TiXmlElement* parent, const char* name, const std::string& text) {
  auto* e = new TiXmlElement(name);
  if (!text.empty()) e->LinkEndChild(new TiXmlText(text.c_str()));
  parent->LinkEndChild(e);
  return e;
}

TiXmlElement* element(TiXmlElement* parent, const char* name) {
  auto* e = new TiXmlElement(name);
  parent->LinkEndChild(e);
  return e;
}

// Numbers are printed without padding: month 3 becomes "3", not "03". A time the answer left out
// prints six zeros.
bool AddTimeNode(TiXmlElement* parent, const date_time_param& t) {
  const int32_t values[] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
  for (int i = 0; i < 6; ++i) child(parent, kTimeFields[i], std::to_string(values[i]));
  return true;
}

// An empty print counts as failure. The text is built in a local first, so `out` keeps its old
// content in that case.
bool printed(const TiXmlDocument& doc, std::string& out) {
  std::string text = printResultDocument(doc);
  if (text.empty()) return false;
  out = std::move(text);
  return true;
}

}  // namespace

bool envr_passback::_parseSetEnvrPassbackParam(const Text& xml, text_list_param& out) {
  Reading r(xml, "envr_passback_realize::_parseSetEnvrPassbackParam");
  const std::string root = "SetCVRCameraPassBackManualRecord";
  if (!r.parse()) return false;
  const TiXmlElement* param = rootParam(r, root.c_str(), true);
  if (param == nullptr) return false;
  const TiXmlElement* guid = r.required(param, "guid", root + ".param.guid");
  if (guid == nullptr) return false;
  out.guid = elementText(guid);
  // The element being there is not enough for this operation; an empty guid is refused too.
  // _parseSetEnvrPassbackUrlParam, by contrast, takes an empty one.
  if (out.guid.empty()) {
    r.fail("find tag " + root + ".param.guid, but guid is empty");
    return false;
  }
  const TiXmlElement* array = r.required(param, "TimeSegArray", root + ".param.TimeSegArray");
  if (array == nullptr) return false;
  const std::string seg = root + ".param.TimeSegArray.OneDateTimeSeg.";
  // Siblings with other names are skipped, and an array without any segment is accepted. One bad
  // segment refuses the whole document.
  for (const TiXmlElement* s = array->FirstChildElement("OneDateTimeSeg"); s != nullptr;
       s = s->NextSiblingElement("OneDateTimeSeg")) {
    time_seg_param t;
    // Runs the same two checks on both times of the segment. The slots point into this round's t,
    // and the name goes into the message, for example "...OneDateTimeSeg.endTime some node not
    // find".
    for (const auto& [name, slot] : {std::pair<const char*, date_time_param*>{"beginTime", &t.beginTime},
                                     {"endTime", &t.endTime}}) {
      const TiXmlElement* time = r.required(s, name, seg + name);
      if (time == nullptr) return false;
      if (!readRequiredTime(time, *slot)) {
        r.fail("tag " + seg + name + " some node not find");
        return false;
      }
    }
    // Reached once both times are complete, so the list holds no half-read segment.
    out.segments.push_back(t);
  }
  return true;
}

bool envr_passback::_parseCheckEnvrPassbackExecuteParam(const Text& xml, check_executable_param& out) {
  Reading r(xml, "envr_passback_realize::_parseCheckEnvrPassbackExecuteParam");
  const std::string root = "CheckCvrRecordPassBackManualExecutable";
  if (!r.parse()) return false;
  const TiXmlElement* param = rootParam(r, root.c_str(), true);
  // The same path is passed twice, with a final dot the second time, so that a missing port is
  // logged with its full path down to envInfo.envrPort.
  if (param == nullptr || !readEnvInfo(r, param, root + ".param.envInfo", root + ".param.envInfo.", out)) {
    return false;
  }
  const TiXmlElement* guids = r.required(param, "guid", root + ".param.guid");
  if (guids == nullptr) return false;
  // Here guid is a container of <string> children and not a text. Empty strings are dropped: for
  // "a", "" and "b" the list holds two guids. A container with none is still accepted.
  for (const TiXmlElement* g = guids->FirstChildElement("string"); g != nullptr; g = g->NextSiblingElement("string")) {
    if (!elementText(g).empty()) out.guids.push_back(elementText(g));
  }
  return true;
}

bool envr_passback::_parseSetEnvrPassbackUrlParam(const Text& xml, passback_url_param& out) {
  Reading r(xml, "envr_passback_realize::_parseSetEnvrPassbackUrlParam");
  if (!r.parse()) return false;
  // rootParam is not used because it returns just the param element, while this document keeps its
  // guid beside param, directly under the root.
  const TiXmlElement* root = r.required(r.doc(), "SetCVRCameraPassBackManualRecordStreamInfo",
                                        "SetCVRCameraPassBackManualRecordStreamInfo");
  if (root == nullptr) return false;
  const TiXmlElement* guid = r.required(root, "guid", "guid");
  if (guid == nullptr) return false;
  out.guid = elementText(guid);
  const TiXmlElement* param = r.required(root, "param", "param");
  if (param == nullptr) return false;
  const TiXmlElement* url = r.required(param, "url", "url");
  if (url == nullptr) return false;
  // The url element must exist but may be empty; an empty one is passed on as an empty text.
  out.url = elementText(url);
  readText(param, "res", out.res);
  return true;
}

bool envr_passback::_parseGetEnvrPassbackParam(const Text& xml, get_passback_param& out) {
  Reading r(xml, "envr_passback_realize::_parseGetEnvrPassbackParam");
  const char* root = "GetCameraPassBackManualRecord";
  if (!r.parse()) return false;
  const TiXmlElement* param = rootParam(r, root, true);
  // The empty prefix makes the messages for the children of envInfo short, such as "not find tag
  // envrPort", while envInfo itself is named with its full path.
  if (param == nullptr || !readEnvInfo(r, param, std::string(root) + ".param.envInfo", "", out)) return false;
  const TiXmlElement* type = r.required(param, "Type", "Type");
  if (type == nullptr) return false;
  // Type has to be present, but an empty element passes and leaves the starting value. Everything
  // after this line is optional and cannot make the parse fail.
  readInt(type, out.Type);
  readText(param, "guid", out.guid);
  readOptionalInt(param, "bEnableTime", out.bEnableTime);
  readOptionalTime(param, "beginTime", out.beginTime);
  readOptionalTime(param, "endTime", out.endTime);
  readText(param, "getSessionId", out.getSessionId);
  readText(param, "res", out.res);
  return true;
}

bool envr_passback::_parseControlEnvrPassbackParam(const Text& xml, control_passback_param& out) {
  Reading r(xml, "envr_passback_realize::_parseControlEnvrPassbackParam");
  if (!r.parse()) return false;
  const TiXmlElement* param = rootParam(r, "ControlCameraPassBackManualRecord", false);
  // Both the root's param and envInfo are logged under their short names here, so the function
  // name in the log line tells which document it was.
  if (param == nullptr || !readEnvInfo(r, param, "envInfo", "", out)) return false;
  const TiXmlElement* type = r.required(param, "controlType", "controlType");
  if (type == nullptr) return false;
  readInt(type, out.controlType);
  return true;
}

bool envr_passback::_parseDelEnvrPassbackParam(const Text& xml, del_passback_param& out) {
  Reading r(xml, "envr_passback_realize::_parseDelEnvrPassbackParam");
  if (!r.parse()) return false;
  const TiXmlElement* param = rootParam(r, "DeleteCameraPassBackManualRecord", false);
  if (param == nullptr || !readEnvInfo(r, param, "envInfo", "", out)) return false;
  const TiXmlElement* type = r.required(param, "delType", "delType");
  if (type == nullptr) return false;
  readInt(type, out.delType);
  // taskID and the two texts below are optional: when missing they keep their starting values and
  // the parse still succeeds.
  readOptionalInt(param, "taskID", out.taskID);
  readText(param, "guid", out.guid);
  readText(param, "res", out.res);
  return true;
}

bool envr_passback::_buildSetEnvrPassbackResult(const std::vector<bool>& answers, Text& out) {
  // The document owns the nodes linked into it and deletes them when it leaves scope, on the
  // failure path as well.
  TiXmlDocument doc;
  auto* root = new TiXmlElement("SetCVRCameraPassBackManualRecordResponse");
  doc.LinkEndChild(root);
  TiXmlElement* result = element(root, "SetCVRCameraPassBackManualRecordResult");
  // One element per answer in the order received: true, false, true prints 1, 0, 1. The position
  // is the only tie to a segment, because no time or guid is printed.
  for (bool ok : answers) child(result, "OneDateTimeSegResult", ok ? "1" : "0");
  return printed(doc, out);
}

bool envr_passback::_buildCheckEnvrPassbackExecuteResult(const std::vector<executable_result_item>& items,
                                                         Text& out) {
  TiXmlDocument doc;
  auto* root = new TiXmlElement("CheckCvrRecordPassBackManualExecutableResponse");
  doc.LinkEndChild(root);
  TiXmlElement* result = element(root, "CheckCvrRecordPassBackManualExecutableResult");
  for (const auto& item : items) {
    TiXmlElement* e = element(result, "PassBackExecutableResult");
    child(e, "guid", item.guid);
    // std::to_string prints numbers, so a true flag appears as 1 and not as the word.
    child(e, "bSuccess", std::to_string(item.bSuccess));
    child(e, "bExecutable", std::to_string(item.bExecutable));
    child(e, "unExecutableReason", std::to_string(item.unExecutableReason));
    child(e, "res", item.res);
  }
  return printed(doc, out);
}

bool envr_passback::_buildGetEnvrPassbackResult(const get_passback_result& result, Text& out) {
  TiXmlDocument doc;
  auto* root = new TiXmlElement("GetCameraPassBackManualRecordResponse");
  doc.LinkEndChild(root);
  TiXmlElement* body = element(root, "GetCameraPassBackManualRecordResult");
  // Linked before the loop and before status and getSessionId, which fixes its place as first
  // child. It is printed even without tasks, as an empty element.
  TiXmlElement* list = element(body, "result");
  for (const auto& task : result.tasks) {
    TiXmlElement* e = element(list, "GetPassBackResult");
    child(e, "guid", task.guid);
    child(e, "taskID", std::to_string(task.taskID));
    // element() links the container first and returns it, and AddTimeNode then fills it with the
    // six children.
    AddTimeNode(element(e, "startTime"), task.startTime);
    AddTimeNode(element(e, "stopTime"), task.stopTime);
    child(e, "taskStatus", std::to_string(task.taskStatus));
    AddTimeNode(element(e, "executeStartTime"), task.executeStartTime);
    AddTimeNode(element(e, "executeStopTime"), task.executeStopTime);
  }
  // These two belong to the answer as a whole, so they are attached to the body beside the task
  // list and not to a task.
  child(body, "status", std::to_string(result.status));
  child(body, "getSessionId", result.getSessionId);
  return printed(doc, out);
}

}  // namespace storesvc
