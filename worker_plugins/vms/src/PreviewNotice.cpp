/*
 * Composes the NOTICEPREVIEW request and interprets the reply to it. The body from BuildXml goes
 * into BuildFrame, which takes the sequence number again because the head carries it too.
 * ReadAnswer undoes the same layout and turns the Status element into a result code. Nothing is
 * kept between calls.
 */
#include "PreviewNotice.h"

#include <tinyxml.h>

#include <cstdlib>
#include <cstring>

#include "codepage/codepage.h"
#include "plugin/ClientPlugIn.h"

namespace PreviewNotice {

namespace {

void PutBigEndian(std::string& frame, size_t at, uint32_t value) {
  frame[at] = static_cast<char>(value >> 24);
  frame[at + 1] = static_cast<char>(value >> 16);
  frame[at + 2] = static_cast<char>(value >> 8);
  frame[at + 3] = static_cast<char>(value);
}

uint32_t GetBigEndian(const char* p) {
  // Read as unsigned, so a byte of 0x80 or more is not sign-extended into the higher bits.
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
}

TiXmlElement* Child(TiXmlNode* parent, const char* name) {
  return parent != nullptr ? parent->FirstChildElement(name) : nullptr;
}

// The parent takes ownership of the new element, so the returned pointer lives only as long as the
// parent's tree; an empty text gives an element without a text child.
TiXmlElement* Element(TiXmlElement* parent, const char* name, const std::string& text) {
  auto* e = new TiXmlElement(name);
  if (!text.empty()) e->LinkEndChild(new TiXmlText(text.c_str()));
  parent->LinkEndChild(e);
  return e;
}

}  // namespace

std::string BuildXml(const std::string& deviceIndexCode, uint32_t sequence, int isEnable) {
  TiXmlElement message("Message");
  Element(&message, "DevId", "");
  Element(&message, "DevIndexCode", codepage::GbkToUtf8(deviceIndexCode));
  TiXmlElement* pack = Element(&message, "Pack", "");
  pack->SetAttribute("type", "QVPSP");
  TiXmlElement* body = Element(pack, "QVPSPMessage", "");
  Element(body, "Version", "0.1");
  Element(body, "Sequence", std::to_string(sequence));
  Element(body, "CommandType", "REQUEST");
  Element(body, "Command", "NOTICEPREVIEW");
  TiXmlElement* params = Element(body, "Params", "");
  Element(params, "IsEnable", std::to_string(isEnable));
  TiXmlPrinter printer;
  // Leaves out indentation and line breaks, which matters because BuildFrame has room for only 496
  // bytes.
  printer.SetStreamPrinting();
  message.Accept(&printer);
  return std::string("<?xml version=\"1.0\"encoding=\"UTF-8\"?>") + printer.CStr();
}

std::string BuildFrame(const std::string& xml, uint32_t sequence) {
  if (xml.size() > static_cast<size_t>(kFrameSize - kHeadSize)) return std::string();
  std::string frame(kFrameSize, '\0');
  std::memcpy(frame.data(), "QVP$", 4);
  // The length counts the head too: a body of 300 bytes is written as 316, bytes 00 00 01 3C.
  PutBigEndian(frame, 4, static_cast<uint32_t>(xml.size() + kHeadSize));
  PutBigEndian(frame, 8, sequence);
  std::memcpy(frame.data() + kHeadSize, xml.data(), xml.size());
  return frame;
}

int ReadAnswer(const char* answer, int received, std::string& xmlOut) {
  xmlOut.clear();
  if (received < 4 || std::memcmp(answer, "QVP$", 4) != 0) return PLUGIN_ERR_NO_MAGIC;
  if (received < kHeadSize) return PLUGIN_ERR_NO_LOCATION;
  const uint32_t length = GetBigEndian(answer + 4);
  // Takes the head off again, 316 giving 300; a length of 16 or less gives an empty body instead
  // of wrapping below zero.
  size_t xmlLength = length > static_cast<uint32_t>(kHeadSize) ? length - kHeadSize : 0;
  const size_t available = static_cast<size_t>(received - kHeadSize);
  if (xmlLength > available) xmlLength = available;
  const std::string xml(answer + kHeadSize, strnlen(answer + kHeadSize, xmlLength));
  xmlOut = codepage::Utf8ToGbk(xml);
  TiXmlDocument doc;
  doc.Parse(xml.c_str());
  // Child hands a null parent on as null, so a level missing anywhere on the path ends as a null
  // status.
  TiXmlElement* status = Child(Child(Child(doc.FirstChildElement("Message"), "Pack"), "QVPSPMessage"), "Status");
  if (status == nullptr) return PLUGIN_ERR_NO_LOCATION;
  const int value = std::atoi(status->GetText() != nullptr ? status->GetText() : "");
  if (value == 200) return PLUGIN_OK;
  if (value == 201) return PLUGIN_ERR_STREAM_START;
  return value;
}

}  // namespace PreviewNotice
