// Reading the caller's XML texts (code page 936) with TinyXML, shared by
// the readers of the handles. Every failure writes one error line.
#pragma once

#include <cstdint>
#include <string>

class TiXmlDocument;
class TiXmlElement;

namespace storesvc::reading {

constexpr int kInputError = -1;  // code of every reader failure line

// Query texts may carry device and gateway passwords: they are masked in
// every line that shows the text.
std::string masked(const std::string& xml);
bool parseQuery(TiXmlDocument& doc, const std::string& xml, const char* fn);
// The first child element `name`, logged ("section %s does not exist") when missing.
const TiXmlElement* section(const TiXmlElement* parent, const char* name, const char* fn);
int32_t intOf(const TiXmlElement* e);
// C atol rules over 64 bits (clamped), for times in seconds.
int64_t int64Of(const TiXmlElement* e);
void readOptionalInt(const TiXmlElement* parent, const char* name, int32_t& out);
void readOptionalText(const TiXmlElement* parent, const char* name, std::string& out);
bool readRequiredText(const TiXmlElement* parent, const char* name, const char* fn, std::string& out);
bool readRequiredInt(const TiXmlElement* parent, const char* name, const char* fn, int32_t& out);

}  // namespace storesvc::reading
