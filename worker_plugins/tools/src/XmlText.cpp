/*
 * Builds and prints TinyXML elements; InsertEndChild stores a copy, so a child is filled before it
 * is inserted.
 */
#include "tools/XmlText.h"

void AddTextElement(TiXmlElement& parent, const char* name, const std::string& text) {
  TiXmlElement child(name);
  child.InsertEndChild(TiXmlText(text.c_str()));
  parent.InsertEndChild(child);
}

std::string Printed(const TiXmlElement& root) {
  TiXmlPrinter printer;
  root.Accept(&printer);
  return printer.Str();
}
