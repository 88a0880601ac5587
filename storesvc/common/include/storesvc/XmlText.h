// Reading caller and service documents with TinyXML.
#pragma once

#include <cstddef>
#include <string>

class TiXmlDocument;
class TiXmlElement;

namespace storesvc {

// Parses `text` into `doc`. Documents are code page 936: TinyXML's legacy
// mode passes their bytes through whatever their declaration says (in UTF-8
// mode a GBK lead byte can swallow the markup after it). False on error,
// and for a document nested deeper than kMaxXmlDepth, which is refused
// before TinyXML's recursive parser sees it.
bool parseXmlDocument(TiXmlDocument& doc, const std::string& text);

// Service and query documents are a few levels deep; the bound keeps the
// parser's recursion far from the end of any thread's stack.
constexpr size_t kMaxXmlDepth = 256;

// Whether no element of `text` lies deeper than `maxDepth` levels, counted
// as TinyXML would nest them (comments, CDATA, declarations and other "<!"
// or "<?" items do not nest; quoted attribute values may hold ">").
bool xmlDepthWithin(const std::string& text, size_t maxDepth);

// The result documents the library hands out: no declaration, four blanks
// of indent per level, a line feed after each element.
std::string printResultDocument(const TiXmlDocument& doc);

// The value of the element's first child when that child is a text node;
// empty otherwise (also for NULL).
std::string elementText(const TiXmlElement* element);

}  // namespace storesvc
