/*
 * Builds the XML and JSON texts that describe a picture or clip of a case, and reads back the
 * label element kept in a sidecar next to the media file. BuildCaseDescriptor nests that element,
 * as ReadLabelElement returns it, into its own document. Values pass through Elem, which converts
 * them from GBK to UTF-8 and escapes them, so callers of the XML builders hand over GBK text and
 * must not escape it themselves. Nothing here writes to disk; the builders return strings.
 */
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include "pictures/CaseDocuments.h"

#include <strings.h>

#include <cstring>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "common/MarkupEscape.h"
#include "common/StringConv.h"
#include "markup/Markup.h"
#include "pictures/PictureText.h"

namespace {

constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
// Differs from the other declaration in letter case alone; the encoding test in ReadLabelElement
// ignores case and accepts both.
constexpr const char* kDeclarationUpper = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// One element with a GBK value, written as UTF-8.
std::string Elem(const char* name, const std::string& gbkValue) {
  std::string value = MarkupEscape(AnsiToUtf8(gbkValue));
  // An empty value gives a self-closed element, so Elem("creator", "") yields <creator/> and the
  // element is still present.
  if (value.empty()) return std::string("<") + name + "/>";
  return std::string("<") + name + ">" + value + "</" + name + ">";
}

// Zero and negative times count as unknown and give empty text instead of a date around 1970.
std::string TimeOrEmpty(int64_t time) { return time > 0 ? FormatLocalTime(time) : std::string(); }

}  // namespace

std::string ReadLabelElement(const std::string& path) {
  std::ifstream in(LocalPath(path), std::ios::binary);
  if (!in) return {};
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string text = buffer.str();
  CMarkup doc;
  // The parser serves as a gate: text that does not parse or has another root gives an empty
  // result. The element is then cut from the raw text, which keeps its content byte for byte. The
  // root name has to match the one BuildLabelToolParam writes, spelling included.
  if (!doc.SetDoc(text) || !doc.FindElem() || doc.GetTagName() != "lableToolParam") return {};
  size_t begin = text.find("<lableToolParam");
  if (begin == std::string::npos) return {};
  size_t close = text.rfind("</lableToolParam>");
  std::string element;
  if (close != std::string::npos && close > begin) {
    // 17 is the length of the closing tag, so the cut includes it.
    element = text.substr(begin, close + 17 - begin);
  } else {
    // No closing tag means a self-closed root, which ends with the two characters added below.
    size_t end = text.find("/>", begin);
    if (end == std::string::npos) return {};
    element = text.substr(begin, end + 2 - begin);
  }
  // A document another writer left in the multi-byte code page is
  // converted, so the nesting document stays one encoding.
  std::string head = text.substr(0, begin);
  // A declaration that names no encoding means UTF-8, the XML default; any other named encoding
  // leads to conversion.
  bool utf8 = head.find("encoding") == std::string::npos || strcasestr(head.c_str(), "utf-8") != nullptr;
  return utf8 ? element : AnsiToUtf8(element);
}

std::string BuildCaseDescriptor(const CASE_DESCRIPTOR_INPUT& in) {
  // Without a separator the search gives npos, and npos + 1 wraps to 0, so the whole path is the
  // name.
  std::string name = in.localPath.substr(in.localPath.find_last_of("\\/") + 1);
  std::string sources;
  for (const std::string& id : in.sourceFileIds) sources += (sources.empty() ? "" : ",") + id;
  std::string text = std::string(kDeclaration) + "<culeInfo>";
  text += Elem("archiveCode", in.caseNumber);
  text += Elem("resourceType", in.kind == 0 ? "pic" : "vid");
  text += Elem("picId", in.fileId);
  text += Elem("srcPicId", sources);
  text += Elem("fileName", name);
  text += Elem("fileSize", std::to_string(in.fileSize));
  text += Elem("creator", in.creator);
  text += Elem("resourceName", NameWithoutExtension(name));
  text += Elem("isCoverAge", in.coverAge ? "1" : "0");
  if (in.coverAge) text += Elem("oldPicId", in.oldFileId);
  std::string label = ReadLabelElement(in.localPath + ".xml");
  std::ifstream sidecar(LocalPath(in.localPath + ".xml"));
  // Three cases: without a sidecar, the time (pictures only) and the coordinates are written from
  // the input; a sidecar with a label contributes that label; a sidecar with another root, such as
  // one from BuildMarkSidecar, adds nothing.
  if (!sidecar) {
    if (in.kind == 0 && !in.resourceTime.empty()) text += Elem("resourceHappenTime", in.resourceTime);
    text += Elem("resourceLongtitude", in.longitude);
    text += Elem("resourceLatitude", in.latitude);
  } else if (!label.empty()) {
    text += Elem("isLabel", "1");
    text += label;
  }
  return text + "</culeInfo>";
}

