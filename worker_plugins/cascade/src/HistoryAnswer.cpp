#include "HistoryAnswer.h"

#include <tinyxml.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "GatewayTime.h"

namespace {

// Finds children by name in the order asked, each search starting after the
// child found last; a child not found leaves the place where it was.
class ChildCursor {
 public:
  explicit ChildCursor(const TiXmlElement* parent) : m_parent(parent) {}

  const TiXmlElement* Find(const char* name) {
    const TiXmlElement* found =
        m_last == nullptr ? m_parent->FirstChildElement(name) : m_last->NextSiblingElement(name);
    if (found != nullptr) m_last = found;
    return found;
  }

 private:
  const TiXmlElement* m_parent;
  const TiXmlElement* m_last = nullptr;
};

std::string TextOf(const TiXmlElement* element) {
  const char* text = element == nullptr ? nullptr : element->GetText();
  return text == nullptr ? std::string() : std::string(text);
}

// Leading digits, as the gateway writes them; no digits give 0.
int Decimal(const std::string& text) { return static_cast<int>(std::strtol(text.c_str(), nullptr, 10)); }

}  // namespace

std::vector<PLAYBACK_SEGMENT_INFO> ParseHistoryFileAnswer(const char* text, int location) {
  std::vector<PLAYBACK_SEGMENT_INFO> segments;
  if (text == nullptr) return segments;
  TiXmlDocument document;
  // Bytes pass through as they are: the UTF-8 reading of the parser runs
  // past the end of a text cut inside a character.
  document.Parse(text, nullptr, TIXML_ENCODING_LEGACY);
  const TiXmlElement* message = document.RootElement();
  if (message == nullptr || std::strcmp(message->Value(), "Message") != 0) return segments;
  const TiXmlElement* pack = message->FirstChildElement("Pack");
  const TiXmlElement* file = pack == nullptr ? nullptr : pack->FirstChildElement("File");
  if (file == nullptr) return segments;
  ChildCursor files(file);
  if (files.Find("RealFileNum") == nullptr) return segments;
  const TiXmlElement* list = files.Find("FileInfolist");
  if (list == nullptr) return segments;
  for (const TiXmlElement* item = list->FirstChildElement("Item"); item != nullptr;
       item = item->NextSiblingElement("Item")) {
    ChildCursor fields(item);
    PLAYBACK_SEGMENT_INFO segment;
    segment.location = location;
    const std::string name = TextOf(fields.Find("Name"));
    std::strncpy(segment.fileName, name.c_str(), sizeof segment.fileName - 1);
    const bool timed = ParseGatewayTime(TextOf(fields.Find("BeginTime")), segment.begin) &&
                       ParseGatewayTime(TextOf(fields.Find("EndTime")), segment.end);
    if (const TiXmlElement* size = fields.Find("FileSize")) segment.mediaLength = Decimal(TextOf(size));
    if (const TiXmlElement* type = fields.Find("RecordType")) segment.recordType = Decimal(TextOf(type));
    if (timed) segments.push_back(segment);
  }
  return segments;
}
