// Reading and writing the registry file's text.
#include "RegistryStore.h"

#include <cstdlib>

namespace {

constexpr const char* kHeader = "KAVREL-REGISTRY 1";

// A space becomes %20 and a line feed %0A, so no name or data can break a line. ":" stays as it
// is, which Parse has to allow for.
std::string Escape(const std::string& bytes) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // unsigned, so that bytes from 0x80 up give a table index of 8 to 15 and not a negative one.
  for (unsigned char c : bytes) {
    if (c > 0x20 && c < 0x7F && c != '%' && c != '=' && c != '[' && c != ']') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool Unescape(const std::string& text, std::string* out) {
  out->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      *out += text[i];
      continue;
    }
    // Both digits must be there: "%41" has size 3 and passes, "%4" has size 2 and fails.
    if (i + 2 >= text.size()) return false;
    int high = HexDigit(text[i + 1]);
    int low = HexDigit(text[i + 2]);
    if (high < 0 || low < 0) return false;
    *out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return true;
}

// "ROOT\a\b" gives "ROOT\a", and "ROOT" gives "". An empty parent is how the store recognises a
// root.
std::string Parent(const std::string& path) {
  size_t slash = path.rfind('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

// Folds ASCII letters only, whatever the locale; other bytes stay as they are. Map keys must pass
// through here, or lookups miss them.
std::string RegistryStore::Fold(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool RegistryStore::HasKey(const std::string& path) const {
  return Parent(path).empty() || keys.count(Fold(path)) != 0;
}

bool RegistryStore::HasSubKeys(const std::string& path) const {
  // The closing "\" keeps "root\ab" from counting as a subkey of "root\a". As the map is sorted,
  // the first entry not below the prefix settles the question.
  std::string prefix = Fold(path) + "\\";
  auto it = keys.lower_bound(prefix);
  return it != keys.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

bool RegistryStore::AddKey(const std::string& path) {
  if (HasKey(path)) return false;
  std::string parent = Parent(path);
  // Recursion stops just below the root: "ROOT\a\b" adds "ROOT\a" first, whose parent has no
  // parent of its own. Keys that exist already keep their spelling.
  if (!Parent(parent).empty()) AddKey(parent);
  keys[Fold(path)].path = path;
  return true;
}

bool RegistryStore::Parse(const std::string& text) {
  keys.clear();
  RegistryKey* current = nullptr;
  size_t begin = 0;
  bool first = true;
  // Empty text skips the loop and returns true with an empty store. A last line without a line
  // feed is still read.
  while (begin < text.size()) {
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(begin, end - begin);
    begin = end + 1;
    if (first) {
      first = false;
      if (line != kHeader) return false;
      continue;
    }
    std::string decoded;
    if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
      // Reset before decoding, so values under an unreadable key line are skipped and not added to
      // the key above.
      current = nullptr;
      if (!Unescape(line.substr(1, line.size() - 2), &decoded) || Parent(decoded).empty()) continue;
      AddKey(decoded);
      // Map entries do not move, so the pointer stays good while further keys are added.
      current = &keys[Fold(decoded)];
      continue;
    }
    size_t equals = line.find('=');
    // Searched from the "=" on, since a name may hold a ":" itself: in "a:b=1:x" the separator is
    // the second one.
    size_t colon = line.find(':', equals == std::string::npos ? 0 : equals);
    if (current == nullptr || equals == std::string::npos || colon == std::string::npos) continue;
    RegistryValue value;
    std::string name = line.substr(0, equals);
    if (name == "@") {
      value.name.clear();
    } else if (!Unescape(name, &value.name)) {
      continue;
    }
    value.type = static_cast<DWORD>(strtoul(line.substr(equals + 1, colon - equals - 1).c_str(), nullptr, 10));
    if (!Unescape(line.substr(colon + 1), &value.data)) continue;
    // When a name occurs twice under a key, the later line wins.
    current->values[Fold(value.name)] = value;
  }
  return true;
}

std::string RegistryStore::Serialise() const {
  std::string out = std::string(kHeader) + "\n";
  for (const auto& [folded, key] : keys) {
    out += "[" + Escape(key.path) + "]\n";
    for (const auto& [lower, value] : key.values) {
      // A value really named "@" is written as "%40", so that it does not read back as the default
      // value.
      std::string name = value.name.empty() ? "@" : value.name == "@" ? "%40" : Escape(value.name);
      out += name + "=" + std::to_string(value.type) + ":" +
             Escape(value.data) + "\n";
    }
  }
  return out;
}
