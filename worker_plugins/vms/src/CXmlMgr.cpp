/*
 * Turns the services' XML answers into the plug-in's records and builds the XML texts for the
 * record search and the companion tools. Cursor lookups only move forward among siblings, so they
 * have to follow the order of elements in the document, and each nested element gets a cursor of
 * its own. Optional elements that are absent leave the record's earlier values in place, so
 * callers must initialise a record before parsing. The parameter parsers return 0 on failure and
 * may have filled some fields by then, whereas the segment parser shows failure only by adding no
 * segments.
 */
#include "CXmlMgr.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

#include "TarrowenLog.h"
#include "TarrowenText.h"
#include "codepage/codepage.h"
#include "tools/XmlText.h"
#include "plugin/CameraInfo.h"

namespace {

// A position in the document: lookups search the following siblings of the
// element found last under the current parent, and leave the position as
// it is when nothing is found.
class XmlCursor {
 public:
  // The parent must not be null, as Find reads its children without a check.
  explicit XmlCursor(TiXmlElement* parent) : m_parent(parent) {}

  TiXmlElement* Find(const char* name) {
    // Starting behind the last match makes a repeated name yield the next element, which the
    // segment loop relies on. With children A, B, C, after B is found a search for A gives null,
    // and a search for C still succeeds because the position stayed at B.
    TiXmlElement* from = m_last == nullptr ? m_parent->FirstChildElement() : m_last->NextSiblingElement();
    for (TiXmlElement* e = from; e != nullptr; e = e->NextSiblingElement()) {
      if (std::strcmp(e->Value(), name) == 0) {
        m_last = e;
        return e;
      }
    }
    return nullptr;
  }
  TiXmlElement* Last() const { return m_last; }

