// The table of embedded resources, keyed by the module that carries them.
#include <dlfcn.h>
#include <strings.h>
#include <sys/auxv.h>

#include <mutex>
#include <string>
#include <vector>

#include "winapi/Resource.h"

struct HRSRC__ {
  const void* moduleBase;
  std::string type;
  unsigned id;
  const unsigned char* data;
  size_t size;
};

namespace {

std::mutex& Lock() {
  static std::mutex m;
  return m;
}

std::vector<HRSRC__*>& Table() {
  static auto* t = new std::vector<HRSRC__*>();
  return *t;
}

const void* BaseOf(const void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0) return nullptr;
  return info.dli_fbase;
}

const void* ProgramBase() {
  static const void* base = BaseOf(reinterpret_cast<const void*>(getauxval(AT_ENTRY)));
  return base;
}

// Module handles of the window layer name loaded libraries; without one the
// program is meant. A handle that names no module carrying resources finds none.
const void* ModuleBase(HMODULE module) {
  if (module == 0) return ProgramBase();
  return nullptr;
}

// "#129" is the text form of id 129.
bool ParseId(LPCSTR name, unsigned& id) {
  if (!name) return false;
  if (IS_INTRESOURCE(name)) {
    id = unsigned(reinterpret_cast<uintptr_t>(name));
    return true;
  }
  if (name[0] != '#' || name[1] == '\0') return false;
  id = 0;
  for (const char* p = name + 1; *p; ++p) {
    if (*p < '0' || *p > '9' || id > 0xFFFF) return false;
    id = id * 10 + unsigned(*p - '0');
  }
  return id <= 0xFFFF;
}

}  // namespace

void RegisterResource(const void* anchor, const char* type, unsigned id, const unsigned char* data, size_t size) {
  auto* r = new HRSRC__{BaseOf(anchor), type ? type : "", id, data, size};
  std::lock_guard<std::mutex> lock(Lock());
  Table().push_back(r);
}

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
  unsigned id = 0;
  if (!ParseId(name, id) || !type || IS_INTRESOURCE(type)) return nullptr;
  const void* base = ModuleBase(module);
  if (!base) return nullptr;
  std::lock_guard<std::mutex> lock(Lock());
  for (HRSRC__* r : Table()) {
    if (r->moduleBase == base && r->id == id && strcasecmp(r->type.c_str(), type) == 0) return r;
  }
  return nullptr;
}

HGLOBAL LoadResource(HMODULE, HRSRC res) {
  return res ? const_cast<unsigned char*>(res->data) : nullptr;
}

LPVOID LockResource(HGLOBAL res) { return res; }

DWORD SizeofResource(HMODULE, HRSRC res) { return res ? DWORD(res->size) : 0; }
