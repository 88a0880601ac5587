/*
 * Keeps the rows on show apart from the records behind them and joins the two by key. Advice is
 * stored by event code and looked up only when a detail or the save text is built, so records hold
 * no copy of it. Rows go in at the front for display, and saving walks them backwards.
 */
#include "DebugRecords.h"

#include <tinyxml.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Gbk.h"

namespace {

// The save file's level word: none for levels outside 0 to 2.
std::string FileLevelWord(int level) {
  switch (level) {
    case 0: return Gbk(u8"信息 ");
    case 1: return Gbk(u8"警告 ");
    case 2: return Gbk(u8"错误 ");
    default: return "";
  }
}

}  // namespace

// Unlike the save file's word, a level out of range still gets one here: 5 reads as an error, -1
// as information.
std::string DebugRecords::LevelWord(int level) {
  if (level == 1) return Gbk(u8"警告");
  if (level >= 2) return Gbk(u8"错误");
  return Gbk(u8"信息");
}

int DebugRecords::AddMessage(int level, int code, const std::string& text, const std::string& detail) {
  const int key = nextKey_++;
  records_[key] = DEBUG_ROW_INFO{level, code, detail};
  InsertRow(level, text, key);
  return key;
}

void DebugRecords::InsertRow(int level, const std::string& text, int key) {
  // The number is the row count before the insert, so the first row is "0" and the next "1".
  rows_.push_front(DebugRow{key, level, std::to_string(rows_.size()), text});
}

void DebugRecords::Clear() {
  rows_.clear();
  nextKey_ = 0;
}

void DebugRecords::LoadAdviceMap(const std::string& configPath, const std::string& adviceFolder) {
  TiXmlDocument document;
  // The legacy encoding stops TinyXML from treating the bytes as UTF-8. A file that fails to load
  // leaves the advice as it was.
  if (!document.LoadFile(configPath, TIXML_ENCODING_LEGACY)) return;
  TiXmlElement* root = document.FirstChildElement("DBGCODE");
  if (root == nullptr) return;
  for (TiXmlElement* ad = root->FirstChildElement("AD"); ad != nullptr; ad = ad->NextSiblingElement("AD")) {
    const char* code = ad->Attribute("code");
    const char* file = ad->GetText();
    // An entry without a code or a file name is skipped, and the rest still load.
    if (code == nullptr || file == nullptr) continue;
    std::ifstream in(adviceFolder + file, std::ios::binary);
    if (!in) continue;
    std::stringstream text;
    text << in.rdbuf();
    // For a repeated code the last readable file wins.
    advice_[std::atoi(code)] = text.str();
  }
}

const std::string* DebugRecords::AdviceFor(int code) const {
  auto found = advice_.find(code);
  return found == advice_.end() ? nullptr : &found->second;
}

std::string DebugRecords::DetailText(int key) const {
  auto found = records_.find(key);
  if (found == records_.end()) return "";
  std::string text;
  if (const std::string* advice = AdviceFor(found->second.code)) text = *advice + "\r\n\r\n";
  return text + found->second.detail;
}

std::string DebugRecords::SaveText() const {
  std::string out;
  // Oldest first; a row whose key has no record is left out.
  for (auto row = rows_.rbegin(); row != rows_.rend(); ++row) {
    auto found = records_.find(row->key);
    if (found == records_.end()) continue;
    const DEBUG_ROW_INFO& record = found->second;
    // Key 3 at level 1 gives "3 警告 " and the text; at level 7 just "3 " and the text.
    out += std::to_string(row->key) + " " + FileLevelWord(record.level) + row->text + "\r\n";
    if (const std::string* advice = AdviceFor(record.code)) out += *advice + "\r\n";
    out += record.detail + "\r\n\r\n";
  }
  return out;
}
