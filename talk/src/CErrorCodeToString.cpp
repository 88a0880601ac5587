/*
 * Turns a gateway library's numeric error code into a message in the ANSI code page. Loading
 * parses two XML files into maps outside the lock and swaps both in together under it, so a lookup
 * on another thread meets either the old pair or the new. Lookups choose a map by module name and
 * convert the stored UTF-8 text on each call.
 */
#include "CErrorCodeToString.h"

#include <cstdlib>

#include "TalkText.h"
#include "codepage/codepage.h"
#include "markup/Markup.h"

namespace {

// An element needs both its code and its text; one that lacks either is
// left out rather than taking its neighbour's.
std::map<int, std::string> ReadTable(const std::string& path) {
  std::map<int, std::string> table;
  CMarkup xml;
  // A missing file or root gives an empty table, which still replaces the earlier one in LoadFrom.
  if (!xml.Load(path) || !xml.FindElem("ErrorString")) return table;
  xml.IntoElem();
  while (xml.FindElem("Error")) {
    // The child search goes on from its last position, so the reset lets the two children stand in
    // either order.
    xml.ResetChildPos();
    if (!xml.FindChildElem("ErrShowStr")) continue;
    const std::string text = xml.GetChildData();
    xml.ResetChildPos();
    if (!xml.FindChildElem("ErrCode")) continue;
    const int code = std::atoi(xml.GetChildData().c_str());
    table.emplace(code, text);  // the first text of a code stays
  }
  return table;
}

}  // namespace

void CErrorCodeToString::Load() { LoadFrom(talk::ExeFolder()); }

void CErrorCodeToString::LoadFrom(const std::string& folder) {
  auto cascade = ReadTable(folder + "ErrorStrXml/StovrinErrorCodeToString.xml");
  auto pargoss = ReadTable(folder + "ErrorStrXml/PARGOSSClientErrorCodeToString.xml");
  std::lock_guard<std::mutex> hold(m_lock);
  m_cascade.swap(cascade);
  m_pargoss.swap(pargoss);
}

std::string CErrorCodeToString::GetErrorText(const std::string& module, int code) {
  std::lock_guard<std::mutex> hold(m_lock);
  const std::map<int, std::string>* table = nullptr;
  if (module == "PARGOSSClient") table = &m_pargoss;
  if (module == "Cascade") table = &m_cascade;
  if (table == nullptr) return std::string();
  auto it = table->find(code);
  if (it == table->end() || it->second.empty()) return std::string();
  std::string text;
  if (!codepage::Convert(it->second, codepage::CP_UTF8, codepage::CP_GBK, text, codepage::ConvertMode::Strict)) {
    return std::string();
  }
  return text;
}
