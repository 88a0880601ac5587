// The readers of storeservice_manage: caller documents into parameter records.
#include <tinyxml.h>

#include "QueryReading.h"
#include "storesvc/SearchLog.h"
#include "storesvc/XmlText.h"
#include "storesvc/storeservice_manage.h"

namespace storesvc {

namespace {

using namespace reading;

// The root `name` of a parsed document, logged when the text does not parse
// or has another root.
const TiXmlElement* rootOf(TiXmlDocument& doc, const std::string& xml, const char* name, const char* fn) {
  // The returned element belongs to doc, so the caller has to keep doc alive while it reads. The
  // two failures, bad text and a wrong root, both come back as null.
  if (!parseQuery(doc, xml, fn)) return nullptr;
  const TiXmlElement* root = doc.FirstChildElement(name);
  if (root == nullptr) HALV_LOG_ERR(fn, kInputError, "not support this url, can not find %s", name);
  return root;
}

// Appends in document order and keeps duplicates. A section without recType children adds nothing,
// and a negative number wraps: -1 becomes 4294967295.
void readTypes(const TiXmlElement* recTypes, std::vector<uint32_t>& out) {
  for (const TiXmlElement* t = recTypes->FirstChildElement("recType"); t != nullptr;
       t = t->NextSiblingElement("recType")) {
    out.push_back(static_cast<uint32_t>(intOf(t)));
  }
}

// The section must exist but may be empty: <recTypes/> passes and leaves the list empty.
bool requiredTypes(const TiXmlElement* root, const char* fn, std::vector<uint32_t>& out) {
  const TiXmlElement* recTypes = section(root, "recTypes", fn);
  if (recTypes != nullptr) readTypes(recTypes, out);
  return recTypes != nullptr;
}

// For the lock and unlock readers, where a missing section is accepted with a warning. The list
// then stays empty, and lockInfo sends no type filter.
void optionalTypes(const TiXmlElement* root, const char* fn, std::vector<uint32_t>& out) {
  if (const TiXmlElement* recTypes = root->FirstChildElement("recTypes")) {
    readTypes(recTypes, out);
  } else {
    HALV_LOG(MIRREL_WARN, fn, "section recTypes does not exist");
  }
}

// Neither element is required. A missing one is logged and leaves the caller's start value, an
// empty address or port 0; without an address the play URLs are later left as they are.
void readStream(const TiXmlElement* root, const char* fn, std::string& streamIp, int& streamPort) {
  if (const TiXmlElement* ip = root->FirstChildElement("StreamIp")) {
    streamIp = elementText(ip);
  } else {
    HALV_LOG(MIRREL_ERROR, fn, "section StreamIp does not exist");
  }
  if (const TiXmlElement* port = root->FirstChildElement("StreamPort")) {
    streamPort = intOf(port);
  } else {
    HALV_LOG(MIRREL_ERROR, fn, "section StreamPort does not exist");
  }
}

// Reads a time given as a 64-bit number of seconds. A missing element returns false and leaves out
// unchanged.
bool requiredSeconds(const TiXmlElement* root, const char* name, const char* fn, int64_t& out) {
  const TiXmlElement* e = section(root, name, fn);
  if (e != nullptr) out = int64Of(e);
  return e != nullptr;
}

}  // namespace

bool storeservice_manage::_parseManualRecordXml(const Text& xml, storeservice_manual_param& p) {
  const char* fn = "storeservice_manage::_parseManualRecordXml";
  TiXmlDocument doc;
  const TiXmlElement* root = rootOf(doc, xml, "ManualCondition", fn);
  // The chain stops at the first field that cannot be read, with the earlier ones already stored,
  // so p is usable just when the result is true.
  return root != nullptr && readRequiredText(root, "sessionid", fn, p.sessionid) &&
         readRequiredText(root, "cameraindexcode", fn, p.cameraindexcode) &&
         readRequiredInt(root, "recordtype", fn, p.recordtype) &&
         readRequiredInt(root, "recordseconds", fn, p.recordseconds);
}

// Besides the fields it settles the route: direct is assigned on success alone, so the caller must
// test the return value first.
bool storeservice_manage::_parseSearchUrlXml(const Text& xml, storeservice_search_param& p, Text& streamIp,
                                             int& streamPort, bool& direct) {
  const char* fn = "storeservice_manage::_parseSearchUrlXml";
  TiXmlDocument doc;
  const TiXmlElement* root = rootOf(doc, xml, "QueryCondition", fn);
  if (root == nullptr || !readRequiredText(root, "cameraindexcode", fn, p.cameraindexcode) ||
      !readRequiredInt(root, "netzone", fn, p.netzone) || !readRequiredText(root, "beginTime", fn, p.beginTime) ||
      !readRequiredText(root, "endTime", fn, p.endTime) || !requiredTypes(root, fn, p.recTypes)) {
    return false;
  }
  readStream(root, fn, streamIp, streamPort);
  // Optional fields have no part in the verdict; a document without them is still accepted.
  readOptionalText(root, "queryuuid", p.queryuuid);
  readOptionalText(root, "streamLinkType", p.streamLinkType);
  // Presence alone decides, so an empty element also selects the direct search. The names are
  // matched letter for letter, as spelt here.
  direct = root->FirstChildElement("storeDeivceInfo") != nullptr || root->FirstChildElement("storeDeviceType") != nullptr;
  return true;
}

bool storeservice_manage::_parseCameraStreamXml(const Text& xml, storeservice_stream_query_param& p) {
  const char* fn = "storeservice_manage::_parseCameraStreamXml";
  TiXmlDocument doc;
  const TiXmlElement* root = rootOf(doc, xml, "GetCameraStream", fn);
  if (root == nullptr) return false;
  // The element has to be there even though its text may be empty, so leaving it out is refused
  // while <StoreDeviceType/> is accepted.
  const TiXmlElement* type = section(root, "StoreDeviceType", fn);
  if (type == nullptr) return false;
  // An empty type keeps the default kind.
  if (!elementText(type).empty()) p.storeDeviceType = intOf(type);
  return readRequiredText(root, "StoreDeviceIp", fn, p.storeDeviceIp) &&
         readRequiredInt(root, "StoreDevicePort", fn, p.storeDevicePort) &&
         readRequiredText(root, "StoreDeviceUserName", fn, p.storeDeviceUserName) &&
         readRequiredText(root, "StoreDevicePassWord", fn, p.storeDevicePassword) &&
         readRequiredText(root, "StoreDeviceIndexCode", fn, p.storeDeviceIndexCode) &&
         readRequiredText(root, "StoreDeviceName", fn, p.storeDeviceName);
}

bool storeservice_manage::_parseLockRecordXml(const Text& xml, storeservice_lock_param& p) {
  const char* fn = "storeservice_manage::_parseLockRecordXml";
  TiXmlDocument doc;
  const TiXmlElement* root = rootOf(doc, xml, "LockRecordCondition", fn);
  // expiretime is required here and is what sets this reader apart from the unlock one. The times
  // stay text and go to the service in the form the caller wrote them.
  if (root == nullptr || !readRequiredText(root, "cameraindexcode", fn, p.cameraindexcode) ||
      !readRequiredText(root, "beginTime", fn, p.beginTime) || !readRequiredText(root, "endTime", fn, p.endTime) ||
      !readRequiredText(root, "expiretime", fn, p.expiretime)) {
    return false;
  }
  optionalTypes(root, fn, p.recTypes);
  return true;
}

bool storeservice_manage::_parseUnlockRecordXml(const Text& xml, storeservice_unlock_param& p) {
  const char* fn = "storeservice_manage::_parseUnlockRecordXml";
  TiXmlDocument doc;
  const TiXmlElement* root = rootOf(doc, xml, "UnlockRecordCondition", fn);
  // Same fields as a lock without expiretime; an expiretime in the document is ignored.
  if (root == nullptr || !readRequiredText(root, "cameraindexcode", fn, p.cameraindexcode) ||
      !readRequiredText(root, "beginTime", fn, p.beginTime) || !readRequiredText(root, "endTime", fn, p.endTime)) {
    return false;
  }
  optionalTypes(root, fn, p.recTypes);
  return true;
}

// Uses the same root name as _parseSearchUrlXml but another time format: beginTime and endTime are
// numbers of seconds here, text there.
bool storeservice_manage::_parsePcnvrSearchXml(const Text& xml, storeservice_pcnvr_param& p, Text& streamIp,
                                               int& streamPort) {
  const char* fn = "storeservice_manage::_parsePcnvrSearchXml";
  TiXmlDocument doc;
  const TiXmlElement* root = rootOf(doc, xml, "QueryCondition", fn);
  if (root == nullptr || !readRequiredText(root, "cameraindexcode", fn, p.cameraindexcode) ||
      !requiredSeconds(root, "beginTime", fn, p.begin) || !requiredSeconds(root, "endTime", fn, p.end) ||
      !requiredTypes(root, fn, p.recTypes)) {
    return false;
  }
  readStream(root, fn, streamIp, streamPort);
  // Optional here, whereas _parseSearchUrlXml refuses a document without netzone.
  readOptionalInt(root, "netzone", p.netzone);
  return true;
}

bool storeservice_manage::_parseMonthlyXml(const Text& xml, storeservice_monthly_param& p) {
  const char* fn = "storeservice_manage::_parseMonthlyXml";
  TiXmlDocument doc;
  const TiXmlElement* root = rootOf(doc, xml, "QueryCondition", fn);
  // Year and month are passed on as read; Realize::SearchRecordMonthly narrows them to 16 bits for
  // the request.
  if (root == nullptr || !readRequiredText(root, "cameraindexcode", fn, p.cameraindexcode) ||
      !readRequiredInt(root, "Year", fn, p.year) || !readRequiredInt(root, "Month", fn, p.month)) {
    return false;
  }
  // When absent, the field stays out of the service request, because Realize sends it just when it
  // is not empty.
  readOptionalText(root, "storeDeviceType", p.storeDeviceType);
  return true;
}

}  // namespace storesvc
