// The registry file on disk: where it lies, and reading or changing it
// under a lock that all processes share.
#pragma once

#include <functional>
#include <string>

#include "RegistryStore.h"

class RegistryFile {
 public:
  // KAVREL_REGISTRY, else "$XDG_CONFIG_HOME/kavrel/registry", else
  // "$HOME/.config/kavrel/registry".
  static std::string Path();
  // Reads the store (empty when there is no file yet). False on a lock or
  // read error.
  static bool Read(RegistryStore* store);
  // Reads the store, lets change() edit it and writes it back when change()
  // returns ERROR_SUCCESS; returns change()'s code or a write error, and
  // ERROR_BADDB, changing nothing, when the file is not a registry file.
  static LONG Change(const std::function<LONG(RegistryStore&)>& change);
};