 private:
  TiXmlElement* m_parent;
  TiXmlElement* m_last = nullptr;
};

// A missing element or one without text reads as "", so the result can go straight to atoi, which
// makes it 0, or to strcmp.
const char* Text(const TiXmlElement* e) {
  const char* text = e != nullptr ? e->GetText() : nullptr;
  return text != nullptr ? text : "";
}

// Only a missing attribute is covered by the empty text; the element itself must not be null.
const char* Attr(const TiXmlElement* e, const char* name) {
  const char* value = e->Attribute(name);
  return value != nullptr ? value : "";
}

template <size_t N>
void Copy(char (&field)[N], const char* text) {
  codepage::CopyField(field, text);
}

// The caller must have just found the camera element, since it is taken from the cursor's last
// match.
void ReadCamera(XmlCursor& top, VmsPlayRealParam& record) {
  XmlCursor camera(top.Last());
  Copy(record.cameraIndexCode, Text(camera.Find("IndexCode")));
  camera.Find("ChanNo");
}

void ReadDev(TiXmlElement* dev, VmsPlayRealParam& record) {
  record.deviceType = std::atoi(Attr(dev, "devtype"));
  XmlCursor inside(dev);
  Copy(record.deviceIndexCode, Text(inside.Find("IndexCode")));
  inside.Find("Addr");
  // Without an Auth element the user and password stay as they were.
  if (TiXmlElement* auth = inside.Find("Auth")) {
    Copy(record.deviceUser, Attr(auth, "User"));
    Copy(record.devicePassword, Attr(auth, "Pwd"));
  }
}

void ReadMedia(TiXmlElement* media, VmsPlayRealParam& record) {
  // Protocol 1 becomes 0; any other value, a missing one included, becomes 1.
  record.transport = std::atoi(Attr(media, "Protocol")) == 1 ? 0 : 1;
  // A plain walk over the children, not a cursor, so the two kinds may be mixed in any order. Each
  // Vtdu adds a server, while a later yorlin replaces an earlier one.
  for (TiXmlElement* child = media->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
    if (std::strcmp(child->Value(), "Vtdu") == 0) {
      VTDU_ADDR server;
      Copy(server.address, Attr(child, "IP"));
      server.port = std::atoi(Attr(child, "Port"));
      record.streamServers.push_back(server);
    } else if (std::strcmp(child->Value(), "yorlin") == 0) {
      Copy(record.accessServerAddress, Attr(child, "IP"));
      record.accessServerPort = std::atoi(Attr(child, "Port"));
      // The access server counts only with both an address and a positive port.
      record.accessServerValid = record.accessServerAddress[0] != '\0' && record.accessServerPort > 0;
    }
  }
}

// Pool storage answers local times; the zone's own daylight-saving rule
// decides the offset, so a summer time is not read an hour off.
int64_t ReadLocalTime(const char* text) {
  std::tm tm{};
  // All six numbers must be read or the time is 0. Text after the seconds, such as a zone suffix,
  // is ignored.
  if (std::sscanf(text, "%04d-%02d-%02dT%02d:%02d:%02d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour, &tm.tm_min,
                  &tm.tm_sec) != 6) {
    return 0;
  }
  // tm counts years from 1900 and months from 0, so 2024-03 has to become 124 and 2 before mktime.
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  // A time that mktime cannot represent gives 0, the same value as unreadable text.
  return t == static_cast<std::time_t>(-1) ? 0 : static_cast<int64_t>(t);
}

// Location 3 sends calendar text, the others a plain decimal number. A missing element gives 0, as
// does text that is not a number.
int64_t ReadTime(const TiXmlElement* e, int location) {
  if (e == nullptr) return 0;
  return location == 3 ? ReadLocalTime(Text(e)) : std::atoll(Text(e));
}

// The lookups follow the order begin, end, type, length; an element that stands before one already
// found would be missed.
PLAYBACK_SEGMENT_INFO ReadSegment(TiXmlElement* element, int location) {
  PLAYBACK_SEGMENT_INFO segment;
  XmlCursor inside(element);
  segment.begin = ReadTime(inside.Find("BeginTime"), location);
  segment.end = ReadTime(inside.Find("EndTime"), location);
  if (TiXmlElement* type = inside.Find("RecordType")) segment.recordType = std::atoi(Text(type));
  if (TiXmlElement* length = inside.Find("MediaDataLen")) segment.mediaLength = std::atoi(Text(length));
  segment.location = location;
  return segment;
}

// Cuts overlaps between neighbours and then widens the location's span. Segments 100 to 250 and
// 200 to 400 become 100 to 200 and 200 to 400, with a span of 100 to 400. It compares neighbours
// only and so relies on segments listed by begin time.
void TrimAndSpan(VmsRecordLocation& record) {
  auto& segments = record.segments;
  for (size_t i = 0; i < segments.size(); ++i) {
    if (i + 1 < segments.size() && segments[i].end > segments[i + 1].begin) segments[i].end = segments[i + 1].begin;
    // A begin of 0 means not set yet, so the first segment supplies it.
    if (record.begin == 0 || segments[i].begin < record.begin) record.begin = segments[i].begin;
    if (segments[i].end > record.end) record.end = segments[i].end;
  }
}

template <size_t N>
std::string FieldText(const char (&field)[N]) {
  // The length is bounded by the array, so a field filled to its last character without a
  // terminator is still read correctly.
  return std::string(field, strnlen(field, N));
}

// Gives null for malformed text and for a document without a root. The element belongs to doc,
// which must outlive every use of it.
TiXmlElement* ParseRoot(TiXmlDocument& doc, const std::string& text) {
  doc.Parse(text.c_str());
  return doc.Error() ? nullptr : doc.RootElement();
}

// The two services spell the gateway's attributes differently.
template <typename Record>
void ReadCascade(XmlCursor& top, Record& record, const char* ipName, const char* portName) {
  TiXmlElement* cascade = top.Find("Cascade");
  if (cascade == nullptr) return;
  XmlCursor inside(cascade);
  // Without this element cascadeId keeps its earlier value, which matters because StartQuery takes
  // any value from 0 up as a cascade.
  if (TiXmlElement* id = inside.Find("Id")) record.cascadeId = std::atoi(Text(id));
  if (TiXmlElement* addr = inside.Find("Addr")) {
    Copy(record.cascadeAddress, Attr(addr, ipName));
    record.cascadePort = std::atoi(Attr(addr, portName));
  }
}

}  // namespace

