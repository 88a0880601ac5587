#include "storesvc/QueryTexts.h"

#include <tinyxml.h>

#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <new>

#include "storesvc/TextHelpers.h"

namespace storesvc {

namespace {

// A chain of nested elements, the innermost holding the value, printed in
// the printer's default layout.
std::string buildNested(std::initializer_list<const char*> names, int value) {
  TiXmlDocument doc;
  TiXmlNode* parent = &doc;
  for (const char* name : names) {
    auto* element = new (std::nothrow) TiXmlElement(name);
    if (element == nullptr) return {};
    parent = parent->LinkEndChild(element);
  }
  auto* text = new (std::nothrow) TiXmlText(std::to_string(value));
  if (text == nullptr) return {};
  parent->LinkEndChild(text);
  TiXmlPrinter printer;
  doc.Accept(&printer);
  return printer.Str();
}

}  // namespace

std::string buildQueryLimitInfoXml(int number) { return buildNested({"querylimitinfo", "stripnumber", "number"}, number); }

std::string buildQueryExtInfoXml(int passbackplan) { return buildNested({"queryextinfo", "passbackplan"}, passbackplan); }

std::string buildPassbackPlanXml(int passbackplan) { return buildNested({"extinfo", "passbackplan"}, passbackplan); }

void encodeQueryText(std::string& text) {
  char* encoded = nullptr;
  const int n = base64Encode(static_cast<int>(text.size()), reinterpret_cast<const unsigned char*>(text.c_str()), &encoded);
  if (n < 0) return;
  std::unique_ptr<char, decltype(&std::free)> owner(encoded, &std::free);
  text.assign(encoded, static_cast<size_t>(n));
  text += "_encry";
}

}  // namespace storesvc