namespace {

// A value inside a JSON string: quotes, backslashes and control characters
// escaped; other bytes as they stand.
std::string JsonText(const std::string& value) {
  std::string out;
  out.reserve(value.size());
  for (const char c : value) {
    // As a signed char, a UTF-8 byte above 0x7F would be negative and pass the control character
    // test below.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string BuildCaseResourceText(int kind, int64_t beginTime, int64_t endTime, int64_t fileSize,
                                  const std::string& fileId, const std::string& resourceTime,
                                  const std::string& longitude, const std::string& latitude) {
  const std::string id = "\"fileId\":\"" + JsonText(fileId) + "\"";
  const std::string size = "\"fileSize\":\"" + std::to_string(fileSize) + "\"";
  // This part closes the object, so it has to come last in both results. The coordinates are
  // converted from GBK here, while the file id and the time are taken as they come.
  const std::string place = "\"resourceTime\":\"" + JsonText(resourceTime) + "\", \"lon\":\"" +
                            JsonText(AnsiToUtf8(longitude)) + "\", \"lat\":\"" + JsonText(AnsiToUtf8(latitude)) + "\"}";
  if (kind == 1) {
    return "{\"startTime\":\"" + std::to_string(beginTime) + "\"," + size + "," + id + ", \"endTime\":\"" +
           std::to_string(endTime) + "\"," + place;
  }
  return "{" + size + "," + id + "," + place;
}

std::string BuildLabelToolParam(const PICLIST_ITEM_INFO& item, const PICLIST_ITEM_INFO* partner,
                                const TASK_BEGIN_INFO& camera, const std::string& existingLabel) {
  std::string text = std::string(kDeclaration) + "<lableToolParam>";
  text += Elem("resourceType", item.kind == 0 ? "pic" : "vid");
  text += Elem("resourceName", NameWithoutExtension(item.fileName));
  if (existingLabel.empty()) {
    std::string time = TimeOrEmpty(item.time);
    if (item.kind == 1 && !time.empty()) {
      text += Elem("collectTime", time);
      text += Elem("vidTimes", std::to_string(item.duration));
    } else if (item.kind == 0 && !time.empty()) {
      text += Elem("resourceHappenTime", time);
    }
    text += Elem("hasLabel", "1");
    text += Elem("resourceLongtitude", camera.longitude);
    text += Elem("resourceLatitude", camera.latitude);
    text += Elem("resourceHappenPlace", camera.cameraName);
  } else {
    // Pasted in as markup without escaping, in place of the generated elements, so it must already
    // be well-formed UTF-8 elements.
    text += existingLabel;
  }
  if (partner != nullptr) {
    text += Elem("relatedCollectTime", TimeOrEmpty(partner->time));
    text += Elem("relatedVidTimes", std::to_string(partner->duration));
  }
  return text + "</lableToolParam>";
}

std::string BuildMarkSidecar(int64_t time, const TASK_BEGIN_INFO& camera) {
  std::string text = std::string(kDeclarationUpper) + "<culeInfo>";
  // An unknown time or coordinate is left out entirely, while the place is written even when
  // empty.
  if (time > 0) text += Elem("resourceHappenTime", FormatLocalTime(time));
  if (camera.longitude[0] != '\0') text += Elem("resourceLongtitude", camera.longitude);
  if (camera.latitude[0] != '\0') text += Elem("resourceLatitude", camera.latitude);
  text += Elem("resourceHappenPlace", camera.cameraName);
  return text + "</culeInfo>";
}