// Fails on unreadable text, a missing camera or a record server with an empty address. An absent
// Query or Drumtal is accepted and leaves the server fields as they were.
int CXmlMgr::ParsePlayBackParam(VmsPlayBackParam& record, const std::string& text) {
  TiXmlDocument doc;
  TiXmlElement* root = ParseRoot(doc, text);
  if (root == nullptr) return 0;
  XmlCursor top(root);
  if (top.Find("Camera") == nullptr) return 0;
  XmlCursor camera(top.Last());
  camera.Find("Id");
  Copy(record.cameraIndexCode, Text(camera.Find("IndexCode")));
  if (TiXmlElement* type = camera.Find("DetailDevType")) record.deviceType = std::atoi(Text(type));
  if (TiXmlElement* query = top.Find("Query")) {
    XmlCursor inside(query);
    inside.Find("ZoneId");
    if (TiXmlElement* server = inside.Find("Drumtal")) {
      const char* ip = Attr(server, "ip");
      if (ip[0] == '\0') return 0;
      codepage::CopyField(record.recordServerAddress, 16, ip);
      record.recordServerPort = std::atoi(Attr(server, "port"));
    }
  }
  // Searched from behind Query, or from behind Camera when there is no Query, because a failed
  // lookup does not move the cursor.
  ReadCascade(top, record, "ip", "port");
  return 1;
}

// A null request gives an empty text, not an empty document. The camera and zone come from the
// service record, the span from the request.
std::string CXmlMgr::BuildQueryCondition(const VmsPlayBackParam& record, const PLAYBACK_CAMERA_INFO* request) {
  if (request == nullptr) return std::string();
  TiXmlElement root("QueryCondition");
  AddTextElement(root, "Guid", FieldText(record.cameraIndexCode));
  AddTextElement(root, "BeginTime", std::to_string(request->beginTime));
  AddTextElement(root, "EndTime", std::to_string(request->endTime));
  AddTextElement(root, "NetZoneID", FieldText(record.netZone));
  TiXmlElement types("RecTypes");
  // One RecType element is written for each of the four values.
  for (int type : {1, 2, 4, 16}) AddTextElement(types, "RecType", std::to_string(type));
  root.InsertEndChild(types);
  return Printed(root);
}

// The caller must set record.location first, because it decides how the times are read. A text
// with another root name leaves the record unchanged.
void CXmlMgr::ParseRecordSegment(const std::string& text, VmsRecordLocation& record) {
  TiXmlDocument doc;
  TiXmlElement* root = ParseRoot(doc, text);
  if (root == nullptr || std::strcmp(root->Value(), "QueryResult") != 0) return;
  XmlCursor top(root);
  if (TiXmlElement* url = top.Find("SegmentListPlayUrl")) record.playUrl = Text(url);
  TiXmlElement* list = top.Find("SegmentList");
  if (list == nullptr) return;
  XmlCursor inside(list);
  // Each match moves the cursor on, so the loop ends when no further segment follows. The times
  // logged here are those before trimming.
  while (TiXmlElement* element = inside.Find("RecordSegment")) {
    record.segments.push_back(ReadSegment(element, record.location));
    const PLAYBACK_SEGMENT_INFO& s = record.segments.back();
    TARROWEN_LOG(3, "CXmlMgr::ParseRecordSegment", "RecordSegment %s-%s, len:%d", LocalTimeText(s.begin).c_str(),
                 LocalTimeText(s.end).c_str(), s.mediaLength);
  }
  // Done after the loop, as trimming a segment needs the begin of the one behind it.
  TrimAndSpan(record);
}

