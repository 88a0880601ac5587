/*
 * Keeps one table of texts for the process and answers lookups from it. The first lookup or
 * language query loads the language file through LoadLocked, while Polvenna_SetLanguage reloads it
 * each time. The public functions hold the table's mutex while they use it, which LoadLocked
 * relies on.
 */
#include "polvenna/Polvenna.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>

#include "codepage/codepage.h"

namespace {

struct TextTable {
  std::mutex mutex;
  bool loaded = false;
  std::string language;
  std::string folder;
  std::map<std::string, std::string> texts;  // key -> GBK text
};

TextTable& Table() {
  // Never deleted, so destructors of static objects can still look up texts at exit.
  static TextTable* table = new TextTable;
  return *table;
}

std::string ProgramFolder() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  // readlink writes no terminating zero, so the string is built from the returned length.
  std::string p(path, static_cast<size_t>(n));
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? "." : p.substr(0, slash);
}

std::string Trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// A language name is a plain word: it never leaves the language folder.
bool IsPlainName(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

void LoadLocked(TextTable& t) {
  // Set even if the file cannot be opened: lookups then give back their keys, without a new try
  // each time.
  t.loaded = true;
  t.texts.clear();
  if (t.language.empty()) {
    const char* env = std::getenv("KAVREL_UI_LANG");
    t.language = (env && IsPlainName(env)) ? env : "zh_CN";
  }
  std::string folder = t.folder.empty() ? ProgramFolder() + "/Language" : t.folder;
  std::ifstream in(folder + "/" + t.language + ".lng");
  std::string line;
  while (std::getline(in, line)) {
    line = Trimmed(line);
    if (line.empty() || line[0] == '#') continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = Trimmed(line.substr(0, eq));
    // Only the first = splits the line: "A = b=c" gives key A and text b=c. A repeated key keeps
    // its last text.
    if (!key.empty()) t.texts[key] = codepage::Utf8ToGbk(Trimmed(line.substr(eq + 1)));
  }
}

}  // namespace

std::string& Polvenna_GetText(std::string& out, const char* key) {
  // Copied before out is written, so key may point into out.
  std::string k = key ? key : "";
  TextTable& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  if (!t.loaded) LoadLocked(t);
  auto it = t.texts.find(k);
  out = it == t.texts.end() ? k : it->second;
  return out;
}

std::string Polvenna_Text(const char* key) {
  std::string out;
  return Polvenna_GetText(out, key);
}

void Polvenna_SetLanguage(const char* language, const char* folder) {
  TextTable& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  std::string lang = language ? language : "";
  // A refused name gives zh_CN here, and KAVREL_UI_LANG is not asked.
  t.language = IsPlainName(lang) ? lang : "zh_CN";
  t.folder = folder ? folder : "";
  LoadLocked(t);
}

std::string Polvenna_GetLanguage() {
  TextTable& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  if (!t.loaded) LoadLocked(t);
  return t.language;
}
