// Reading caller and service documents with TinyXML.
#pragma once

#include <string>

class TiXmlDocument;
class TiXmlElement;

namespace storesvc {

// Parses `text` into `doc`. Documents are code page 936: TinyXML's legacy
// mode passes their bytes through whatever their declaration says (in UTF-8
// mode a GBK lead byte can swallow the markup after it). False on error.
bool parseXmlDocument(TiXmlDocument& doc, const std::string& text);

// The value of the element's first child when that child is a text node;
// empty otherwise (also for NULL).
std::string elementText(const TiXmlElement* element);

}  // namespace storesvc
