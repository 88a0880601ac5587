// Operations of the unified storage-service handle.
#include "storesvc/storeservice_manage.h"

#include <tinyxml.h>

#include "storesvc/LogMask.h"
#include "storesvc/PlayUrlRewrite.h"
#include "storesvc/SearchLog.h"
#include "storesvc/TextHelpers.h"
#include "storesvc/XmlText.h"
#include "storesvc/search_record.h"
#include "storesvc/storeservice_realize.h"

namespace storesvc {

namespace {

using Realize = storeservice_realize;

// Returned both for a document that cannot be read and for an address that is not a host, so the
// log line is what tells them apart.
constexpr int kBadInput = 1;

// The document goes through the mask before it is logged, since caller input can hold passwords,
// as GetCameraStream's does.
int badInput(const char* fn, const std::string& xml) {
  HALV_LOG_ERR(fn, kBadInput, "input xml not usable, xml=%s", maskSecretsForLog(xml).c_str());
  return kBadInput;
}

// Steps 2 to 4 of the frame: the host check, a call context with the
// handle's settings, the call, the fault text on failure.
template <class Call>
int runCall(storeservice_manage& h, const char* fn, const std::string& ip, Call call, bool keepError = true) {
  // The address becomes the host of the endpoint URL: nothing in it may
  // move the request elsewhere.
  if (!isHostText(ip)) {
    HALV_LOG_ERR(fn, kBadInput, "drumtalIp is not a host, drumtalIp=%s", ip.c_str());
    return kBadInput;
  }
  // A new context for each call keeps the proxy state and error text of one operation out of the
  // next.
  StoreServiceContext context;
  context.setExcuteTimeOut(h);
  const int rc = call(context);
  if (rc != 0) {
    // Copied even when empty, so a failure without a fault string clears the text of an earlier
    // one. Success leaves h.errorText as it was, and so does keepError = false.
    if (keepError) h.errorText = context.errorText;
    HALV_LOG_ERR(fn, rc, "%s fail, ret=%d", fn, rc);
  }
  return rc;
}

// The answer as the result text, its play URLs pointed at the stream server
// when the caller named one; `failCode` when the answer does not parse.
int rewritten(storeservice_manage& h, const char* fn, const std::string& answer, const std::string& streamIp,
              int streamPort, int failCode, std::string& result) {
  // A missing address or a negative port means no rewriting, and the answer is copied as it is.
  // Port 0 does not count as missing: an address with no StreamPort is still rewritten, with port
  // 0.
  if (streamIp.empty() || streamPort < 0) {
    result = answer;
    return 0;
  }
  if (h._reBuildQueryResultXml(result, answer, streamIp, streamPort)) return 0;
  HALV_LOG_ERR(fn, failCode, "_reBuildQueryResultXml fail");
  // Clears what a failed rewrite may have left, so the caller does not take a partial document for
  // an answer.
  result.clear();
  return failCode;
}

// LinkEndChild hands ownership to the parent, so the nodes are freed with the document and must
// not be deleted here.
void addText(TiXmlElement* parent, const char* name, const std::string& text) {
  auto* e = new TiXmlElement(name);
  e->LinkEndChild(new TiXmlText(text));
  parent->LinkEndChild(e);
}

void addInt(TiXmlElement* parent, const char* name, int32_t value) { addText(parent, name, std::to_string(value)); }

}  // namespace

// The document is parsed before runCall, so an unusable one returns 1 without a context or a
// connection being made.
int storeservice_manage::ManualRecord(const Text& ip, int port, const Text& inputXml) {
  const char* fn = "storeservice_manage::ManualRecord";
  storeservice_manual_param p;
  if (!_parseManualRecordXml(inputXml, p)) return badInput(fn, inputXml);
  return runCall(*this, fn, ip, [&](StoreServiceContext& c) { return Realize::ManualRecord(c, ip, port, p); });
}

// The parser fills p and also decides the route. The direct operation receives the caller's
// document unchanged, the other one the parsed fields; both answers then take the same path
// through rewritten.
int storeservice_manage::SearchCameraRecord(const Text& ip, int port, const Text& queryXml, Text& result) {
  const char* fn = "storeservice_manage::SearchCameraRecord";
  storeservice_search_param p;
  std::string streamIp;
  int streamPort = 0;
  bool direct = false;
  if (!_parseSearchUrlXml(queryXml, p, streamIp, streamPort, direct)) return badInput(fn, queryXml);
  std::string answer;
  const int rc = runCall(*this, fn, ip, [&](StoreServiceContext& c) {
    return direct ? Realize::DirectSearchCameraRecord(queryXml, answer, c, ip, port)
                  : Realize::SearchCameraRecord(p, answer, c, ip, port);
  });
  // A failed call keeps its own code and leaves result alone. 5002 here stands for an answer that
  // arrived but could not be rewritten.
  return rc != 0 ? rc : rewritten(*this, fn, answer, streamIp, streamPort, 5002, result);
}

int storeservice_manage::GetCameraStream(const Text& ip, int port, const Text& queryXml, Text& result) {
  const char* fn = "storeservice_manage::GetCameraStream";
  storeservice_stream_query_param p;
  if (!_parseCameraStreamXml(queryXml, p)) return badInput(fn, queryXml);
  camera_stream_list list;
  const int rc =
      runCall(*this, fn, ip, [&](StoreServiceContext& c) { return Realize::GetCameraStream(p, c, ip, port, list); });
  if (rc != 0) return rc;
  return _buildCameraStreamXml(list, result) ? 0 : 5002;
}

// Forwards the document without parsing it, so faults in its content are left for the service to
// report. The answer goes straight into result, with no change to its play URLs.
int storeservice_manage::FindCameraRecord(const Text& ip, int port, const Text& queryXml, Text& result) {
  return runCall(*this, "storeservice_manage::FindCameraRecord", ip, [&](StoreServiceContext& c) {
    return Realize::FindCameraRecord(queryXml, result, c, ip, port);
  });
}

// 0 means the service answered with a result. The value itself is written to the trace line in
// Realize and is not handed to the caller.
int storeservice_manage::LockCameraRecord(const Text& ip, int port, const Text& inputXml) {
  const char* fn = "storeservice_manage::LockCameraRecord";
  storeservice_lock_param p;
  if (!_parseLockRecordXml(inputXml, p)) return badInput(fn, inputXml);
  int serviceResult = 0;
  return runCall(*this, fn, ip,
                 [&](StoreServiceContext& c) { return Realize::LockCameraRecord(serviceResult, p, c, ip, port); });
}

// Follows LockCameraRecord, with its own reader and request type and without an expiry time.
int storeservice_manage::UnLockCameraRecord(const Text& ip, int port, const Text& inputXml) {
  const char* fn = "storeservice_manage::UnLockCameraRecord";
  storeservice_unlock_param p;
  if (!_parseUnlockRecordXml(inputXml, p)) return badInput(fn, inputXml);
  int serviceResult = 0;
  return runCall(*this, fn, ip,
                 [&](StoreServiceContext& c) { return Realize::UnLockCameraRecord(serviceResult, p, c, ip, port); });
}

// Here ip and port are the recorder's own, as Realize::QueryPcnvrRecordXML opens its connection to
// them. A failed rewrite gives 12019, the code that operation also uses for its failures.
int storeservice_manage::DircetSearchPcnvrRecord(const Text& ip, int port, const Text& queryXml, Text& result) {
  const char* fn = "storeservice_manage::DircetSearchPcnvrRecord";
  storeservice_pcnvr_param p;
  std::string streamIp;
  int streamPort = 0;
  if (!_parsePcnvrSearchXml(queryXml, p, streamIp, streamPort)) return badInput(fn, queryXml);
  std::string answer;
  const int rc = runCall(*this, fn, ip,
                         [&](StoreServiceContext& c) { return Realize::QueryPcnvrRecordXML(c, ip, port, p, answer); });
  return rc != 0 ? rc : rewritten(*this, fn, answer, streamIp, streamPort, 12019, result);
}

int storeservice_manage::SearchRecordMonthly(const Text& ip, int port, const Text& queryXml, Text& result) {
  const char* fn = "storeservice_manage::SearchRecordMonthly";
  storeservice_monthly_param p;
  if (!_parseMonthlyXml(queryXml, p)) return badInput(fn, queryXml);
  monthly_dis_result days;
  // The last argument turns off error copying, so errorText keeps its earlier content. It matches
  // Realize::SearchRecordMonthly, which does not put the fault into the context.
  const int rc = runCall(
      *this, fn, ip, [&](StoreServiceContext& c) { return Realize::SearchRecordMonthly(p, days, c, ip, port); },
      false);
  if (rc != 0) return rc;
  if (!search_record::_buildMonthlyDisResultXml(days, result)) {
    HALV_LOG_ERR(fn, 5006, "_buildMonthlyDisResultXml fail");
    return 5006;
  }
  return 0;
}

// Writes the count first and then one CameraStreamInfo per entry, in list order. An empty list
// still gives a valid document with a count of 0 and an empty CameraStreamlist.
bool storeservice_manage::_buildCameraStreamXml(const camera_stream_list& list, Text& result) {
  TiXmlDocument doc;
  auto* root = new TiXmlElement("GetCameraStreamResult");
  doc.LinkEndChild(root);
  addInt(root, "CameraStreamlistCounts", list.count);
  auto* streams = new TiXmlElement("CameraStreamlist");
  root->LinkEndChild(streams);
  for (const auto& [channel, s] : list.streams) {
    auto* info = new TiXmlElement("CameraStreamInfo");
    streams->LinkEndChild(info);
    // This channel is the key of the list entry; ChannelNo further down comes from the stream
    // record, and the two are separate values.
    addInt(info, "StoreDeviceChannelNo", channel);
    auto* c = new TiXmlElement("ChannelCameraStream");
    info->LinkEndChild(c);
    addText(c, "CameraIndexCode", s.cameraindexcode);
    addInt(c, "CameraId", s.cameraid);
    addText(c, "CameraName", s.cameraname);
    addInt(c, "ZoneId", s.zoneid);
    addText(c, "DeviceIndexCode", s.deviceindexcode);
    addInt(c, "DeviceId", s.deviceid);
    addText(c, "DeviceName", s.devicename);
    addText(c, "DeviceIp", s.deviceip);
    addInt(c, "DevicePort", s.deviceport);
    addText(c, "DeviceUserName", s.deviceusername);
    addText(c, "DevicePassWord", s.devicepassword);
    addText(c, "ManufacturerType", s.manufacturertype);
    addText(c, "DeviceTypeCode", s.devicetypecode);
    addInt(c, "ChannelNo", s.channelno);
    addInt(c, "StreamPort", s.streamport);
    addInt(c, "StreamType", s.streamtype);
    addText(c, "StreamLinkType", s.streamlinktype);
    // The flag is written as 1 or 0, not as true or false.
    addInt(c, "ViaVtdu", s.viavtdu ? 1 : 0);
    addText(c, "VtduHost", s.vtduhost);
    addText(c, "DeviceExtCode", s.deviceextcode);
    addText(c, "DeviceExtSubcode", s.deviceextsubcode);
    addText(c, "DeviceExtInfo", s.deviceextinfo);
  }
  result = printResultDocument(doc);
  return true;
}

// Mind the argument order: rebuildPlayUrls takes the answer before the result, the reverse of this
// method.
bool storeservice_manage::_reBuildQueryResultXml(std::string& result, const std::string& answer,
                                                 const std::string& streamIp, int streamPort) {
  return rebuildPlayUrls(streamIp, streamPort, answer, result, "storeservice_manage::_reBuildQueryResultXml");
}

}  // namespace storesvc
