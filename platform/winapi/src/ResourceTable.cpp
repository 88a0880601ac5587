// The table of embedded resources, keyed by the module that carries them.
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/auxv.h>

#include <mutex>
#include <string>
#include <vector>

#include "winapi/Resource.h"
#include "winapi/module.h"

struct HRSRC__ {
  const void* moduleBase;
  std::string modulePath;  // real path of the file that carries it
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

std::string RealPath(const char* path) {
  char real[PATH_MAX];
  return realpath(path, real) ? std::string(real) : std::string(path);
}

const void* BaseOf(const void* address, std::string* path = nullptr) {
  Dl_info info{};
  if (dladdr(address, &info) == 0) return nullptr;
  if (path && info.dli_fname) *path = RealPath(info.dli_fname);
  return info.dli_fbase;
}

// Module 0 is the program, wherever the call comes from: its program
// headers lie in its own mapping.
const void* OwnBase() {
  static const void* base = BaseOf(reinterpret_cast<const void*>(getauxval(AT_PHDR)));
  return base;
}

// A module of the module table is known by its file.
std::string ModulePath(HMODULE module) {
  char path[4096] = {};
  if (GetModuleFileNameA(module, path, sizeof path) == 0) return {};
  return RealPath(path);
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
  std::string path;
  const void* base = BaseOf(anchor, &path);
  auto* r = new HRSRC__{base, path, type ? type : "", id, data, size};
  std::lock_guard<std::mutex> lock(Lock());
  Table().push_back(r);
}

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
  unsigned id = 0;
  if (!ParseId(name, id) || !type || IS_INTRESOURCE(type)) return nullptr;
  const void* base = module == 0 ? OwnBase() : nullptr;
  std::string path = module == 0 ? std::string() : ModulePath(module);
  if (!base && path.empty()) return nullptr;
  std::lock_guard<std::mutex> lock(Lock());
  for (HRSRC__* r : Table()) {
    bool inModule = base ? r->moduleBase == base : r->modulePath == path;
    if (inModule && r->id == id && strcasecmp(r->type.c_str(), type) == 0) return r;
  }
  return nullptr;
}

HGLOBAL LoadResource(HMODULE, HRSRC res) {
  return res ? const_cast<unsigned char*>(res->data) : nullptr;
}

LPVOID LockResource(HGLOBAL res) { return res; }

DWORD SizeofResource(HMODULE, HRSRC res) { return res ? DWORD(res->size) : 0; }
