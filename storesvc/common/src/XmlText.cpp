#include "storesvc/XmlText.h"

#include <tinyxml.h>

#include <cctype>
#include <cstring>

namespace storesvc {

namespace {

// The position just behind `close` from `pos` on, or the end of the text.
size_t skipPast(const std::string& text, size_t pos, const char* close) {
  const size_t at = text.find(close, pos);
  return at == std::string::npos ? text.size() : at + std::strlen(close);
}

// A byte that starts an element name for TinyXML in legacy mode.
bool startsName(unsigned char c) { return c == '_' || c >= 127 || (c < 127 && std::isalpha(c)); }

// From just behind a start tag's name to just behind its ">"; `empty` tells
// whether the tag closes itself.
size_t skipStartTag(const std::string& text, size_t pos, bool& empty) {
  empty = false;
  while (pos < text.size() && text[pos] != '>') {
    if (text[pos] == '"' || text[pos] == '\'') {
      const char quote[2] = {text[pos], '\0'};
      pos = skipPast(text, pos + 1, quote);
      continue;
    }
    ++pos;
  }
  if (pos >= text.size()) return pos;
  empty = text[pos - 1] == '/';
  return pos + 1;
}

}  // namespace

bool xmlDepthWithin(const std::string& text, size_t maxDepth) {
  size_t depth = 0;
  size_t pos = 0;
  while ((pos = text.find('<', pos)) != std::string::npos) {
    if (text.compare(pos, 4, "<!--") == 0) {
      pos = skipPast(text, pos + 4, "-->");
    } else if (text.compare(pos, 9, "<![CDATA[") == 0) {
      pos = skipPast(text, pos + 9, "]]>");
    } else if (pos + 1 < text.size() && text[pos + 1] == '/') {
      if (depth > 0) --depth;
      pos = skipPast(text, pos + 2, ">");
    } else if (pos + 1 < text.size() && startsName(static_cast<unsigned char>(text[pos + 1]))) {
      bool empty = false;
      pos = skipStartTag(text, pos + 1, empty);
      if (!empty && ++depth > maxDepth) return false;
    } else {
      pos = skipPast(text, pos + 1, ">");
    }
  }
  return true;
}

bool parseXmlDocument(TiXmlDocument& doc, const std::string& text) {
  if (!xmlDepthWithin(text, kMaxXmlDepth)) {
    doc.SetError(TiXmlBase::TIXML_ERROR_PARSING_ELEMENT, nullptr, nullptr, TIXML_ENCODING_LEGACY);
    return false;
  }
  doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
  return !doc.Error();
}

std::string elementText(const TiXmlElement* element) {
  if (element == nullptr) return {};
  const TiXmlNode* first = element->FirstChild();
  if (first == nullptr || first->ToText() == nullptr) return {};
  return first->ValueStr();
}

std::string printResultDocument(const TiXmlDocument& doc) {
  TiXmlPrinter printer;
  printer.SetIndent("    ");
  printer.SetLineBreak("\n");
  doc.Accept(&printer);
  return printer.Str();
}

}  // namespace storesvc
