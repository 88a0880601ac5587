// The process's loaded libraries by module handle.
#pragma once

#include <string>

#include "winapi/wintypes.h"

class ModuleTable {
 public:
  // The handle of a dlopen handle, counting one more reference; the same
  // library loaded twice gets the same module handle.
  static HMODULE Add(void* library, bool* known = nullptr);
  // The dlopen handle of a module, or null.
  static void* Find(HMODULE module);
  // Drops one reference; the last one closes the library. False for an
  // unknown module.
  static bool Release(HMODULE module);
};
