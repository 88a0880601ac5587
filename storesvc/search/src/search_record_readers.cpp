// The readers of search_record: caller query texts into parameter records.
#include <tinyxml.h>

#include <cstdint>

#include "QueryReading.h"

#include "storesvc/LogMask.h"
#include "storesvc/SearchLog.h"
#include "storesvc/TextHelpers.h"
#include "storesvc/XmlText.h"
#include "storesvc/search_record.h"

namespace storesvc {

namespace {

using namespace reading;

// The QueryCondition root of formats 1 to 5, logged when missing.
const TiXmlElement* queryCondition(const TiXmlDocument& doc, const std::string& xml, const char* fn) {
  const TiXmlElement* root = doc.FirstChildElement("QueryCondition");
  // The query goes through masked() before it is logged, because the same root can carry a
  // DeviceInfo block with a device password in it.
  if (root == nullptr) HALV_LOG_ERR(fn, kInputError, "not support this url, queryXml=%s", masked(xml).c_str());
  return root;
}

// Seconds are 32-bit texts, widened with their sign.
int64_t secondsOf(const TiXmlElement* e) { return static_cast<int64_t>(intOf(e)); }

// StreamIp, StreamRecievIp (when asked for) and StreamPort; absent ones are
// noted and the reading goes on.
void readStreamTarget(const TiXmlElement* root, const char* fn, std::string& streamIp, int& streamPort,
                      std::string* receiveIp) {
  // A missing StreamIp leaves streamIp as the caller set it. Nothing is returned, so a caller who
  // has to notice the gap must set the outputs to a known value beforehand.
  if (const TiXmlElement* ip = root->FirstChildElement("StreamIp")) {
    streamIp = elementText(ip);
  } else {
    HALV_LOG(MIRREL_ERROR, fn, "not support this url");
  }
  // The two direct forms pass null here, which skips both the lookup and its warning.
  if (receiveIp != nullptr) {
    if (const TiXmlElement* recv = root->FirstChildElement("StreamRecievIp")) {
      *receiveIp = elementText(recv);
    } else {
      HALV_LOG(MIRREL_WARN, fn, "Not Exist<StreamRecievIp>");
    }
  }
  if (const TiXmlElement* port = root->FirstChildElement("StreamPort")) {
    streamPort = intOf(port);
  } else {
    HALV_LOG(MIRREL_ERROR, fn, "not support this url");
  }
}

// The zone does not decide the outcome although its absence is logged as an error: netZone then
// keeps the value it had, and the reader carries on.
void readNetZone(const TiXmlElement* root, const char* fn, int32_t& netZone) {
  if (const TiXmlElement* e = root->FirstChildElement("NetZoneID")) {
    netZone = intOf(e);
  } else {
    HALV_LOG(MIRREL_ERROR, fn, "section netZoneID does not exist");
  }
}

// Fails only when the RecTypes section itself is missing. A section without RecType children
// succeeds and adds nothing. Values are appended in document order with duplicates kept, and types
// is not cleared first, so a reused record would keep its old entries in front.
bool readRecTypes(const TiXmlElement* root, const char* fn, std::vector<int32_t>& types) {
  const TiXmlElement* recTypes = section(root, "RecTypes", fn);
  if (recTypes == nullptr) return false;
  for (const TiXmlElement* t = recTypes->FirstChildElement("RecType"); t != nullptr;
       t = t->NextSiblingElement("RecType")) {
    types.push_back(intOf(t));
  }
  return true;
}

// out is written only when the element is found, so a failed read leaves the earlier value in
// place.
bool readRequiredSeconds(const TiXmlElement* parent, const char* name, const char* fn, int64_t& out) {
  const TiXmlElement* e = section(parent, name, fn);
  if (e != nullptr) out = secondsOf(e);
  return e != nullptr;
}

// The && chain stops at the first field that cannot be read. Fields before it are already stored
// in device by then, so after false the record may be half filled and should not be used.
bool readDevice(const TiXmlElement* root, const char* fn, device_login_info& device) {
  const TiXmlElement* info = section(root, "DeviceInfo", fn);
  return info != nullptr && readRequiredText(info, "DeviceIp", fn, device.DeviceIp) &&
         readRequiredInt(info, "DevicePort", fn, device.DevicePort) &&
         readRequiredText(info, "DeviceUseName", fn, device.DeviceUseName) &&
         readRequiredText(info, "DevicePassword", fn, device.DevicePassword) &&
         readRequiredText(info, "ManufacturerType", fn, device.ManufacturerType) &&
         readRequiredInt(info, "ChannelNo", fn, device.ChannelNo);
}

// A required element of formats 7 and 8 must also hold text.
const TiXmlElement* nonEmpty(const TiXmlElement* parent, const char* name) {
  // A null parent is accepted and gives null, so a lookup can be chained without a test in
  // between.
  const TiXmlElement* e = parent == nullptr ? nullptr : parent->FirstChildElement(name);
  // An element that is there but empty is reported just like a missing one: <Guid></Guid> gives
  // null. Callers that get a pointer back may therefore rely on its text.
  return (e == nullptr || elementText(e).empty()) ? nullptr : e;
}

}  // namespace

// Plain form with the times as seconds. Guid, BeginTime, EndTime and the RecTypes section decide
// the result; a gap in the other elements does not make it fail. Outputs are filled as the reading
// goes, so on false both param and the stream target may hold part of the query.
bool search_record::_parseUrlXml(const std::string& queryXml, query_record_param& param, std::string& streamIp,
                                 int& streamPort, std::string& receiveIp) {
  const char* fn = "search_record::_parseUrlXml";
  TiXmlDocument doc;
  if (!parseQuery(doc, queryXml, fn)) return false;
  const TiXmlElement* root = queryCondition(doc, queryXml, fn);
  if (root == nullptr) return false;
  // Read ahead of the required elements, so the stream address and port reach the caller even when
  // a later element makes the query fail.
  readStreamTarget(root, fn, streamIp, streamPort, &receiveIp);
  if (!readRequiredText(root, "Guid", fn, param.Guid) || !readRequiredSeconds(root, "BeginTime", fn, param.BeginTime) ||
      !readRequiredSeconds(root, "EndTime", fn, param.EndTime)) {
    return false;
  }
  readOptionalText(root, "BeginTimeEx", param.BeginTimeEx);
  readOptionalText(root, "EndTimeEx", param.EndTimeEx);
  readNetZone(root, fn, param.NetZoneID);
  // Only the absence is noted here; the value is read by the next statement. A query without this
  // id is still accepted.
  if (root->FirstChildElement("Queryuuid") == nullptr) HALV_LOG(MIRREL_WARN, fn, "section QUERYUUID does not exist");
  readOptionalText(root, "Queryuuid", param.Queryuuid);
  return readRecTypes(root, fn, param.RecTypes);
}

// Extended form: the times stay as texts and are not turned into seconds, and a stream type, frame
// setting, strip limit and passback plan may come along. The texts are later sent on unchanged by
// newQueryInfoEx.
bool search_record::_parseUrlXmlEx(const std::string& queryXml, query_record_param_ex& param, std::string& streamIp,
                                   int& streamPort, std::string& receiveIp) {
  const char* fn = "search_record::_parseUrlXmlEx";
  TiXmlDocument doc;
  if (!parseQuery(doc, queryXml, fn)) return false;
  const TiXmlElement* root = queryCondition(doc, queryXml, fn);
  if (root == nullptr) return false;
  readStreamTarget(root, fn, streamIp, streamPort, &receiveIp);
  if (!readRequiredText(root, "Guid", fn, param.Guid)) return false;
  readOptionalInt(root, "StreamType", param.StreamType);
  readOptionalInt(root, "DrawFrame", param.DrawFrame);
  if (!readRequiredText(root, "BeginTime", fn, param.BeginTime) || !readRequiredText(root, "EndTime", fn, param.EndTime)) {
    return false;
  }
  readNetZone(root, fn, param.NetZoneID);
  readOptionalText(root, "Queryuuid", param.Queryuuid);
  if (!readRecTypes(root, fn, param.RecTypes)) return false;
  // The limit sits two levels down, as querylimitinfo, stripnumber, number. If either wrapper is
  // missing, the reading is skipped and param.limitNumber keeps the value it came in with.
  if (const TiXmlElement* limit = root->FirstChildElement("querylimitinfo")) {
    if (const TiXmlElement* strip = limit->FirstChildElement("stripnumber")) {
      readOptionalInt(strip, "number", param.limitNumber);
    }
  }
  // The plan has its own wrapper here, queryextinfo, while the monthly query keeps the same
  // element under extinfo. The two names are not interchangeable.
  if (const TiXmlElement* ext = root->FirstChildElement("queryextinfo")) {
    readOptionalInt(ext, "passbackplan", param.passbackplan);
  }
  return true;
}

// Overload for a query that names its device directly. It is chosen by the type of param, takes no
// receive address and reads no zone, but it needs a complete DeviceInfo block. Its log name is the
// same as that of the plain overload, so log lines of the two look alike.
bool search_record::_parseUrlXml(const std::string& queryXml, direct_query_record_param& param,
                                 std::string& streamIp, int& streamPort) {
  const char* fn = "search_record::_parseUrlXml";
  TiXmlDocument doc;
  if (!parseQuery(doc, queryXml, fn)) return false;
  const TiXmlElement* root = queryCondition(doc, queryXml, fn);
  if (root == nullptr) return false;
  readStreamTarget(root, fn, streamIp, streamPort, nullptr);
  if (!readRequiredText(root, "Guid", fn, param.Guid) || !readRequiredSeconds(root, "BeginTime", fn, param.BeginTime) ||
      !readRequiredSeconds(root, "EndTime", fn, param.EndTime)) {
    return false;
  }
  readOptionalText(root, "Queryuuid", param.Queryuuid);
  // The types are read first, so a query lacking both sections fails on RecTypes and DeviceInfo is
  // not looked at.
  return readRecTypes(root, fn, param.RecTypes) && readDevice(root, fn, param.device);
}

// The direct form with the times kept as texts. Unlike the seconds overload it also takes
// StreamType and DrawFrame, both optional.
bool search_record::_parseUrlXmlEx(const std::string& queryXml, direct_query_record_param_ex& param,
                                   std::string& streamIp, int& streamPort) {
  const char* fn = "search_record::_parseUrlXmlEx";
  TiXmlDocument doc;
  if (!parseQuery(doc, queryXml, fn)) return false;
  const TiXmlElement* root = queryCondition(doc, queryXml, fn);
  if (root == nullptr) return false;
  readStreamTarget(root, fn, streamIp, streamPort, nullptr);
  if (!readRequiredText(root, "Guid", fn, param.Guid) || !readRequiredText(root, "BeginTime", fn, param.BeginTime) ||
      !readRequiredText(root, "EndTime", fn, param.EndTime)) {
    return false;
  }
  readOptionalInt(root, "StreamType", param.StreamType);
  readOptionalInt(root, "DrawFrame", param.DrawFrame);
  readOptionalText(root, "Queryuuid", param.Queryuuid);
  return readRecTypes(root, fn, param.RecTypes) && readDevice(root, fn, param.device);
}

// An existence test needs only the plan and the time span, so no types, zone or stream target are
// read. This matches ExForm::find, which sends just these three elements.
bool search_record::_parseFindRecordXmlEx(const std::string& queryXml, query_record_param_ex& param) {
  const char* fn = "search_record::_parseFindRecordXmlEx";
  TiXmlDocument doc;
  if (!parseQuery(doc, queryXml, fn)) return false;
  const TiXmlElement* root = queryCondition(doc, queryXml, fn);
  // The null test has to stay first, since the readers after it are handed root as the parent.
  return root != nullptr && readRequiredText(root, "Guid", fn, param.Guid) &&
         readRequiredText(root, "BeginTime", fn, param.BeginTime) &&
         readRequiredText(root, "EndTime", fn, param.EndTime);
}

// The elements are looked up before any value is stored, so a query that lacks one leaves param
// untouched. The message names the first one missing, in the order root, Guid, Year, Month.
bool search_record::_parseMonthlyDisInfoXml(const std::string& queryXml, monthly_dis_param& param) {
  const char* fn = "search_record::_parseMonthlyDisInfoXml";
  TiXmlDocument doc;
  if (!parseQuery(doc, queryXml, fn)) return false;
  const TiXmlElement* root = doc.FirstChildElement("QueryCondition");
  const char* missing = nullptr;
  // Each pointer is set inside the condition that tests it. When missing is still null after the
  // chain, all three are known to be found and can be read without further tests.
  const TiXmlElement *guid = nullptr, *year = nullptr, *month = nullptr;
  if (root == nullptr) {
    missing = "QueryCondition";
  } else if ((guid = root->FirstChildElement("Guid")) == nullptr) {
    missing = "Guid";
  } else if ((year = root->FirstChildElement("Year")) == nullptr) {
    missing = "Year";
  } else if ((month = root->FirstChildElement("Month")) == nullptr) {
    missing = "Month";
  }
  if (missing != nullptr) {
    HALV_LOG_ERR(fn, kInputError, "can not find %s", missing);
    return false;
  }
  param.Guid = elementText(guid);
  param.Year = intOf(year);
  param.Month = intOf(month);
  readOptionalInt(root, "StreamType", param.StreamType);
  if (const TiXmlElement* ext = root->FirstChildElement("extinfo")) readOptionalInt(ext, "passbackplan", param.passbackplan);
  return true;
}

// This query has its own root element, and both values must be present and hold text. guid and
// nvrIndexCode are written only after both tests pass.
bool search_record::_parseQueryChannelIdInputXml(const std::string& queryXml, std::string& guid,
                                                 std::string& nvrIndexCode) {
  const char* fn = "search_record::_parseQueryChannelIdInputXml";
  TiXmlDocument doc;
  if (!parseQuery(doc, queryXml, fn)) return false;
  const TiXmlElement* root = doc.FirstChildElement("QueryNvrOrEnvrChannelIdByGuid");
  const char* missing = nullptr;
  if (root == nullptr) {
    missing = "QueryNvrOrEnvrChannelIdByGuid";
  } else if (nonEmpty(root, "Guid") == nullptr) {
    missing = "Guid";
  } else if (nonEmpty(root, "NvrIndexCode") == nullptr) {
    missing = "NvrIndexCode";
  }
  if (missing != nullptr) {
    HALV_LOG_ERR(fn, kInputError, "TiXmlDocument parse the xml Fail, queryXml=%s, not find tag or tag is NULL, %s",
                 masked(queryXml).c_str(), missing);
    return false;
  }
  // The second lookup cannot come back null, because nonEmpty found the same first child a moment
  // ago.
  guid = elementText(root->FirstChildElement("Guid"));
  nvrIndexCode = elementText(root->FirstChildElement("NvrIndexCode"));
  return true;
}

bool search_record::_parsePargossInfoXml(const std::string& queryXml, pargoss_server_info& info) {
  const char* fn = "search_record::_parsePargossInfoXml";
  TiXmlDocument doc;
  if (!parseQuery(doc, queryXml, fn)) return false;
  const TiXmlElement* root = doc.FirstChildElement("PargossServer");
  if (root == nullptr) {
    HALV_LOG_ERR(fn, kInputError, "section PargossServer does not exist");
    return false;
  }
  // All four must hold text before the first one is copied, so a failed read leaves info as it
  // was. With the user missing, for instance, the loop stops at the third name and neither address
  // nor port is stored.
  static const char* const kRequired[] = {"pargossIp", "pargossPort", "pargossUser", "pargossPassword"};
  for (const char* name : kRequired) {
    if (nonEmpty(root, name) == nullptr) {
      HALV_LOG_ERR(fn, kInputError, "section %s does not exist", name);
      return false;
    }
  }
  info.ip = elementText(root->FirstChildElement("pargossIp"));
  info.port = intOf(root->FirstChildElement("pargossPort"));
  info.user = elementText(root->FirstChildElement("pargossUser"));
  info.password = elementText(root->FirstChildElement("pargossPassword"));
  readOptionalInt(root, "pargossType", info.type);
  return true;
}

// True for a QueryCondition without a StorageType child; an empty StorageType element is enough to
// make it false. Text that does not parse and a different root also give false, so the answer
// alone does not tell these cases apart. Nothing is stored and this method logs nothing itself.
bool search_record::_matchDirectQueryDevRecordXmlEx(const std::string& queryXml) {
  TiXmlDocument doc;
  if (!parseXmlDocument(doc, queryXml)) return false;
  const TiXmlElement* root = doc.FirstChildElement("QueryCondition");
  return root != nullptr && root->FirstChildElement("StorageType") == nullptr;
}

}  // namespace storesvc
