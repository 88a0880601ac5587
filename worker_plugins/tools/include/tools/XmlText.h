// Writing the plug-ins' XML documents.
#pragma once

#include <tinyxml.h>

#include <string>

// <name>text</name> at the end of parent.
void AddTextElement(TiXmlElement& parent, const char* name, const std::string& text);
// The element as XML text, as the printer lays it out.
std::string Printed(const TiXmlElement& root);
