#include "storesvc/XmlText.h"

#include <tinyxml.h>

namespace storesvc {

bool parseXmlDocument(TiXmlDocument& doc, const std::string& text) {
  doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
  return !doc.Error();
}

std::string elementText(const TiXmlElement* element) {
  if (element == nullptr) return {};
  const TiXmlNode* first = element->FirstChild();
  if (first == nullptr || first->ToText() == nullptr) return {};
  return first->ValueStr();
}

}  // namespace storesvc
