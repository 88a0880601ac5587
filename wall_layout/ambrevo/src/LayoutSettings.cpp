/*
 * Reads settings from a text file in the library's own folder and turns delimited values into
 * lists and maps. Each read opens and scans the file again, so edits take effect at the next call,
 * while the folder and module handle are cached once found. A missing file or key yields the
 * caller's default.
 */
#include "LayoutSettings.h"

#include <dlfcn.h>
#include <strings.h>

#include <cstdlib>
#include <fstream>

namespace {

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  const size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

bool Find(const char* file, const char* section, const char* key, std::string& value) {
  std::ifstream in(LayoutSettings::GetModulePath() + file);
  std::string line;
  bool inSection = false;
  while (std::getline(in, line)) {
    const std::string t = Trim(line);
    if (t.empty() || t[0] == ';') continue;
    if (t.front() == '[' && t.back() == ']') {
      inSection = strcasecmp(t.substr(1, t.size() - 2).c_str(), section) == 0;
      continue;
    }
    // The first '=' divides the line, so "a=b=c" gives key "a" and value "b=c". The first matching
    // key wins.
    const size_t eq = t.find('=');
    if (!inSection || eq == std::string::npos) continue;
    if (strcasecmp(Trim(t.substr(0, eq)).c_str(), key) != 0) continue;
    value = Trim(t.substr(eq + 1)).substr(0, 1023);
    return true;
  }
  return false;
}

}  // namespace

std::string LayoutSettings::GetModulePath() {
  static std::string path;
  if (!path.empty()) return path;
  Dl_info info{};
  // A failed lookup is not cached and returns an empty path, which makes file names relative to
  // the current directory.
  if (dladdr(reinterpret_cast<void*>(&LayoutSettings::GetModulePath), &info) == 0 || info.dli_fname == nullptr) {
    return "";
  }
  const std::string file = info.dli_fname;
  const size_t slash = file.find_last_of('/');
  path = slash == std::string::npos ? std::string("./") : file.substr(0, slash + 1);
  return path;
}

HMODULE LayoutSettings::GetModuleInstance() {
  static HMODULE module = 0;
  if (module != 0) return module;
  HMODULE found = 0;
  // The unchanged-refcount flag means the handle holds no reference and needs no FreeLibrary.
  if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCSTR>(&LayoutSettings::GetModuleInstance), &found))
    module = found;
  return module;
}

int LayoutSettings::ReadIniInt(const char* section, const char* key, int def, const char* file) {
  std::string value;
  if (!Find(file, section, key, value)) return def;
  // The default covers only a missing key: "key=" or a value without leading digits gives 0, and
  // "12ab" gives 12.
  return static_cast<int>(std::strtol(value.c_str(), nullptr, 10));
}

std::string LayoutSettings::ReadIniString(const char* section, const char* key, const char* def, const char* file) {
  std::string value;
  return Find(file, section, key, value) ? value : std::string(def ? def : "");
}

void LayoutSettings::SplitText(const std::string& text, char separator, std::vector<std::string>& out) {
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    // Empty parts are dropped: "a;;b;" appends "a" and "b". What out already holds stays.
    if (end > start) out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

std::map<int, std::string> LayoutSettings::AlarmLevelNames() {
  std::map<int, std::string> names;
  if (ReadIniInt("Tvwall", "tvwall_alr_sig", 0) == 0) return names;
  // The default is GBK, as the file's texts are.
  static const std::string kDefault = "1,\xB1\xA8\xBE\xAF\xB5\xC8\xBC\xB6" "1;2,\xB1\xA8\xBE\xAF\xB5\xC8\xBC\xB6" "2;";
  std::vector<std::string> parts;
  SplitText(ReadIniString("Tvwall", "tvwall_alr_info", kDefault.c_str()), ';', parts);
  for (const std::string& part : parts) {
    std::vector<std::string> pieces;
    SplitText(part, ',', pieces);
    // Entries without exactly two non-empty pieces, such as "3," or "3,a,b", are skipped; a
    // repeated level keeps its last name. Splitting by byte cannot cut a GBK character, whose
    // second byte is never ',' or ';'.
    if (pieces.size() == 2) names[static_cast<int>(std::strtol(pieces[0].c_str(), nullptr, 10))] = pieces[1];
  }
  return names;
}
