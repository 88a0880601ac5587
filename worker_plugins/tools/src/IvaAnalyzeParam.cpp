/*
 * Parses the request with TinyXML and copies the root's children into the caller's structure
 * through a table of names. The values are copied, so nothing refers to the document once the
 * reader returns.
 */
#include "tools/IvaAnalyzeParam.h"

#include <tinyxml.h>

#include <cstdlib>
#include <cstring>

namespace {

// TinyXML gives null for an element without text, which a std::string or atoi cannot take; an
// empty element thus reads as "" or 0.
const char* Text(const TiXmlElement* e) {
  const char* text = e != nullptr ? e->GetText() : nullptr;
  return text != nullptr ? text : "";
}

}  // namespace

bool ReadIvaAnalyzeParam(const std::string& text, IvaAnalyzeParam& param) {
  TiXmlDocument doc;
  // Bytes pass through as they are: the UTF-8 reading of the parser runs
  // past the end of a text cut inside a character.
  doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
  const TiXmlElement* root = doc.Error() ? nullptr : doc.RootElement();
  // Every refusal happens here, before the first write, so param is unchanged when the result is
  // false.
  if (root == nullptr || std::strcmp(root->Value(), "IvaAnalyzeParam") != 0 || root->FirstChildElement() == nullptr)
    return false;
  const struct {
    const char* name;
    std::string* text;
    int* number;
  } fields[] = {
      {"Vision", &param.vision, nullptr},         {"CameraName", &param.cameraName, nullptr},
      {"IVASvrIP", &param.ivaAddress, nullptr},   {"IVASvrPort", nullptr, &param.ivaPort},
      {"User", &param.user, nullptr},             {"PlatformURL", &param.platformUrl, nullptr},
      {"ArchiveCode", &param.archiveCode, nullptr}, {"UserData", &param.userData, nullptr},
      {"FennowIp", &param.fennowAddress, nullptr}, {"FennowPort", nullptr, &param.fennowPort},
      {"FennowUser", &param.fennowUser, nullptr},  {"FennowPasswd", &param.fennowPassword, nullptr},
  };
  // A name that occurs twice keeps its last value, and a name that is absent leaves the member as
  // the caller had it.
  for (const TiXmlElement* child = root->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
    for (const auto& field : fields) {
      if (std::strcmp(child->Value(), field.name) != 0) continue;
      if (field.text != nullptr) *field.text = Text(child);
      if (field.number != nullptr) *field.number = std::atoi(Text(child));
    }
  }
  return true;
}
