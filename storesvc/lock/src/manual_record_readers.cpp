// The condition documents of the manual-record family.
#include <tinyxml.h>

#include "../../search/src/QueryReading.h"
#include "storesvc/SearchLog.h"
#include "storesvc/XmlText.h"
#include "storesvc/manual_record.h"

namespace storesvc {

namespace {

using namespace reading;

// The three readers below log under this one name, so a log line tells them apart by the section
// it names. They share one pattern: readHead parses the text and fetches the common fields, then
// readInt or readTime fetches what the particular document adds.
constexpr const char* kReader = "manual_record::_parseUrlXml";

// The root and its guid and recordType; NULL (logged) when one is missing.
const TiXmlElement* readHead(TiXmlDocument& doc, const std::string& xml, const char* root, const char* rootLog,
                             std::string& guid, int32_t& recordType) {
  // The caller supplies doc because the returned root points into it; the pointer is valid for as
  // long as that document lives.
  if (!parseQuery(doc, xml, kReader)) return nullptr;
  const TiXmlElement* e = doc.FirstChildElement(root);
  if (e == nullptr) {
    // The message uses rootLog, which can differ from the tag looked up: the backup reader
    // searches for BackupRecordCondition but logs xmlBackupRecordCondition.
    HALV_LOG_ERR(kReader, -1, "section %s does not exist", rootLog);
    return nullptr;
  }
  // The guid is stored before recordType is looked up, so a false result from a reader can leave
  // out.guid already filled.
  if (!readRequiredText(e, "Guid", kReader, guid)) return nullptr;
  const TiXmlElement* type = e->FirstChildElement("recordType");
  if (type == nullptr) {
    HALV_LOG_ERR(kReader, -1, "section xmlRecordType does not exist");
    return nullptr;
  }
  recordType = intOf(type);
  return e;
}

// Looks at direct children of root and leaves out untouched when the element is missing. The tag
// name and the logged name are separate arguments because they differ for preRecordSeconds.
bool readInt(const TiXmlElement* root, const char* name, const char* logName, int32_t& out) {
  const TiXmlElement* e = root->FirstChildElement(name);
  if (e == nullptr) {
    HALV_LOG_ERR(kReader, -1, "section %s does not exist", logName);
    return false;
  }
  out = intOf(e);
  return true;
}

// Works like readInt but converts to 64 bits, the width of the backup condition's times.
bool readTime(const TiXmlElement* root, const char* name, const char* logName, int64_t& out) {
  const TiXmlElement* e = root->FirstChildElement(name);
  if (e == nullptr) {
    HALV_LOG_ERR(kReader, -1, "section %s does not exist", logName);
    return false;
  }
  out = int64Of(e);
  return true;
}

}  // namespace

bool manual_record::_parseUrlXml(const Text& xml, manual_condition_param& out) {
  TiXmlDocument doc;
  const TiXmlElement* root = readHead(doc, xml, "ManualCondition", "ManualCondition", out.guid, out.recordType);
  return root != nullptr && readInt(root, "recordSeconds", "recordSeconds", out.recordSeconds);
}

bool manual_record::_parsepreRecordUrlXml(const Text& xml, pre_manual_condition_param& out) {
  TiXmlDocument doc;
  const TiXmlElement* root =
      readHead(doc, xml, "PreManualCondition", "PreManualCondition", out.guid, out.recordType);
  // The && chain stops at the first missing element: without preRecordSeconds the result is false,
  // though recordSeconds is already stored.
  return root != nullptr && readInt(root, "recordSeconds", "recordSeconds", out.recordSeconds) &&
         readInt(root, "preRecordSeconds", "xmlpreRecordSeconds", out.preRecordSeconds);
}

bool manual_record::_parsebackupRecordUrlXml(const Text& xml, backup_condition_param& out) {
  TiXmlDocument doc;
  const TiXmlElement* root =
      readHead(doc, xml, "BackupRecordCondition", "xmlBackupRecordCondition", out.guid, out.recordType);
  // startTime is read before endTime, so a document lacking both logs the start time alone.
  return root != nullptr && readTime(root, "startTime", "xmlStartTime", out.startTime) &&
         readTime(root, "endTime", "xmlEndTime", out.endTime);
}

}  // namespace storesvc
