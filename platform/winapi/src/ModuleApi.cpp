// LoadLibraryA, GetProcAddress, FreeLibrary and GetModuleFileNameA.
#include <dlfcn.h>
#include <limits.h>
#include <link.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "KernelPath.h"
#include "ModuleTable.h"
#include "winapi/exports.h"
#include "winapi/module.h"

namespace {

// stat follows symbolic links, so a link to a regular file passes, while a folder or a missing
// path does not.
bool IsFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A library name and its local spellings: "<folder>/<stem>.dll" (or a name
// without an ending, which the original platform reads as ".dll") is also
// "<folder>/lib<stem>.so" and "<folder>/<stem>.so".
void AddSpellings(const std::string& path, std::vector<std::string>* out) {
  out->push_back(path);
  size_t slash = path.rfind('/');
  // The folder keeps its trailing slash, so the pieces can simply be joined: "/opt/app/Foo.DLL"
  // splits into "/opt/app/" and "Foo.DLL", and gives "/opt/app/libFoo.so" and "/opt/app/Foo.so"
  // after the name itself.
  std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  std::string file = path.substr(folder.size());
  std::string stem;
  if (file.size() > 4 && strcasecmp(file.c_str() + file.size() - 4, ".dll") == 0) {
    stem = file.substr(0, file.size() - 4);
  } else if (file.find('.') == std::string::npos) {
    stem = file;
  }
  // A name with another ending, such as "foo.so", or a path that ends in a slash has no stem and
  // is tried only as given.
  if (stem.empty()) return;
  out->push_back(folder + "lib" + stem + ".so");
  out->push_back(folder + stem + ".so");
}

// Gives the spellings in the order they are to be tried. A name without a folder yields up to six:
// three beside the program, then three bare ones.
std::vector<std::string> Candidates(const std::string& name) {
  std::vector<std::string> candidates;
  if (name.find('/') == std::string::npos) {
    AddSpellings(KernelProgramFolder() + "/" + name, &candidates);
    // Bare names last: the dynamic loader's own search.
    std::vector<std::string> bare;
    AddSpellings(name, &bare);
    candidates.insert(candidates.end(), bare.begin(), bare.end());
  } else {
    AddSpellings(name, &candidates);
  }
  return candidates;
}

}  // namespace

HMODULE LoadLibraryExA(LPCSTR fileName, HANDLE, DWORD flags) {
  if (fileName == nullptr || *fileName == '\0' || (flags & ~LOAD_WITH_ALTERED_SEARCH_PATH) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Set once a candidate with a path exists on disk, so that a file the loader rejected can be
  // told from one that was nowhere. Bare names can't set it, since nothing here knows where dlopen
  // looked.
  bool foundFile = false;
  for (const std::string& candidate : Candidates(KernelNormalizeSlashes(fileName))) {
    bool bare = candidate.find('/') == std::string::npos;
    if (!bare && !IsFile(candidate)) continue;
    foundFile = foundFile || !bare;
    // RTLD_NOW makes unresolved functions fail here and not at their first call. A failed load
    // doesn't end the search; the next spelling still gets its turn.
    if (void* library = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL)) return ModuleTable::Add(library);
  }
  SetLastError(foundFile ? ERROR_BAD_FORMAT : ERROR_MOD_NOT_FOUND);
  return 0;
}

HMODULE LoadLibraryA(LPCSTR fileName) { return LoadLibraryExA(fileName, 0, 0); }

namespace {

// A decorated standard-call name ("_" name "@" argument bytes) is no symbol
// here: the ordinal table keeps it beside the function it was published for.
void* FindDecoratedName(void* library, const char* name) {
  if (name[0] != '_' || std::strchr(name, '@') == nullptr) return nullptr;
  // A library without the table gives null and the loop ends at once; otherwise an entry with
  // ordinal 0 closes the table.
  auto* table = static_cast<const KAVREL_ORDINAL_EXPORT*>(dlsym(library, KAVREL_ORDINAL_TABLE_SYMBOL));
  for (; table != nullptr && table->ordinal != 0; ++table) {
    if (table->name != nullptr && std::strcmp(table->name, name) == 0) return table->proc;
  }
  return nullptr;
}

}  // namespace

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
  void* library = ModuleTable::Find(module);
  if (library == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // This has to come before the ordinal test, because a null pointer would pass IS_INTRESOURCE and
  // be looked up as ordinal 0.
  if (procName == nullptr) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  void* proc = IS_INTRESOURCE(procName)
                   ? KavrelFindOrdinal(library, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(procName)))
                   : dlsym(library, procName);
  // An ordinal is a small number in place of a pointer, so it must not reach the name comparison,
  // which would read memory at that address.
  if (proc == nullptr && !IS_INTRESOURCE(procName)) proc = FindDecoratedName(library, procName);
  if (proc == nullptr) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(proc);
}

BOOL FreeLibrary(HMODULE module) {
  // Each successful load needs its own call here. The handle stops being valid with the last
  // reference, and a further call then fails.
  if (!ModuleTable::Release(module)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
  std::string path;
  if (module == 0) {
    path = KernelProgramPath();
  } else if (void* library = ModuleTable::Find(module)) {
    link_map* map = nullptr;
    if (dlinfo(library, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr && map->l_name != nullptr) path = map->l_name;
  }
  if (path.empty() || fileName == nullptr || size == 0) {
    SetLastError(path.empty() ? ERROR_INVALID_HANDLE : ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // One byte is kept for the terminator; size is at least 1 here, so the subtraction can't wrap.
  // With size 8, a path of 7 characters fits and returns 7, while one of 10 is cut to 7 and
  // returns 8 with the error set.
  size_t length = std::min<size_t>(path.size(), size - 1);
  memcpy(fileName, path.data(), length);
  fileName[length] = '\0';
  if (length < path.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  return static_cast<DWORD>(length);
}

BOOL GetModuleHandleExA(DWORD flags, LPCSTR moduleName, HMODULE* module) {
  if (module == nullptr || (flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *module = 0;
  Dl_info info{};
  // With the flag required above, moduleName is an address inside some module and not text; dladdr
  // finds the module that contains it.
  if (dladdr(moduleName, &info) == 0 || info.dli_fname == nullptr) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
  }
  char real[PATH_MAX];
  const std::string path = realpath(info.dli_fname, real) ? real : info.dli_fname;
  // An address in the program itself succeeds with handle 0, which GetModuleFileNameA also takes
  // to mean the program.
  if (*info.dli_fname == '\0' || path == KernelProgramPath()) return TRUE;
  // RTLD_NOLOAD loads nothing, but on success it still adds a reference, which the table takes
  // over.
  void* library = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
  if (library == nullptr) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
  }
  // If the library was in the table with count 1, Add makes it 2 and the unchanged-count flag
  // brings it back to 1. For a new entry the same release would drop the only reference and void
  // the handle being returned.
  bool known = false;
  *module = ModuleTable::Add(library, &known);
  // A library loaded some other way keeps the reference the table now holds.
  if ((flags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT) != 0 && known) ModuleTable::Release(*module);
  return TRUE;
}
