/*
 * Turns the caller's XML into typed values for the handles' readers. A reader parses the text
 * first, then fetches direct children of an element through the optional or required helpers.
 * Optional ones keep the preset value silently when the child is missing; required ones log it and
 * return false, so the reader can stop.
 */
#include "QueryReading.h"

#include <tinyxml.h>

#include <cctype>
#include <limits>

#include "storesvc/LogMask.h"
#include "storesvc/SearchLog.h"
#include "storesvc/TextHelpers.h"
#include "storesvc/XmlText.h"

namespace storesvc::reading {

std::string masked(const std::string& xml) { return maskSecretsForLog(xml); }

bool parseQuery(TiXmlDocument& doc, const std::string& xml, const char* fn) {
  if (parseXmlDocument(doc, xml)) return true;
  HALV_LOG_ERR(fn, kInputError, "xmlDoc Parse failed, xmlDoc ErrorId=%d, ErrorDesc=%s, queryXml=%s", doc.ErrorId(),
               doc.ErrorDesc(), masked(xml).c_str());
  return false;
}

// The parent must not be null. Of several children with the same name the first one is taken.
const TiXmlElement* section(const TiXmlElement* parent, const char* name, const char* fn) {
  const TiXmlElement* e = parent->FirstChildElement(name);
  if (e == nullptr) HALV_LOG_ERR(fn, kInputError, "section %s does not exist", name);
  return e;
}

int32_t intOf(const TiXmlElement* e) { return parseInt32(elementText(e).c_str()); }

int64_t int64Of(const TiXmlElement* e) {
  const std::string text = elementText(e);
  const char* p = text.c_str();
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  const bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    const int digit = *p - '0';
    // Tests before multiplying, as signed overflow is undefined. After 922337203685477580 a digit
    // 7 still fits and gives the maximum, while 8 clamps to it; further digits leave the clamped
    // value as it is.
    value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
  }
  // The clamp is symmetric: the lowest result is minus the maximum, one above the smallest
  // int64_t.
  return negative ? -value : value;
}

void readOptionalInt(const TiXmlElement* parent, const char* name, int32_t& out) {
  if (const TiXmlElement* e = parent->FirstChildElement(name)) out = intOf(e);
}

void readOptionalText(const TiXmlElement* parent, const char* name, std::string& out) {
  if (const TiXmlElement* e = parent->FirstChildElement(name)) out = elementText(e);
}

// Tells presence, not content: an empty element still returns true. When the child is missing,
// `out` keeps its value.
bool readRequiredText(const TiXmlElement* parent, const char* name, const char* fn, std::string& out) {
  const TiXmlElement* e = section(parent, name, fn);
  if (e != nullptr) out = elementText(e);
  return e != nullptr;
}

bool readRequiredInt(const TiXmlElement* parent, const char* name, const char* fn, int32_t& out) {
  const TiXmlElement* e = section(parent, name, fn);
  if (e != nullptr) out = intOf(e);
  return e != nullptr;
}

}  // namespace storesvc::reading
