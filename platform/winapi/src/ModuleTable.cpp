// Module handles over dlopen handles, with reference counts.
#include "ModuleTable.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

namespace {

struct Entry {
  void* library;
  unsigned references;
};

struct Table {
  std::mutex lock;
  std::map<HMODULE, Entry> byHandle;
  std::map<void*, HMODULE> byLibrary;
  // Above the program image's module (0x00400000) and far from the
  // kernel handles.
  HMODULE next = 0x10000000;
};

Table& Modules() {
  static Table* table = new Table;  // outlives static destructors
  return *table;
}

}  // namespace

HMODULE ModuleTable::Add(void* library, bool* wasKnown) {
  Table& table = Modules();
  std::lock_guard<std::mutex> guard(table.lock);
  auto known = table.byLibrary.find(library);
  if (wasKnown != nullptr) *wasKnown = known != table.byLibrary.end();
  if (known != table.byLibrary.end()) {
    // dlopen counted this load too; FreeLibrary closes once per load.
    ++table.byHandle[known->second].references;
    return known->second;
  }
  table.next += 0x10000;
  table.byHandle[table.next] = Entry{library, 1};
  table.byLibrary[library] = table.next;
  return table.next;
}

void* ModuleTable::Find(HMODULE module) {
  Table& table = Modules();
  std::lock_guard<std::mutex> guard(table.lock);
  auto it = table.byHandle.find(module);
  return it == table.byHandle.end() ? nullptr : it->second.library;
}

bool ModuleTable::Release(HMODULE module) {
  void* library = nullptr;
  {
    Table& table = Modules();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.byHandle.find(module);
    if (it == table.byHandle.end()) return false;
    library = it->second.library;
    if (--it->second.references == 0) {
      table.byLibrary.erase(library);
      table.byHandle.erase(it);
    }
  }
  dlclose(library);
  return true;
}
