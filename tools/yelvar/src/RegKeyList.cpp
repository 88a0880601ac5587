/*
 * Keeps one key name in an XML file, which is loaded afresh on each call, so nothing is cached
 * between Store and Load.
 */
#include "RegKeyList.h"

#include <tinyxml.h>

namespace {

constexpr char kElement[] = "RegKey";

// Searches depth first in document order and returns the first match at whatever depth, or null.
TiXmlElement* FindRegKey(TiXmlNode* node) {
  for (TiXmlElement* e = node->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
    if (e->ValueStr() == kElement) return e;
    if (TiXmlElement* inner = FindRegKey(e)) return inner;
  }
  return nullptr;
}

}  // namespace

bool RegKeyList::Store(const std::string& keyName) const {
  TiXmlDocument document;
  if (!document.LoadFile(path_, TIXML_ENCODING_LEGACY)) return false;
  TiXmlElement* element = FindRegKey(&document);
  if (element == nullptr) {
    TiXmlNode* parent = document.RootElement();
    if (parent == nullptr) parent = &document;
    // TinyXML inserts a copy, so the returned pointer must be used, not the temporary.
    element = parent->InsertEndChild(TiXmlElement(kElement))->ToElement();
  }
  // Drops the former name, so the element holds just the new one.
  element->Clear();
  element->InsertEndChild(TiXmlText(keyName));
  return document.SaveFile(path_);
}

bool RegKeyList::Load(std::string& keyName) const {
  TiXmlDocument document;
  if (!document.LoadFile(path_, TIXML_ENCODING_LEGACY)) return false;
  TiXmlElement* element = FindRegKey(&document);
  // A missing element and one without text both give "".
  const char* text = element != nullptr ? element->GetText() : nullptr;
  keyName = text != nullptr ? text : "";
  return true;
}