// Reads the sections in the order Camera, Dev, Pargoss, Voice, Cascade, Media. Only a missing
// Camera fails; any other absent section leaves the cursor in place, so the next lookup still
// works.
int CXmlMgr::ParsePlayRealParam(VmsPlayRealParam& record, const std::string& text) {
  TiXmlDocument doc;
  TiXmlElement* root = ParseRoot(doc, text);
  if (root == nullptr) return 0;
  XmlCursor top(root);
  if (top.Find("Camera") == nullptr) return 0;
  ReadCamera(top, record);
  if (TiXmlElement* dev = top.Find("Dev")) ReadDev(dev, record);
  if (TiXmlElement* gateway = top.Find("Pargoss")) {
    Copy(record.gatewayAddress, Attr(gateway, "IP"));
    record.gatewayPort = std::atoi(Attr(gateway, "Port"));
  }
  if (TiXmlElement* voice = top.Find("Voice")) {
    XmlCursor inside(voice);
    const char* encode = Text(inside.Find("Encode"));
    // The literal text "null" keeps the earlier encoding, while a missing or empty Encode sets it
    // to 0.
    if (std::strcmp(encode, "null") != 0) record.voiceEncoding = std::atoi(encode);
  }
  ReadCascade(top, record, "IP", "Port");
  if (TiXmlElement* media = top.Find("Media")) ReadMedia(media, record);
  return 1;
}

// Describes the whole span as a single segment, even if several recordings lie in it. The time
// texts are written as given, so the caller chooses their format.
std::string CXmlMgr::BuildToolSegmentList(const std::string& begin, const std::string& end, int recordType,
                                          int64_t mediaLength, const std::string& playUrl) {
  TiXmlElement root("SegmentList");
  TiXmlElement segment("RecordSegment");
  AddTextElement(segment, "BeginTime", begin);
  AddTextElement(segment, "EndTime", end);
  AddTextElement(segment, "RecordType", std::to_string(recordType));
  AddTextElement(segment, "MediaDataLen", std::to_string(mediaLength));
  AddTextElement(segment, "IsLocked", "0");
  AddTextElement(segment, "PlayURL", playUrl);
  root.InsertEndChild(segment);
  return Printed(root);
}

int CXmlMgr::ParseIvaAnalyzeParam(const std::string& text, VmsIvaParam& param) {
  return ReadIvaAnalyzeParam(text, param) ? 1 : 0;
}

// Merges the analysis parameters from the request with the stream found for them. The elements are
// written in table order, with the FennowInfo group last.
std::string CXmlMgr::BuildQorProtocol(const VmsIvaParam& param, const VmsIvaStream& stream) {
  TiXmlElement root("QorProtocol");
  const std::pair<const char*, std::string> elements[] = {
      {"Version", param.vision},
      {"PlatformType", "9500"},
      {"CASEID", param.archiveCode},
      {"UserId", param.user},
      {"RESIDS", stream.cameraIndexCode},
      {"RESName", param.cameraName},
      {"StartTime", std::to_string(stream.begin)},
      {"EndTime", std::to_string(stream.end)},
      {"StreamType", "0"},
      {"DrumtalIp", ""},
      {"DrumtalPort", std::to_string(stream.recordServerPort)},
      {"ServerIp", param.ivaAddress},
      {"ServerPort", std::to_string(param.ivaPort)},
      {"StreamUrl", stream.streamUrl},
      {"DecodeTag", stream.decodeTag},
      {"UserData", param.userData},
      {"PlatformURL", param.platformUrl},
  };
  for (const auto& [name, text] : elements) AddTextElement(root, name, text);
  TiXmlElement fennow("FennowInfo");
  AddTextElement(fennow, "FennowIp", param.fennowAddress);
  AddTextElement(fennow, "FennowPort", std::to_string(param.fennowPort));
  AddTextElement(fennow, "FennowUser", param.fennowUser);
  // The log mask in RunAnalysisTool searches for this tag by name, so renaming it here alone would
  // put the password into the log.
  AddTextElement(fennow, "FennowPwd", param.fennowPassword);
  root.InsertEndChild(fennow);
  return Printed(root);
}
