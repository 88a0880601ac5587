// Exported interfaces of the project's shared libraries and plug-ins.
//
// A library shows its users only the functions marked KAVREL_API; everything
// else is hidden (the build sets -fvisibility=hidden on every shared library,
// see kavrel_shared_library in cmake/Kavrel.cmake).
//
// Export ordinals. Libraries whose callers bind functions by number (the
// storage-service library, the video-wall plug-in, the worker plug-ins, the
// decode plug-in, the UI text library at ordinal 1) define one table that
// maps each ordinal to its function:
//
//   KAVREL_ORDINAL_TABLE(
//     KAVREL_ORDINAL(1, ClientRecord_Init),
//     KAVREL_ORDINAL(2, ClientRecord_Fini))
//
// GetProcAddress(module, MAKEINTRESOURCEA(n)) finds the table by its symbol
// name "kavrel_ordinal_table" and returns the function of ordinal n; a name
// looks the function up as an ordinary dynamic symbol. KavrelFindOrdinal
// does the ordinal half on a dlopen handle, for code below the window layer.
#pragma once

#include <cstdint>

#define KAVREL_API extern "C" __attribute__((visibility("default")))

struct KAVREL_ORDINAL_EXPORT {
  uint32_t ordinal;  // 0 ends the table
  const char* name;
  void* proc;
};

#define KAVREL_ORDINAL_TABLE_SYMBOL "kavrel_ordinal_table"
#define KAVREL_ORDINAL(n, fn) KAVREL_ORDINAL_EXPORT{(n), #fn, reinterpret_cast<void*>(&fn)}
#define KAVREL_ORDINAL_TABLE(...)                                              \
  extern "C" __attribute__((visibility("default")))                           \
  const KAVREL_ORDINAL_EXPORT kavrel_ordinal_table[] = {__VA_ARGS__,          \
                                                        KAVREL_ORDINAL_EXPORT{0, nullptr, nullptr}};

#include <dlfcn.h>

// The function of `ordinal` in the table of a dlopen handle, or nullptr.
inline void* KavrelFindOrdinal(void* dlHandle, uint32_t ordinal) {
  if (dlHandle == nullptr || ordinal == 0) return nullptr;
  auto* table = static_cast<const KAVREL_ORDINAL_EXPORT*>(dlsym(dlHandle, KAVREL_ORDINAL_TABLE_SYMBOL));
  if (table == nullptr) return nullptr;
  for (; table->ordinal != 0; ++table) {
    if (table->ordinal == ordinal) return table->proc;
  }
  return nullptr;
}
