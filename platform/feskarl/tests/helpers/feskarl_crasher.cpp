// Installs the crash handler with the dump folder argv[1] and then crashes
// in the way argv[2] names ("segv" or "abort"); "none" removes the handler
// first and crashes anyway.
#include <cstdlib>
#include <cstring>

#include "feskarl/Feskarl.h"

__attribute__((noinline)) void CrashHere(const char* how) {
  if (std::strcmp(how, "abort") == 0) std::abort();
  volatile int* nowhere = nullptr;
  *nowhere = 1;
}

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  if (!Feskarl_Install() || !Feskarl_SetDumpDir(argv[1])) return 3;
  if (std::strcmp(argv[2], "none") == 0) Feskarl_Remove();
  CrashHere(argv[2]);
  return 0;
}
