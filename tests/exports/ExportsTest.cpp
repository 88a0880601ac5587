// Every library built with kavrel_shared_library shows exactly its interface
// list (<name>.exports beside the module's build file): nm reads no dynamic
// symbol from its file beyond the list and none of the list is missing, and
// through the window layer each function is found by every name, ordinal and
// decorated name it is listed under, and by nothing the list leaves out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "winapi/exports.h"
#include "winapi/module.h"

namespace {

namespace fs = std::filesystem;

// One case of the parameterised tests: name labels it in messages and in the test's own name, file
// is the library handed to nm and LoadLibraryA, list is the path of its interface list.
struct Library {
  const char* name;
  const char* file;
  const char* list;
};

// googletest finds this by argument lookup and prints the name for a parameter; without it a
// failure would show the struct's raw bytes.
void PrintTo(const Library& library, std::ostream* out) { *out << library.name; }

// The included file supplies the initialisers, each in the member order name, file, list.
const Library kLibraries[] = {
#include "ExportingLibraries.inc"
};

// The shared libraries of the build that have no interface list: the
// platform layers that programs and plug-ins share whole, generated code that
// must exist once per process (the gSOAP globals of the web-service clients,
// the wall server's messages), and test fixtures.
const std::set<std::string> kWithoutList = {
    "libwinapi.so",          "libmfc.so",           "libsolvind32.so",      "libsoapenv.so",       "libtvwall_proto.so",
    "libModuleTestLib.so",   "libSecondLayerLib.so", "libGdiResourceLib.so", "libTvwallTestPlugin.so",
    "liblate_segment_plugin.so"};

// One line of a list: one function (or data symbol) and all it is found by.
struct Entry {
  // Counted from 1 over all lines of the file, blank and comment ones too, so a failure message
  // points at the right place in the list.
  int line = 0;
  std::vector<std::string> symbols;
  std::vector<uint32_t> ordinals;
  std::vector<std::string> decorated;
};

// An empty token would pass as an ordinal, but the stream extraction in ReadList never yields one.
bool IsOrdinal(const std::string& token) { return token.find_first_not_of("0123456789") == std::string::npos; }
bool IsDecorated(const std::string& token) { return token.find('@') != std::string::npos; }

// "_Name@8" -> "Name".
std::string PlainName(const std::string& decorated) { return decorated.substr(1, decorated.find('@') - 1); }

// A file that cannot be opened reads as an empty list, which is why SetUp checks that it exists
// first.
std::vector<Entry> ReadList(const std::string& path) {
  std::vector<Entry> entries;
  std::ifstream in(path);
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    // Without a '#' find gives npos and substr keeps the whole line; a line that starts with '#'
    // leaves no tokens.
    std::istringstream tokens(text.substr(0, text.find('#')));
    Entry entry;
    entry.line = number;
    // Tokens may come in any order: "Foo 12 _Foo@8" gives the symbol Foo, the ordinal 12 and the
    // decorated name _Foo@8.
    for (std::string token; tokens >> token;) {
      if (IsOrdinal(token)) {
        entry.ordinals.push_back(static_cast<uint32_t>(std::stoul(token)));
      } else if (IsDecorated(token)) {
        entry.decorated.push_back(token);
      } else {
        entry.symbols.push_back(token);
      }
    }
    // Lines with no token are dropped, so each entry has at least one way to be found; the lookup
    // test relies on this when it takes the first result.
    if (!entry.symbols.empty() || !entry.ordinals.empty() || !entry.decorated.empty()) entries.push_back(entry);
  }
  return entries;
}

// The names `nm -D --defined-only` prints for a file.
std::set<std::string> DynamicSymbols(const std::string& file) {
  std::set<std::string> names;
  FILE* nm = popen(("nm -D --defined-only '" + file + "'").c_str(), "r");
  // The empty set is caught by the caller, which asserts that something was exported.
  if (nm == nullptr) return names;
  char line[8192];
  while (fgets(line, sizeof line, nm) != nullptr) {
    std::istringstream fields(line);
    std::string address, type, name;
    // Lines with fewer than three fields, such as blank ones, are skipped.
    if (fields >> address >> type >> name) names.insert(name);
  }
  // EXPECT, because a function that returns a value cannot use ASSERT; a failing nm still fails
  // the test.
  EXPECT_EQ(pclose(nm), 0) << "nm " << file;
  return names;
}

std::string Join(const std::set<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += "\n  " + name;
  return text;
}

class LibraryExports : public testing::TestWithParam<Library> {
 protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running against an empty list.
    ASSERT_TRUE(fs::exists(GetParam().list)) << GetParam().list;
    entries_ = ReadList(GetParam().list);
  }
  void TearDown() override {
    // Still 0 when the test never called Load or the load failed.
    if (module_ != 0) FreeLibrary(module_);
  }
  HMODULE Load() {
    module_ = LoadLibraryA(GetParam().file);
    EXPECT_NE(module_, HMODULE{}) << GetParam().file << " error " << GetLastError();
    return module_;
  }

  std::vector<Entry> entries_;
  HMODULE module_ = 0;
};

