// Stands for a client instance that holds the single-instance mutex and
// has recorded itself, but has no window (yet): the case a second launch
// cannot hand over to. Run under the client's image name; writes "ready"
// into the file named by its argument once it holds both, then waits.
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>

#include "winapi/kernel.h"
#include "winapi/process.h"
#include "winapi/sharedmem.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  HANDLE single = CreateMutexA(nullptr, TRUE, "Ferrowind");
  HANDLE lock = CreateMutexA(nullptr, FALSE, "g_MainUI_Mutex");
  WaitForSingleObject(lock, INFINITE);
  HANDLE block = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 8, "g_MainUI_SharedMemery_Main");
  auto* record = static_cast<int32_t*>(MapViewOfFile(block, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  if (single == 0 || block == 0 || record == nullptr) return 1;
  record[0] = static_cast<int32_t>(GetCurrentProcessId());
  record[1] = 0;  // no window
  ReleaseMutex(lock);
  std::ofstream(argv[1]) << "ready";
  for (;;) pause();
}
