#include "SsoResultXml.h"

#include <markup/Markup.h>

namespace pellwick {

bool parseSsoResultXml(const std::string& doc, const std::vector<const char*>& names,
                       std::vector<std::string>& values) {
  values.assign(names.size(), std::string());
  CMarkup xml;
  // A document that does not parse has neither head nor rows: it fails on
  // its empty values below.
  xml.SetDoc(doc);
  if (xml.FindElem("table")) xml.IntoElem();
  if (xml.FindElem("head")) {
    xml.IntoElem();
    if (!xml.FindElem("result") || xml.GetAttrib("result_code") != "0") return false;
    xml.OutOfElem();
  }
  if (xml.FindElem("rows")) {
    xml.IntoElem();
    if (!xml.FindElem("row")) return false;
    for (size_t i = 0; i < names.size(); ++i) values[i] = xml.GetAttrib(names[i]);
    xml.OutOfElem();
  }
  for (const std::string& v : values) {
    if (v.empty()) return false;
  }
  return true;
}

}  // namespace pellwick
