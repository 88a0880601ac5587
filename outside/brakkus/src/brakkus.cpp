// The device table of the process, replaced whole by each load.
#include "brakkus/brakkus.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>

#include "codepage/codepage.h"
#include "markup/Markup.h"

namespace {

struct DeviceType {
  std::string name;  // ANSI code page
  std::set<int> abilities;
};

// Guards g_types. Both lookups hold it while they read, and Brakkus_Load takes it just to swap in
// a finished table.
std::mutex g_lock;
std::map<int, DeviceType> g_types;

// Splits the list at commas. strtol skips leading white space, so "1, 5" gives {1, 5}; a piece
// with no leading number is dropped, and an empty list gives an empty set.
std::set<int> Abilities(const std::string& list) {
  std::set<int> out;
  std::stringstream words(list);
  std::string word;
  while (std::getline(words, word, ',')) {
    char* end = nullptr;
    const long value = std::strtol(word.c_str(), &end, 10);
    if (end != word.c_str()) out.insert(static_cast<int>(value));
  }
  return out;
}

}  // namespace

extern "C" {

int32_t Brakkus_Load(const char* folder) {
  std::map<int, DeviceType> types;
  int32_t result = -1;
  if (folder != nullptr) {
    std::string path = folder;
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
    CMarkup xml;
    if (xml.Load(path + "BrakkusDeviceTable.xml") && xml.FindElem("DeviceTypes")) {
      xml.IntoElem();
      while (xml.FindElem("Device")) {
        const std::string type = xml.GetAttrib("Type");
        char* end = nullptr;
        const long code = std::strtol(type.c_str(), &end, 10);
        // The whole attribute must be a number: for "x" the parse stops at the 'x' and the row is
        // skipped. When a type occurs twice, the later row replaces the earlier one.
        if (type.empty() || *end != '\0') continue;
        types[static_cast<int>(code)] = DeviceType{codepage::Utf8ToGbk(xml.GetAttrib("Name")), Abilities(xml.GetAttrib("Abilities"))};
      }
      result = 0;
    }
  }
  // Parsing is done by now, so readers see either the old table or the new one, never a
  // half-filled one. After a failure types is still empty, and the swap clears the table. hold is
  // destroyed before types, so the old table is freed outside the lock.
  std::lock_guard<std::mutex> hold(g_lock);
  g_types.swap(types);
  return result;
}

int32_t Brakkus_IsSupport(int32_t deviceType, int32_t ability) {
  std::lock_guard<std::mutex> hold(g_lock);
  auto it = g_types.find(deviceType);
  return it != g_types.end() && it->second.abilities.count(ability) != 0 ? 1 : 0;
}

int32_t Brakkus_GetDeviceName(int32_t deviceType, char* name) {
  if (name == nullptr) return -1;
  // Cleared before the lookup, so an unknown type leaves "" in the buffer.
  std::memset(name, 0, BRAKKUS_NAME_SIZE);
  std::lock_guard<std::mutex> hold(g_lock);
  auto it = g_types.find(deviceType);
  if (it == g_types.end()) return -1;
  codepage::ConvertInto(it->second.name, codepage::CP_GBK, codepage::CP_GBK, name, BRAKKUS_NAME_SIZE);
  return 0;
}

}  // extern "C"
