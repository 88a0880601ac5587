// Starting a program: fork and exec, no shell.
//
// The program is started through an intermediate process that ends at
// once, so it belongs to no parent of ours (nothing to reap, as on the
// original platform, where a started program is independent). It runs in
// a session of its own, inherits the environment and the standard streams,
// and no other descriptor.
#pragma once

#include <string>
#include <vector>

#include "winapi/wintypes.h"

struct ProcessLaunchResult {
  DWORD processId = 0;
  int pidfd = -1;  // the caller's to close
  int error = 0;   // errno of the failed start, 0 on success
};

// argv[0] is given to the program as its name; directory may be null.
ProcessLaunchResult ProcessLaunch(const std::string& program, const std::vector<std::string>& argv,
                                  const char* directory);