TEST_P(LibraryExports, ItsFileExportsTheListsSymbolsAndNothingElse) {
  std::set<std::string> listed;
  for (const Entry& e : entries_) listed.insert(e.symbols.begin(), e.symbols.end());
  const std::set<std::string> exported = DynamicSymbols(GetParam().file);
  // Without this, an empty result from nm and an empty list would agree and pass.
  ASSERT_FALSE(exported.empty()) << GetParam().file;
  // Both differences are gathered whole, so one run names every symbol that is out of step.
  std::set<std::string> extra, missing;
  for (const std::string& name : exported) {
    if (listed.count(name) == 0) extra.insert(name);
  }
  for (const std::string& name : listed) {
    if (exported.count(name) == 0) missing.insert(name);
  }
  EXPECT_TRUE(extra.empty()) << GetParam().name << " exports beyond its list:" << Join(extra);
  EXPECT_TRUE(missing.empty()) << GetParam().name << " does not export:" << Join(missing);
}

TEST_P(LibraryExports, EachFunctionIsFoundByEveryNameAndOrdinalItIsListedUnder) {
  HMODULE module = Load();
  ASSERT_NE(module, HMODULE{});
  for (const Entry& e : entries_) {
    // Keyed by how the function was looked up; "ordinal 12" cannot clash with a listed name, since
    // tokens hold no spaces.
    std::map<std::string, FARPROC> found;
    for (const std::string& name : e.symbols) found[name] = GetProcAddress(module, name.c_str());
    for (const std::string& name : e.decorated) found[name] = GetProcAddress(module, name.c_str());
    for (uint32_t ordinal : e.ordinals) {
      // GetProcAddress tells an ordinal from a name by a pointer value that fits in 16 bits, hence
      // the cast to WORD.
      found["ordinal " + std::to_string(ordinal)] = GetProcAddress(module, MAKEINTRESOURCEA(static_cast<WORD>(ordinal)));
    }
    // All lookups of one entry must agree, so any of them can serve as the reference.
    const FARPROC first = found.begin()->second;
    for (const auto& [how, proc] : found) {
      EXPECT_NE(proc, nullptr) << GetParam().name << " line " << e.line << ": " << how;
      EXPECT_EQ(proc, first) << GetParam().name << " line " << e.line << ": " << how << " finds another function";
    }
    // Published decorated only: the plain name finds nothing.
    for (const std::string& name : e.decorated) {
      // For "_Foo@8" listed without Foo on the same line, looking up "Foo" must give null.
      const std::string plain = PlainName(name);
      if (std::find(e.symbols.begin(), e.symbols.end(), plain) != e.symbols.end()) continue;
      EXPECT_EQ(GetProcAddress(module, plain.c_str()), nullptr) << GetParam().name << ": " << plain;
    }
  }
}

TEST_P(LibraryExports, ItsNameTableHoldsOnlyListedOrdinalsAndDecoratedNames) {
  // The pointers lead into entries_, which stays unchanged for the whole test.
  std::map<uint32_t, const Entry*> byOrdinal;
  for (const Entry& e : entries_) {
    for (uint32_t ordinal : e.ordinals) {
      // emplace refuses a key it already holds, so an ordinal on two lines, or twice on one, fails
      // here.
      EXPECT_TRUE(byOrdinal.emplace(ordinal, &e).second) << GetParam().name << ": ordinal " << ordinal << " twice";
    }
  }
  HMODULE module = Load();
  ASSERT_NE(module, HMODULE{});
  auto table = reinterpret_cast<const KAVREL_ORDINAL_EXPORT*>(GetProcAddress(module, KAVREL_ORDINAL_TABLE_SYMBOL));
  if (byOrdinal.empty()) {
    EXPECT_EQ(table, nullptr) << GetParam().name << " has a name table but lists no ordinal";
    return;
  }
  ASSERT_NE(table, nullptr) << GetParam().name;
  size_t rows = 0;
  // A row with ordinal 0 ends the table.
  for (; table->ordinal != 0; ++table, ++rows) {
    auto it = byOrdinal.find(table->ordinal);
    // Fatal, because the iterator is dereferenced below.
    ASSERT_NE(it, byOrdinal.end()) << GetParam().name << ": ordinal " << table->ordinal << " is not listed";
    // A row may have no name; the empty string then counts as undecorated and skips the check.
    const std::string name = table->name != nullptr ? table->name : "";
    if (IsDecorated(name)) {
      const auto& decorated = it->second->decorated;
      EXPECT_NE(std::find(decorated.begin(), decorated.end(), name), decorated.end())
          << GetParam().name << ": " << name << " is not listed with ordinal " << table->ordinal;
    }
  }
  // Each row matched a listed ordinal, so fewer rows than ordinals means one is missing from the
  // table, and more means a row is repeated.
  EXPECT_EQ(rows, byOrdinal.size()) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Libraries, LibraryExports, testing::ValuesIn(kLibraries),
                         [](const testing::TestParamInfo<Library>& info) { return std::string(info.param.name); });

TEST(LibraryExportsTest, EverySharedLibraryOfTheBuildHasAListOrIsNamedAsHavingNone) {
  // The folder of the running test program, where the build's libraries are looked for.
  const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
  std::set<std::string> checked;
  for (const Library& library : kLibraries) checked.insert(fs::path(library.file).filename().string());
  std::set<std::string> unknown;
  for (const auto& file : fs::directory_iterator(bin)) {
    const std::string name = file.path().filename().string();
    // Only names ending in .so count: "libx.so.1" has the extension ".1" and is passed over.
    if (file.path().extension() != ".so") continue;
    if (checked.count(name) == 0 && kWithoutList.count(name) == 0) unknown.insert(name);
  }
  EXPECT_TRUE(unknown.empty()) << "libraries without an interface list:" << Join(unknown);
  // Keeps the exemptions current: a name whose library is no longer in the folder fails.
  for (const std::string& name : kWithoutList) EXPECT_TRUE(fs::exists(bin / name)) << name;
}

}  // namespace
